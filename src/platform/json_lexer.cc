#include "platform/json_lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hv::json {

namespace {

constexpr std::array<std::string_view, 20> kMessages = {
    "EOF while parsing a value",
    "EOF while parsing a list",
    "EOF while parsing an object",
    "EOF while parsing a string",
    "expected `:`",
    "expected `,` or `]`",
    "expected `,` or `}`",
    "expected ident",
    "expected value",
    "key must be a string",
    "invalid number",
    "number out of range",
    "invalid escape",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "trailing comma",
    "trailing characters",
    "recursion limit exceeded",
    "lone leading surrogate in hex escape",
    "unexpected end of hex escape",
    "invalid unicode code point",
};
static_assert(kMessages.size() == static_cast<size_t>(ErrorCode::invalid_unicode_code_point) + 1);

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Nonzero when some byte of w is zero; the lowest flagged byte is exact.
constexpr std::uint64_t zero_bytes(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// The first byte from p that ends a plain run inside a string: '"', '\\', a
// control character or a non-ASCII byte; end when there is none. Eight bytes
// are tested at a time, since most string bytes are plain.
const char* scan_plain(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time; a signed compare below 0x20 catches both the
  // control characters and the non-ASCII bytes (negative as signed).
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                     _mm_cmplt_epi8(x, space));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      std::uint64_t special = zero_bytes(w ^ (kOnes * '"')) | zero_bytes(w ^ (kOnes * '\\')) |
                              ((w - kOnes * 0x20) & ~w & kHighs) | (w & kHighs);
      if (special != 0) return p + (std::countr_zero(special) >> 3);
      p += 8;
    }
  }
  for (; p != end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
  }
  return end;
}

// Checks the UTF-8 sequence that starts at p (a byte >= 0x80). Returns its
// length, or 0 with bad set to its first byte that cannot belong there.
size_t utf8_sequence(const char* p, const char* end, const char*& bad) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
  unsigned char lead = at(0);
  size_t length;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = p;
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (p + i == end) {
      bad = end;
      return 0;
    }
    unsigned char c = at(i);
    if (i == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) {
      bad = p + i;
      return 0;
    }
  }
  return length;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decimal exponent of the first significant digit of a number token
// whose value is not zero ("123.4" gives 2, "0.005" gives -3), the exponent
// part saturated far beyond any double.
long decimal_magnitude(std::string_view token) {
  if (token.front() == '-') token.remove_prefix(1);
  size_t int_end = std::min(token.find_first_not_of("0123456789"), token.size());
  long magnitude;
  if (token.substr(0, int_end) != "0") {
    magnitude = static_cast<long>(int_end) - 1;
  } else {
    std::string_view fraction;
    if (int_end < token.size() && token[int_end] == '.') fraction = token.substr(int_end + 1);
    magnitude = -static_cast<long>(fraction.find_first_not_of('0')) - 1;
  }
  size_t e = token.find_first_of("eE");
  if (e == std::string_view::npos) return magnitude;
  long exponent = 0;
  for (size_t j = e + 1; j < token.size(); ++j) {
    if (is_digit(token[j])) exponent = std::min(exponent * 10 + (token[j] - '0'), 1000000L);
  }
  return magnitude + (token[e + 1] == '-' ? -exponent : exponent);
}

// Reads a plain decimal of at most 15 digits and no exponent ("712.37")
// without the general conversion: digits and power of ten are both exact
// doubles, so the one division is correctly rounded.
bool exact_decimal(std::string_view token, double& out) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = token.front() == '-';
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = -1;
  for (size_t i = negative ? 1 : 0; i < token.size(); ++i) {
    char c = token[i];
    if (c == '.') {
      fraction = 0;
      continue;
    }
    if (!is_digit(c) || ++count > 15) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (fraction >= 0) ++fraction;
  }
  double d = static_cast<double>(digits) / kPowers[fraction < 0 ? 0 : fraction];
  out = negative ? -d : d;
  return true;
}

