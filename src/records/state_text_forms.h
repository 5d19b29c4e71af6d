#pragma once

// The building blocks of the state-file text reader: field readers, the
// keyed and positional forms of a record, and lists, all reading straight
// from the text. Each record is read by its field table
// (records/record_fields.h): the keys, the required fields and the member
// that each position reads into.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_lexer.h"
#include "records/record_fields.h"

namespace hv::state_text {

// The state of one read: the cursor over the text and the nesting budget.
struct TextReader {
  explicit TextReader(std::string_view text) : lex(text) {}

  json::Lexer lex;
  int budget = 128;
};

// Read one field value at the current position; a value of another kind
// fails with "invalid type: <found>, expected <kind>" (or "invalid value"
// for an integer out of range), followed by the position.
bool read_text(TextReader& r, std::string& out);
bool read_number(TextReader& r, double& out);
bool read_u32(TextReader& r, std::uint32_t& out);
bool read_i32(TextReader& r, std::int32_t& out);
bool read_boolean(TextReader& r, bool& out);

template <TabledRecord R>
bool read_record(TextReader& r, R& out);
template <TabledRecord R>
bool read_list(TextReader& r, std::vector<R>& out);

// The reader of each member type, which the record readers below pick for
// each field of a table.
inline bool read_field(TextReader& r, std::string& out) { return read_text(r, out); }
inline bool read_field(TextReader& r, double& out) { return read_number(r, out); }
inline bool read_field(TextReader& r, std::uint32_t& out) { return read_u32(r, out); }
inline bool read_field(TextReader& r, std::int32_t& out) { return read_i32(r, out); }
inline bool read_field(TextReader& r, bool& out) { return read_boolean(r, out); }
template <TabledRecord R>
bool read_field(TextReader& r, R& out) {
  return read_record(r, out);
}
template <TabledRecord R>
bool read_field(TextReader& r, std::vector<R>& out) {
  return read_list(r, out);
}

// Reads one value into the field at position of a record; inlined into both
// forms of the record, as the field dispatch sits on the reader's hot path.
template <TabledRecord R>
[[gnu::always_inline]] inline bool read_member(TextReader& r, R& out, size_t position) {
  return visit_field<R>(position, [&](auto row) { return read_field(r, out.*row.member); });
}

enum class Form { keyed, positional };

// Finds the '{' or '[' that opens a record; any other value fails with the
// record's expected-kind text.
bool open_record(TextReader& r, std::string_view expecting, Form& form);
// Takes one nesting level and moves past the '[' of a list; any other value
// fails with "a sequence".
bool open_list(TextReader& r);
// Takes one nesting level before an opening bracket, or fails with
// "recursion limit exceeded".
bool take_level(TextReader& r);
inline void give_level(TextReader& r) { ++r.budget; }

// Reads a member's key (escapes decoded) at byte c, after '{' or a ','.
inline bool read_key(TextReader& r, int c, bool after_comma, std::string_view& key) {
  return r.lex.read_key(c, after_comma, key);
}
// Skips the value of a key that names no field, which must still be
// well-formed, at any depth.
inline bool skip_unmatched_value(TextReader& r) { return r.lex.skip_value(); }
// After the last field of a positional record: the ']' must follow.
bool close_full_array(TextReader& r);

// Fail with the record-level texts, positioned at the last byte consumed.
bool fail_duplicate_field(TextReader& r, std::string_view key);
bool fail_missing_field(TextReader& r, std::string_view key);
bool fail_short_array(TextReader& r, size_t position, std::string_view array_length);

// Byte equality of two short texts without a call: keys are a few bytes long,
// and two overlapping loads cover any length from 4 to 16.
inline bool same_key(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  auto load8 = [](const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto load4 = [](const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8 && n <= 16) {
    return load8(a.data()) == load8(b.data()) && load8(a.data() + n - 8) == load8(b.data() + n - 8);
  }
  if (n >= 4 && n < 8) {
    return load4(a.data()) == load4(b.data()) && load4(a.data() + n - 4) == load4(b.data() + n - 4);
  }
  return a == b;
}

template <TabledRecord R>
int match_field(std::string_view key, size_t expected_next) {
  // The state file lists the fields in declared order: try the next one first.
  if (expected_next < field_count<R> && same_key(field_keys<R>[expected_next], key)) {
    return static_cast<int>(expected_next);
  }
  return field_position<R>(key);
}

// Reads the members of a keyed record; the '{' is at the current position.
// Inlined into the list loop: it is the reader's hot path.
template <TabledRecord R>
[[gnu::always_inline]] inline bool read_keyed(TextReader& r, R& out) {
  if (!take_level(r)) return false;
  r.lex.advance();
  std::uint32_t seen = 0;
  size_t expected_next = 0;
  int c = r.lex.peek();
  bool more = c != '}';
  for (bool after_comma = false; more; after_comma = true) {
    std::string_view key;
    if (!read_key(r, c, after_comma, key)) return false;
    const int id = match_field<R>(key, expected_next);
    if (id != kIgnoredKey) {
      const std::uint32_t bit = std::uint32_t{1} << id;
      if (seen & bit) return fail_duplicate_field(r, key);
      seen |= bit;
    }
    if (!r.lex.read_colon()) return false;
    if (id == kIgnoredKey ? !skip_unmatched_value(r)
                          : !read_member(r, out, static_cast<size_t>(id))) {
      return false;
    }
    expected_next = static_cast<size_t>(id + 1);
    if (!r.lex.after_member(more)) return false;
    if (more) c = r.lex.peek();
  }
  r.lex.advance();
  give_level(r);
  if (const int missing = first_missing_required<R>(seen); missing >= 0) {
    return fail_missing_field(r, field_keys<R>[static_cast<size_t>(missing)]);
  }
  return true;
}

// Reads the elements of a positional record; the '[' is at the current position.
template <TabledRecord R>
bool read_positional(TextReader& r, R& out) {
  if (!take_level(r)) return false;
  r.lex.advance();
  int c = r.lex.peek();
  if (c == json::kEnd) return r.lex.fail(json::ErrorCode::eof_while_parsing_list);
  size_t count = 0;
  for (bool more = c != ']'; more;) {
    if (!read_member(r, out, count)) return false;
    if (++count == field_count<R>) {
      if (!close_full_array(r)) return false;
      give_level(r);
      return true;
    }
    if (!r.lex.after_element(more)) return false;
  }
  r.lex.advance();
  give_level(r);
  // The fields the array did not reach keep their defaults, unless required.
  if (const int missing = first_missing_required<R>(first_fields(count)); missing >= 0) {
    return fail_short_array(r, static_cast<size_t>(missing), array_length_text<R>());
  }
  return true;
}

// Reads one record, keyed or positional, into out (default-constructed).
template <TabledRecord R>
bool read_record(TextReader& r, R& out) {
  Form form;
  if (!open_record(r, expecting_text<R>(), form)) return false;
  return form == Form::keyed ? read_keyed(r, out) : read_positional(r, out);
}

// Reserves a list's room once its first element is read, from the size of
// that element and the text left: a list of a hundred thousand records that
// doubled its way there would touch twice its size in fresh memory. The
// estimate takes elements a quarter smaller than the first, to err on the
// large side (room never used costs no memory), and never reserves more
// bytes than the text has left.
template <typename Record>
void reserve_from_first(std::vector<Record>& list, size_t first_bytes, size_t bytes_left) {
  const size_t per_element = std::max<size_t>(first_bytes - first_bytes / 4, 1);
  list.reserve(1 + std::min(bytes_left / per_element, bytes_left / sizeof(Record)));
}

// Gives back the room of a list that came out far shorter than reserved,
// such as one followed by the much longer lists of the rest of the text.
template <typename Record>
void give_back_unused_room(std::vector<Record>& list) {
  if (list.capacity() > 2 * list.size() + 16) list.shrink_to_fit();
}

// Reads the elements of an open list, up to and including its ']'.
template <TabledRecord R>
bool read_list_items(TextReader& r, std::vector<R>& out) {
  int c = r.lex.peek();
  if (c == json::kEnd) return r.lex.fail(json::ErrorCode::eof_while_parsing_list);
  const size_t first_start = r.lex.offset();
  for (bool more = c != ']'; more;) {
    // Read in place: the record is built where it will stay.
    out.emplace_back();
    if (!read_record(r, out.back())) return false;
    if (out.size() == 1) {
      reserve_from_first(out, r.lex.offset() - first_start, r.lex.text().size() - r.lex.offset());
    }
    if (!r.lex.after_element(more)) return false;
  }
  r.lex.advance();
  give_level(r);
  give_back_unused_room(out);
  return true;
}

// Reads a list of records; the first bad element fails the whole list.
template <TabledRecord R>
bool read_list(TextReader& r, std::vector<R>& out) {
  return open_list(r) && read_list_items(r, out);
}

}  // namespace hv::state_text
