#pragma once

// The one JSON tokenizer behind both readers: the value reader (json::parse)
// and the typed reader of the state file. It knows the grammar's tokens, the
// position of each byte and the message of every syntax fault; what is built
// from the tokens is the caller's business.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hv::json {

// The faults the tokenizer and its callers report; error_message gives the text.
enum class ErrorCode : std::uint8_t {
  eof_while_parsing_value,
  eof_while_parsing_list,
  eof_while_parsing_object,
  eof_while_parsing_string,
  expected_colon,
  expected_list_comma_or_end,
  expected_object_comma_or_end,
  expected_ident,
  expected_value,
  key_must_be_a_string,
  invalid_number,
  number_out_of_range,
  invalid_escape,
  control_character_in_string,
  trailing_comma,
  trailing_characters,
  recursion_limit_exceeded,
  lone_leading_surrogate,
  unexpected_end_of_hex_escape,
  invalid_unicode_code_point,
};

// Returns the fixed message of a fault ("trailing comma"), without position.
std::string_view error_message(ErrorCode code);

// Returns message + " at line L column C", where the position is that of the
// last of the first `counted` bytes of text (column 0 when that line is empty).
std::string with_position(std::string_view message, std::string_view text, size_t counted);

enum class NumberKind : std::uint8_t { uinteger, integer, floating };

// A JSON number as read: a non-negative integer in u64, a negative one in
// i64, anything with a fraction or exponent (or out of both ranges, or -0) as
// a double. Only the member named by kind is meaningful.
struct Number {
  NumberKind kind = NumberKind::uinteger;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0.0;
};

// The byte that peek() returns at the end of the text.
inline constexpr int kEnd = -1;

// A cursor over one JSON text. Every read either succeeds and moves past what
// it read, or fails, keeps the first failure's full text (message and
// position) in error() and returns false.
class Lexer {
 public:
  explicit Lexer(std::string_view text)
      : begin_(text.data()), cur_(text.data()), end_(text.data() + text.size()) {}

  // Skips white space (space, tab, line feed, carriage return only) and
  // returns the next byte, or kEnd at the end of the text.
  int peek() {
    while (cur_ != end_) {
      unsigned char c = static_cast<unsigned char>(*cur_);
      if (c > ' ' || !(c == ' ' || c == '\n' || c == '\r' || c == '\t')) return c;
      ++cur_;
    }
    return kEnd;
  }
  // Moves past one byte already seen by peek().
  void advance() { ++cur_; }
  size_t offset() const { return static_cast<size_t>(cur_ - begin_); }
  std::string_view text() const {
    return std::string_view(begin_, static_cast<size_t>(end_ - begin_));
  }

  // Reads the string that starts at the current '"': the view holds its text
  // with escapes decoded, valid until the next read_string. Fails on a
  // control character, a bad escape or surrogate, invalid UTF-8 or the end.
  bool read_string(std::string_view& out);
  // Reads the number that starts at the current byte ('-' or a digit).
  bool read_number(Number& out);
  // Reads the literal word ("true", "false", "null") that starts here.
  bool read_literal(std::string_view word);
  // Reads a member key that should start at byte c (as returned by peek()),
  // after '{' or, with after_comma, after a ',' between members.
  bool read_key(int c, bool after_comma, std::string_view& key);
  // Reads the ':' after a key.
  bool read_colon();
  // After an array element: moves past a ',' (more), or stops before the
  // closing ']' (not more); fails on a trailing comma or anything else.
  bool after_element(bool& more);
  // After an object member: moves past a ',' (more), or stops before the
  // closing '}' (not more).
  bool after_member(bool& more);
  // Reads and discards one well-formed value of any depth, keeping one byte
  // per open bracket on the heap instead of one call per level.
  bool skip_value();
  // Reads one value, handing each token to the handler (null, boolean,
  // number, string, key, begin_/end_array, begin_/end_object); a bracket
  // that would open more than max_depth levels fails (0: no limit).
  template <typename Handler>
  bool walk_value(Handler& h, size_t max_depth);

  // Record a syntax fault at the byte at the current position (at the end of
  // the text, the last byte). They return false for `return lex.fail(...)`.
  bool fail(ErrorCode code) { return fail_at(code, cur_); }
  bool fail_at(ErrorCode code, const char* offending);
  // Records a fault detected after reading: the position is the last byte
  // consumed so far.
  bool fail_consumed(std::string_view message);
  bool fail_consumed(ErrorCode code) { return fail_consumed(error_message(code)); }

