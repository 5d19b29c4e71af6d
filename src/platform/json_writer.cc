#include "platform/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hv::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// For each byte below 0x80: 0 when it is written raw, else the escape letter
// ('u' for the six-character form).
constexpr auto kEscape = [] {
  std::array<char, 128> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// Appends the escape of one byte that kEscape marks.
void append_escape(std::string& out, unsigned char c) {
  const char e = kEscape[c];
  if (e != 'u') {
    const char pair[2] = {'\\', e};
    out.append(pair, 2);
    return;
  }
  append_unicode_escape(out, c);
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// A word whose high bit is set in (at least) the lowest byte of x that is
// below 0x20, a quotation mark or a backslash; zero when there is none. Bytes
// above the first match may be marked wrongly, which the caller never reads.
std::uint64_t escape_bits(std::uint64_t x) {
  const std::uint64_t control = (x - kOnes * 0x20) & ~x;
  const std::uint64_t q = x ^ (kOnes * '"');
  const std::uint64_t b = x ^ (kOnes * '\\');
  return (control | ((q - kOnes) & ~q) | ((b - kOnes) & ~b)) & kHighs;
}

// The first byte from p that needs an escape, or end. Texts are mostly
// plain, so eight bytes are tested at a time.
const char* find_escaped(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (const std::uint64_t bits = escape_bits(word)) {
      if constexpr (std::endian::native == std::endian::little) {
        return p + std::countr_zero(bits) / 8;
      }
      break;
    }
    p += 8;
  }
  for (; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80 && kEscape[c] != 0) return p;
  }
  return end;
}

// Lays out the significant digits of a non-zero double, whose first digit
// stands for ten to the power exponent, by the plain or exponent rule.
void append_digits(std::string& out, std::string_view digits, int exponent) {
  char buf[48];
  size_t n = 0;
  auto put = [&](std::string_view s) {
    std::memcpy(buf + n, s.data(), s.size());
    n += s.size();
  };
  const size_t count = digits.size();
  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      put("0.");
      std::memset(buf + n, '0', static_cast<size_t>(-exponent - 1));
      n += static_cast<size_t>(-exponent - 1);
      put(digits);
    } else if (const size_t int_len = static_cast<size_t>(exponent) + 1; count <= int_len) {
      put(digits);
      std::memset(buf + n, '0', int_len - count);
      n += int_len - count;
      put(".0");
    } else {
      put(digits.substr(0, int_len));
      put(".");
      put(digits.substr(int_len));
    }
    out.append(buf, n);
    return;
  }
  put(digits.substr(0, 1));
  if (count > 1) {
    put(".");
    put(digits.substr(1));
  }
  put(exponent < 0 ? "e-" : "e+");
  n = static_cast<size_t>(std::to_chars(buf + n, buf + sizeof buf, std::abs(exponent)).ptr - buf);
  out.append(buf, n);
}

}  // namespace

void append_unicode_escape(std::string& out, char32_t unit) {
  const char six[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF],
                       kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
  out.append(six, 6);
}

void append_string(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* q = find_escaped(p, end);
  if (q == end) {
    // Most texts need no escape: one append for the quotes and the bytes.
    const size_t at = out.size();
    out.append(text.size() + 2, '"');
    std::memcpy(out.data() + at + 1, p, text.size());
    return;
  }
  out.push_back('"');
  for (;;) {
    out.append(p, static_cast<size_t>(q - p));
    if (q == end) break;
    append_escape(out, static_cast<unsigned char>(*q));
    p = q + 1;
    q = find_escaped(p, end);
  }
  out.push_back('"');
}

void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out.append("null", 4);
    return;
  }
  if (d == 0) {
    out.append(std::signbit(d) ? "-0.0" : "0.0");
    return;
  }
  // A whole number below 2^53 is exact, so its own digits are the shortest
  // ones that read back; this is the common case of amounts.
  if (std::fabs(d) < 9007199254740992.0 && d == std::trunc(d)) {
    append_integer(out, static_cast<std::int64_t>(d));
    out.append(".0", 2);
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]XX.
  char sci[32];
  const char* sci_end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  const char* e = std::find(p, sci_end, 'e');
  char digits[20];
  size_t n = 0;
  for (const char* c = p; c < e; ++c) {
    if (*c != '.') digits[n++] = *c;
  }
  int exponent = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, sci_end, exponent);
  append_digits(out, std::string_view(digits, n), exponent);
}

void append_integer(std::string& out, std::int64_t i) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, end);
}

void append_uinteger(std::string& out, std::uint64_t u) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, u);
  out.append(buf, end);
}

