/*
 * Implements the non-template readers that the header's record and list templates call, reading
 * straight from the lexer inside TextReader. Each reader peeks the next byte to pick a path. A
 * fitting start byte goes to the lexer's own reader; any other value goes to fail_invalid_type,
 * which names what was found in the message. A failure returns false and leaves its text in the
 * lexer, for the caller to take. take_level and give_level bracket every container, so budget
 * counts the nesting still allowed.
 */
#include "records/state_text_forms.h"

#include "platform/json.h"
#include "records/integer_fit.h"
#include "records/reader_texts.h"
#include "records/value_reader.h"

namespace hv::state_text {

namespace {

using json::ErrorCode;
using json::kEnd;
using json::Number;
using json::NumberKind;

bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// Keeps the lexer's number kind, so that the found text reads "integer" or "floating point" to
// match the text.
json::Value number_value(const Number& n) {
  switch (n.kind) {
    case NumberKind::uinteger:
      return json::Value(n.u);
    case NumberKind::integer:
      return json::Value(n.i);
    case NumberKind::floating:
      break;
  }
  return json::Value(n.d);
}

// The record readers' failures end with the position of the last byte consumed.
bool fail_invalid_type_of(TextReader& r, const json::Value& found, std::string_view expecting) {
  return r.lex.fail_consumed(
      reader_text(ReaderFault::invalid_type, describe_found(found), expecting));
}

bool fail_invalid_value_of(TextReader& r, const json::Value& found, std::string_view expecting) {
  return r.lex.fail_consumed(
      reader_text(ReaderFault::invalid_value, describe_found(found), expecting));
}

// Collects the one scalar that a walk over a scalar value hands over.
struct FoundScalar {
  json::Value value;

  void null() { value = json::Value(); }
  void boolean(bool b) { value = json::Value(b); }
  void number(const Number& n) { value = number_value(n); }
  void string(std::string_view s) { value = json::Value(s); }
  void key(std::string_view) {}
  void begin_array() {}
  void end_array() {}
  void begin_object() {}
  void end_object() {}
};

// Fails for the value at the current position, which is not of the kind
// expected: a scalar is read first (it must be well-formed, and the failure
// points at its last byte); a container is named without being read.
bool fail_invalid_type(TextReader& r, std::string_view expecting) {
  int c = r.lex.peek();
  // A container is not read: describe_found names any array "sequence" and any object "map", so an
  // empty one is enough.
  if (c == '[') return fail_invalid_type_of(r, json::Value(json::Array{}), expecting);
  if (c == '{') return fail_invalid_type_of(r, json::Value(json::Object{}), expecting);
  FoundScalar found;
  // A malformed scalar fails here with the lexer's own syntax text instead of the type text.
  if (!r.lex.walk_value(found, 1)) return false;
  return fail_invalid_type_of(r, found.value, expecting);
}

// Reads the number at the current position, or fails with the found kind.
bool read_number_token(TextReader& r, Number& n, std::string_view expecting) {
  // A byte that cannot begin a number is reported by the kind it begins, such as a string for '"'.
  if (!starts_number(r.lex.peek())) return fail_invalid_type(r, expecting);
  return r.lex.read_number(n);
}

template <typename Int>
bool read_integer(TextReader& r, Int& out) {
  constexpr std::string_view expecting = expected_integer<Int>();
  Number n;
  if (!read_number_token(r, n, expecting)) return false;
  // A number beyond the type's range fails as an invalid value; a number that is not an integer
  // fails as an invalid type.
  switch (fit_integer(n, out)) {
    case IntegerFit::fits:
      return true;
    case IntegerFit::out_of_range:
      return fail_invalid_value_of(r, number_value(n), expecting);
    case IntegerFit::not_an_integer:
      break;
  }
  return fail_invalid_type_of(r, number_value(n), expecting);
}

}  // namespace

bool read_text(TextReader& r, std::string& out) {
  if (r.lex.peek() != '"') return fail_invalid_type(r, kExpectedText);
  std::string_view text;
  if (!r.lex.read_string(text)) return false;
  out = std::string(text);
  return true;
}

bool read_number(TextReader& r, double& out) {
  Number n;
  if (!read_number_token(r, n, kExpectedNumber)) return false;
  // Integers become doubles, so one above 2^53 may lose its low digits.
  switch (n.kind) {
    case NumberKind::uinteger:
      out = static_cast<double>(n.u);
      return true;
    case NumberKind::integer:
      out = static_cast<double>(n.i);
      return true;
    case NumberKind::floating:
      break;
  }
  out = n.d;
  return true;
}

bool read_u32(TextReader& r, std::uint32_t& out) { return read_integer(r, out); }

bool read_i32(TextReader& r, std::int32_t& out) { return read_integer(r, out); }

bool read_boolean(TextReader& r, bool& out) {
  int c = r.lex.peek();
  if (c == 't' && r.lex.read_literal("true")) {
    out = true;
    return true;
  }
  if (c == 'f' && r.lex.read_literal("false")) {
    out = false;
    return true;
  }
  // A bad literal has already failed with its syntax text.
  if (c == 't' || c == 'f') return false;
  return fail_invalid_type(r, kExpectedBoolean);
}

bool open_record(TextReader& r, std::string_view expecting, Form& form) {
  int c = r.lex.peek();
  // Neither moves the cursor nor takes a level; read_keyed and read_positional do both.
  if (c == '{' || c == '[') {
    form = c == '{' ? Form::keyed : Form::positional;
    return true;
  }
  // The end of the text gets the end-of-input error rather than a type text.
  if (c == kEnd) return r.lex.fail(ErrorCode::eof_while_parsing_value);
  return fail_invalid_type(r, expecting);
}

bool open_list(TextReader& r) {
  int c = r.lex.peek();
  if (c == kEnd) return r.lex.fail(ErrorCode::eof_while_parsing_value);
  if (c != '[') return fail_invalid_type(r, kExpectedList);
  if (!take_level(r)) return false;
  r.lex.advance();
  return true;
}

bool take_level(TextReader& r) {
  // Refusing at 1 keeps budget at 1 or above. Starting from 128, at most 127 containers can be
  // open at once.
  if (r.budget <= 1) return r.lex.fail(ErrorCode::recursion_limit_exceeded);
  --r.budget;
  return true;
}

bool close_full_array(TextReader& r) {
  int c = r.lex.peek();
  if (c == ']') {
    r.lex.advance();
    return true;
  }
  // Reached after the record's last field, so only ']' is accepted here.
  if (c == kEnd) return r.lex.fail(ErrorCode::eof_while_parsing_list);
  if (c == ',') {
    r.lex.advance();
    // A ',' followed by ']' is a trailing comma. A ',' before another element means the array is
    // longer than the record, and it fails as trailing characters.
    if (r.lex.peek() == ']') return r.lex.fail(ErrorCode::trailing_comma);
  }
  return r.lex.fail(ErrorCode::trailing_characters);
}

bool fail_duplicate_field(TextReader& r, std::string_view key) {
  // Positioned at the key just read, which is the second occurrence.
  return r.lex.fail_consumed(reader_text(ReaderFault::duplicate_field, key));
}

bool fail_missing_field(TextReader& r, std::string_view key) {
  return r.lex.fail_consumed(reader_text(ReaderFault::missing_field, key));
}

bool fail_short_array(TextReader& r, size_t position, std::string_view array_length) {
  return r.lex.fail_consumed(short_array_text(position, array_length));
}

}  // namespace hv::state_text
