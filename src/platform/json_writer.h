#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace hv::json {

// Appends text as a JSON string: quotes, the two-character escapes for
// \" \\ \b \f \n \r \t, \u00xx (lower-case hex) for the other control
// characters, every other byte (the solidus, U+007F, non-ASCII) raw.
void append_string(std::string& out, std::string_view text);

// Appends the six-character escape \uxxxx of one UTF-16 code unit, in lower
// case, the form the writer gives a control character.
void append_unicode_escape(std::string& out, char32_t unit);

// Appends a double: shortest round-trip digits, plain decimal for magnitudes
// from 0.00001 up to but excluding 1e16 (whole values end in ".0"), exponent
// form with a signed exponent otherwise (1e+16, 1.5e-7); zero is 0.0 or -0.0,
// and a non-finite double is null.
void append_double(std::string& out, double d);

void append_integer(std::string& out, std::int64_t i);
void append_uinteger(std::string& out, std::uint64_t u);

// The compact text of a value: no white space at all.
std::string write_compact(const Value& value);
void append_compact(std::string& out, const Value& value);

// The pretty text of a value: two spaces of indent per level, one member or
// element per line, "[]" and "{}" for empty containers, no final line feed.
std::string write_pretty(const Value& value);

// Streams pretty JSON into a buffer. Each begin_* must be closed by its end_*;
// inside an object every value is preceded by key().
class PrettyWriter {
 public:
  explicit PrettyWriter(std::string& out) : out_(out) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // Starts a member: separator, line feed, indent, the key and ": ".
  void key(std::string_view name);

  void string(std::string_view text);
  void number(double d);
  void integer(std::int64_t i);
  void uinteger(std::uint64_t u);
  void boolean(bool b);
  void null();
  void value(const Value& v);

  std::string& buffer() { return out_; }

 private:
  void open(char bracket);
  void close(char bracket);
  // Before a scalar or a container that is an array element (not after key()).
  void element_prefix();
  // Before a member or an element: the separator, a line feed, the indent.
  void member_prefix();
  void newline_indent();

  std::string& out_;
  // One entry per open container: whether it has had a member yet.
  std::vector<unsigned char> has_member_;
  // "," and a line feed followed by at least the current indent, so that a
  // member's prefix is one append.
  std::string separator_ = ",\n";
  bool after_key_ = false;
};

}  // namespace hv::json