void append_compact(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Kind::null:
      out.append("null");
      return;
    case Kind::boolean:
      out.append(v.as_bool() ? "true" : "false");
      return;
    case Kind::uinteger:
      append_uinteger(out, v.as_uinteger());
      return;
    case Kind::integer:
      append_integer(out, v.as_integer());
      return;
    case Kind::floating:
      append_double(out, v.as_floating());
      return;
    case Kind::string:
      append_string(out, v.as_string());
      return;
    case Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const Value& e : v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        append_compact(out, e);
      }
      out.push_back(']');
      return;
    }
    case Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : v.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        append_string(out, key);
        out.push_back(':');
        append_compact(out, member);
      }
      out.push_back('}');
      return;
    }
    case Kind::compact_text:
      out.append(v.as_compact_text().text);
      return;
  }
}

namespace {

// An upper bound of the compact text's size, escapes aside (a double takes at
// most 24 characters). Sizing the buffer once matters: growing a text of
// megabytes by doubling costs a page fault per fresh page on every reply.
size_t compact_size_bound(const Value& v) {
  switch (v.kind()) {
    case Kind::string:
      return v.as_string().size() + 2;
    case Kind::array: {
      size_t n = 2 + v.as_array().size();
      for (const Value& e : v.as_array()) n += compact_size_bound(e);
      return n;
    }
    case Kind::object: {
      size_t n = 2;
      for (const auto& [key, member] : v.as_object())
        n += key.size() + 4 + compact_size_bound(member);
      return n;
    }
    case Kind::compact_text:
      return v.as_compact_text().text.size();
    default:
      return 24;
  }
}

}  // namespace

std::string write_compact(const Value& value) {
  std::string out;
  out.reserve(compact_size_bound(value));
  append_compact(out, value);
  return out;
}

std::string write_pretty(const Value& value) {
  std::string out;
  PrettyWriter w(out);
  w.value(value);
  return out;
}

void PrettyWriter::newline_indent() {
  out_.append(separator_.data() + 1, 1 + has_member_.size() * 2);
}

void PrettyWriter::member_prefix() {
  const size_t indent = has_member_.size() * 2;
  if (has_member_.back()) {
    out_.append(separator_.data(), 2 + indent);
  } else {
    has_member_.back() = true;
    out_.append(separator_.data() + 1, 1 + indent);
  }
}

void PrettyWriter::element_prefix() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_member_.empty()) return;  // the top-level value
  member_prefix();
}

void PrettyWriter::key(std::string_view name) {
  const size_t indent = has_member_.size() * 2;
  const bool first = !has_member_.back();
  const size_t prefix = (first ? 1 : 2) + indent;
  char buf[160];
  after_key_ = true;
  // Keys are short plain words: prefix, quoted key and ": " in one append.
  if (prefix + name.size() + 4 <= sizeof buf &&
      find_escaped(name.data(), name.data() + name.size()) == name.data() + name.size()) {
    has_member_.back() = true;
    std::memcpy(buf, separator_.data() + (first ? 1 : 0), prefix);
    buf[prefix] = '"';
    std::memcpy(buf + prefix + 1, name.data(), name.size());
    std::memcpy(buf + prefix + 1 + name.size(), "\": ", 3);
    out_.append(buf, prefix + name.size() + 4);
    return;
  }
  member_prefix();
  append_string(out_, name);
  out_.append(": ", 2);
}

void PrettyWriter::open(char bracket) {
  element_prefix();
  out_.push_back(bracket);
  has_member_.push_back(false);
  const size_t needed = 2 + has_member_.size() * 2;
  if (separator_.size() < needed) separator_.resize(needed, ' ');
}

void PrettyWriter::close(char bracket) {
  const bool had_member = has_member_.back();
  has_member_.pop_back();
  if (had_member) newline_indent();
  out_.push_back(bracket);
}

void PrettyWriter::string(std::string_view text) {
  element_prefix();
  append_string(out_, text);
}

void PrettyWriter::number(double d) {
  element_prefix();
  append_double(out_, d);
}

void PrettyWriter::integer(std::int64_t i) {
  element_prefix();
  append_integer(out_, i);
}

void PrettyWriter::uinteger(std::uint64_t u) {
  element_prefix();
  append_uinteger(out_, u);
}

void PrettyWriter::boolean(bool b) {
  element_prefix();
  out_.append(b ? "true" : "false");
}

void PrettyWriter::null() {
  element_prefix();
  out_.append("null");
}

void PrettyWriter::value(const Value& v) {
  switch (v.kind()) {
    case Kind::array:
      begin_array();
      for (const Value& e : v.as_array()) value(e);
      end_array();
      return;
    case Kind::object:
      begin_object();
      for (const auto& [k, member] : v.as_object()) {
        key(k);
        value(member);
      }
      end_object();
      return;
    case Kind::null:
      return null();
    case Kind::boolean:
      return boolean(v.as_bool());
    case Kind::uinteger:
      return uinteger(v.as_uinteger());
    case Kind::integer:
      return integer(v.as_integer());
    case Kind::floating:
      return number(v.as_floating());
    case Kind::string:
      return string(v.as_string());
    case Kind::compact_text:
      // Written as it stands: no pretty text is ever made of such a value.
      element_prefix();
      out_.append(v.as_compact_text().text);
      return;
  }
}

}  // namespace hv::json