// A skip that keeps nothing.
struct Discard {
  void null() {}
  void boolean(bool) {}
  void number(const Number&) {}
  void string(std::string_view) {}
  void key(std::string_view) {}
  void begin_array() {}
  void end_array() {}
  void begin_object() {}
  void end_object() {}
};

}  // namespace

std::string_view error_message(ErrorCode code) { return kMessages[static_cast<size_t>(code)]; }

std::string with_position(std::string_view message, std::string_view text, size_t counted) {
  std::string_view head = text.substr(0, counted);
  size_t line = 1 + static_cast<size_t>(std::count(head.begin(), head.end(), '\n'));
  size_t last_newline = head.rfind('\n');
  size_t column =
      last_newline == std::string_view::npos ? head.size() : head.size() - last_newline - 1;
  std::string out(message);
  out += " at line ";
  out += std::to_string(line);
  out += " column ";
  out += std::to_string(column);
  return out;
}

bool Lexer::fail_at(ErrorCode code, const char* offending) {
  // The offending byte is counted; at the end of the text that is the last.
  size_t counted = static_cast<size_t>(offending - begin_) + (offending == end_ ? 0 : 1);
  error_ = with_position(error_message(code), text(), counted);
  return false;
}

bool Lexer::fail_consumed(std::string_view message) {
  error_ = with_position(message, text(), offset());
  return false;
}

bool Lexer::read_string(std::string_view& out) {
  const char* p = cur_ + 1;
  const char* run = p;
  bool decoded = false;
  for (;;) {
    p = scan_plain(p, end_);
    if (p == end_) return fail_at(ErrorCode::eof_while_parsing_string, end_);
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') {
      if (decoded) {
        scratch_.append(run, p);
        out = scratch_;
      } else {
        out = std::string_view(run, static_cast<size_t>(p - run));
      }
      cur_ = p + 1;
      return true;
    }
    if (c == '\\') {
      if (!decoded) scratch_.clear();
      decoded = true;
      scratch_.append(run, p);
      if (!read_escape(p)) return false;
      run = p;
      continue;
    }
    if (c < 0x20) return fail_at(ErrorCode::control_character_in_string, p);
    const char* bad = nullptr;
    size_t length = utf8_sequence(p, end_, bad);
    if (length == 0) return fail_at(ErrorCode::invalid_unicode_code_point, bad);
    p += length;
  }
}

// Decodes the escape at p (a backslash) into scratch_ and moves p past it.
bool Lexer::read_escape(const char*& p) {
  const char* letter = p + 1;
  if (letter == end_) return fail_at(ErrorCode::eof_while_parsing_string, end_);
  char decoded;
  switch (*letter) {
    case '"':
      decoded = '"';
      break;
    case '\\':
      decoded = '\\';
      break;
    case '/':
      decoded = '/';
      break;
    case 'b':
      decoded = '\b';
      break;
    case 'f':
      decoded = '\f';
      break;
    case 'n':
      decoded = '\n';
      break;
    case 'r':
      decoded = '\r';
      break;
    case 't':
      decoded = '\t';
      break;
    case 'u':
      p = letter + 1;
      return read_unicode_escape(p);
    default:
      return fail_at(ErrorCode::invalid_escape, letter);
  }
  scratch_.push_back(decoded);
  p = letter + 1;
  return true;
}

// Reads four hex digits at p into unit and moves p past them.
bool Lexer::read_hex4(const char*& p, std::uint32_t& unit) {
  unit = 0;
  for (int i = 0; i < 4; ++i, ++p) {
    if (p == end_) return fail_at(ErrorCode::eof_while_parsing_string, end_);
    int v = hex_value(*p);
    if (v < 0) return fail_at(ErrorCode::invalid_escape, p);
    unit = unit * 16 + static_cast<std::uint32_t>(v);
  }
  return true;
}