  const std::string& error() const { return error_; }
  std::string take_error() { return std::move(error_); }

 private:
  bool read_escape(const char*& p);
  bool read_hex4(const char*& p, std::uint32_t& unit);
  bool read_unicode_escape(const char*& p);
  bool finish_number(const char* start, bool is_float, bool negative, Number& out);
  template <typename Handler>
  bool walk_scalar(Handler& h, int c);
  template <typename Handler>
  bool walk_key(Handler& h, int c, bool after_comma);
  template <typename Handler>
  bool walk_after_value(Handler& h, bool& done);

  const char* begin_;
  const char* cur_;
  const char* end_;
  std::string scratch_;
  // The closing bracket of each open level while walking a value.
  std::string open_;
  std::string error_;
};

// The separators are read inline: they sit on the hot path of every reader.
inline bool Lexer::read_colon() {
  int c = peek();
  if (c == ':') {
    advance();
    return true;
  }
  return fail(c == kEnd ? ErrorCode::eof_while_parsing_object : ErrorCode::expected_colon);
}

inline bool Lexer::after_element(bool& more) {
  int c = peek();
  if (c == ',') {
    advance();
    if (peek() == ']') return fail(ErrorCode::trailing_comma);
    more = true;
    return true;
  }
  if (c == ']') {
    more = false;
    return true;
  }
  return fail(c == kEnd ? ErrorCode::eof_while_parsing_list
                        : ErrorCode::expected_list_comma_or_end);
}

inline bool Lexer::after_member(bool& more) {
  int c = peek();
  if (c == ',') {
    advance();
    more = true;
    return true;
  }
  if (c == '}') {
    more = false;
    return true;
  }
  return fail(c == kEnd ? ErrorCode::eof_while_parsing_object
                        : ErrorCode::expected_object_comma_or_end);
}

template <typename Handler>
bool Lexer::walk_scalar(Handler& h, int c) {
  switch (c) {
    case '"': {
      std::string_view s;
      if (!read_string(s)) return false;
      h.string(s);
      return true;
    }
    case 't':
      if (!read_literal("true")) return false;
      h.boolean(true);
      return true;
    case 'f':
      if (!read_literal("false")) return false;
      h.boolean(false);
      return true;
    case 'n':
      if (!read_literal("null")) return false;
      h.null();
      return true;
    case kEnd:
      return fail(ErrorCode::eof_while_parsing_value);
    default:
      break;
  }
  // A byte that begins no value, a plus sign or a point among them: only a
  // number that has begun ('-' or a digit) can be an invalid number.
  if (c != '-' && (c < '0' || c > '9')) return fail(ErrorCode::expected_value);
  Number n;
  if (!read_number(n)) return false;
  h.number(n);
  return true;
}

template <typename Handler>
bool Lexer::walk_key(Handler& h, int c, bool after_comma) {
  std::string_view key;
  if (!read_key(c, after_comma, key)) return false;
  h.key(key);
  return read_colon();
}

// After a value: closes finished containers and moves past the separator to
// the next element or member; done is set when the outermost value ended.
template <typename Handler>
bool Lexer::walk_after_value(Handler& h, bool& done) {
  while (!open_.empty()) {
    const char close = open_.back();
    bool more = false;
    if (!(close == ']' ? after_element(more) : after_member(more))) return false;
    if (more) return close == ']' || walk_key(h, peek(), true);
    advance();
    open_.pop_back();
    close == ']' ? h.end_array() : h.end_object();
  }
  done = true;
  return true;
}

template <typename Handler>
bool Lexer::walk_value(Handler& h, size_t max_depth) {
  open_.clear();
  for (bool done = false; !done;) {
    int c = peek();
    if (c == '[' || c == '{') {
      if (max_depth != 0 && open_.size() >= max_depth) {
        return fail(ErrorCode::recursion_limit_exceeded);
      }
      advance();
      const bool is_array = c == '[';
      open_.push_back(is_array ? ']' : '}');
      is_array ? h.begin_array() : h.begin_object();
      int d = peek();
      if (d != open_.back()) {
        if (is_array && d == kEnd) return fail(ErrorCode::eof_while_parsing_list);
        if (is_array) continue;
        if (!walk_key(h, d, false)) return false;
        continue;
      }
      // An empty container ends here like any other value.
    } else if (!walk_scalar(h, c)) {
      return false;
    }
    if (!walk_after_value(h, done)) return false;
  }
  return true;
}

}  // namespace hv::json
