#include "platform/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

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

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || kEscape[c] == 0) continue;
    out.append(text.data() + run_start, i - run_start);
    run_start = i + 1;
    out.push_back('\\');
    char e = kEscape[c];
    out.push_back(e);
    if (e == 'u') {
      out.append("00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    }
  }
  out.append(text.data() + run_start, text.size() - run_start);
  out.push_back('"');
}

void append_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out.append("null");
    return;
  }
  if (d == 0) {
    out.append(std::signbit(d) ? "-0.0" : "0.0");
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]XX.
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  size_t e_pos = sci.find('e');
  std::string digits;
  digits.push_back(sci[0]);
  if (e_pos > 1) digits.append(sci.substr(2, e_pos - 2));
  int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      out.append("0.");
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out.append(digits);
      return;
    }
    size_t int_len = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= int_len) {
      out.append(digits);
      out.append(int_len - digits.size(), '0');
      out.append(".0");
      return;
    }
    out.append(digits, 0, int_len);
    out.push_back('.');
    out.append(digits, int_len, std::string::npos);
    return;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1, std::string::npos);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  append_integer(out, std::abs(exponent));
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
  }
}

std::string write_compact(const Value& value) {
  std::string out;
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
  out_.push_back('\n');
  out_.append(has_member_.size() * 2, ' ');
}

void PrettyWriter::element_prefix() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_member_.empty()) return;  // the top-level value
  if (has_member_.back()) out_.push_back(',');
  has_member_.back() = true;
  newline_indent();
}

void PrettyWriter::key(std::string_view name) {
  if (has_member_.back()) out_.push_back(',');
  has_member_.back() = true;
  newline_indent();
  append_string(out_, name);
  out_.append(": ");
  after_key_ = true;
}

void PrettyWriter::open(char bracket) {
  element_prefix();
  out_.push_back(bracket);
  has_member_.push_back(false);
}

void PrettyWriter::close(char bracket) {
  bool had_member = has_member_.back();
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
  }
}

}  // namespace hv::json