// Decodes the hex digits after "\u" (and the low half of a surrogate pair);
// a surrogate that is not part of a pair is refused, so that every decoded
// text stays valid UTF-8.
bool Lexer::read_unicode_escape(const char*& p) {
  std::uint32_t unit;
  if (!read_hex4(p, unit)) return false;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    return fail_at(ErrorCode::lone_leading_surrogate, p - 1);
  }
  if (unit < 0xD800 || unit > 0xDBFF) {
    append_utf8(scratch_, unit);
    return true;
  }
  for (char expected : {'\\', 'u'}) {
    if (p == end_) return fail_at(ErrorCode::eof_while_parsing_string, end_);
    if (*p != expected) return fail_at(ErrorCode::unexpected_end_of_hex_escape, p);
    ++p;
  }
  std::uint32_t low;
  if (!read_hex4(p, low)) return false;
  if (low < 0xDC00 || low > 0xDFFF) return fail_at(ErrorCode::lone_leading_surrogate, p - 1);
  append_utf8(scratch_, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
  return true;
}

bool Lexer::read_number(Number& out) {
  const char* start = cur_;
  const char* p = cur_;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (p == end_) return fail_at(ErrorCode::invalid_number, p);
  if (*p == '0') {
    ++p;
    if (p != end_ && is_digit(*p)) return fail_at(ErrorCode::invalid_number, p);
  } else if (is_digit(*p)) {
    while (p != end_ && is_digit(*p)) ++p;
  } else {
    return fail_at(ErrorCode::invalid_number, p);
  }
  bool is_float = false;
  if (p != end_ && *p == '.') {
    ++p;
    if (p == end_ || !is_digit(*p)) return fail_at(ErrorCode::invalid_number, p);
    while (p != end_ && is_digit(*p)) ++p;
    is_float = true;
  }
  if (p != end_ && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_ || !is_digit(*p)) return fail_at(ErrorCode::invalid_number, p);
    while (p != end_ && is_digit(*p)) ++p;
    is_float = true;
  }
  cur_ = p;
  return finish_number(start, is_float, negative, out);
}

// Gives the number token from start to the current position its kind.
bool Lexer::finish_number(const char* start, bool is_float, bool negative, Number& out) {
  if (!is_float) {
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (const char* q = start + (negative ? 1 : 0); q != cur_; ++q) {
      overflow |= __builtin_mul_overflow(magnitude, 10, &magnitude);
      overflow |= __builtin_add_overflow(magnitude, static_cast<unsigned>(*q - '0'), &magnitude);
    }
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (!overflow && !negative) {
      out.kind = NumberKind::uinteger;
      out.u = magnitude;
      return true;
    }
    // -0 stays a double so that its sign survives.
    if (!overflow && magnitude != 0 && magnitude <= kMinMagnitude) {
      out.kind = NumberKind::integer;
      out.i = static_cast<std::int64_t>(0 - magnitude);
      return true;
    }
  }
  std::string_view token(start, static_cast<size_t>(cur_ - start));
  out.kind = NumberKind::floating;
  if (exact_decimal(token, out.d)) return true;
  double d = 0.0;
  auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
  if (ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large is refused.
    if (decimal_magnitude(token) >= 0) return fail_consumed(ErrorCode::number_out_of_range);
    d = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(d)) {
    return fail_consumed(ErrorCode::number_out_of_range);
  }
  out.kind = NumberKind::floating;
  out.d = d;
  return true;
}

bool Lexer::read_literal(std::string_view word) {
  const char* p = cur_;
  for (char expected : word) {
    if (p == end_) return fail_at(ErrorCode::eof_while_parsing_value, end_);
    if (*p != expected) return fail_at(ErrorCode::expected_ident, p);
    ++p;
  }
  cur_ = p;
  return true;
}

bool Lexer::read_key(int c, bool after_comma, std::string_view& key) {
  if (c == '"') return read_string(key);
  if (c == kEnd) {
    return fail(after_comma ? ErrorCode::eof_while_parsing_value
                            : ErrorCode::eof_while_parsing_object);
  }
  if (c == '}' && after_comma) return fail(ErrorCode::trailing_comma);
  return fail(ErrorCode::key_must_be_a_string);
}

bool Lexer::skip_value() {
  Discard discard;
  return walk_value(discard, 0);
}

}  // namespace hv::json
