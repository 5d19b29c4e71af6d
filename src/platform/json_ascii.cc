#include "platform/json_ascii.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/json_writer.h"

namespace hv::json {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the run of ASCII bytes at the start of text, read eight bytes
// at a time: a workspace is mostly ASCII, and this is the hot loop.
size_t ascii_run(const unsigned char* text, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < size && text[i] < 0x80) ++i;
  return i;
}

// One character that does not fit ASCII: its code point and how many bytes
// it took. Invalid UTF-8 (a stray or missing continuation byte, an overlong
// form, a surrogate, a value above U+10FFFF) gives U+FFFD for one byte.
struct Decoded {
  char32_t code_point;
  size_t length;
};

Decoded decode_non_ascii(const unsigned char* text, size_t size) {
  unsigned char lead = text[0];
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || length > size) return {kReplacement, 1};
  char32_t code_point = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return {kReplacement, 1};
    code_point = (code_point << 6) | (text[i] & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < kSmallest[length] || surrogate || code_point > 0x10FFFF) {
    return {kReplacement, 1};
  }
  return {code_point, length};
}

size_t escaped_size(char32_t code_point) { return code_point > 0xFFFF ? 12 : 6; }

// The escape of one character: \uXXXX, or a surrogate pair above U+FFFF.
std::string escape_of(char32_t code_point) {
  std::string out;  // at most 12 characters: no allocation
  if (code_point <= 0xFFFF) {
    append_unicode_escape(out, code_point);
    return out;
  }
  code_point -= 0x10000;
  append_unicode_escape(out, 0xD800 + (code_point >> 10));
  append_unicode_escape(out, 0xDC00 + (code_point & 0x3FF));
  return out;
}

// A character outside ASCII: where it starts, how many bytes it takes.
struct NonAscii {
  size_t at;
  Decoded decoded;
};

}  // namespace

std::string ascii_json_text(std::string json_text) {
  const auto* text = reinterpret_cast<const unsigned char*>(json_text.data());
  const size_t size = json_text.size();
  // Found first: a workspace has a few thousand such characters in tens of
  // megabytes, and the text then grows once, by exactly their escapes.
  std::vector<NonAscii> found;
  size_t grown_size = size;
  for (size_t i = 0; i < size;) {
    i += ascii_run(text + i, size - i);
    if (i == size) break;
    Decoded c = decode_non_ascii(text + i, size - i);
    found.push_back({i, c});
    grown_size += escaped_size(c.code_point) - c.length;
    i += c.length;
  }
  if (found.empty()) return json_text;
  json_text.resize(grown_size);
  // From the end, each ASCII run moves right by the escapes still in front of
  // it, which are written after it: nothing is overwritten before it is read.
  char* out = json_text.data();
  size_t read_end = size;
  size_t write_end = grown_size;
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const size_t run_start = it->at + it->decoded.length;
    const size_t run = read_end - run_start;
    write_end -= run;
    std::memmove(out + write_end, out + run_start, run);
    const std::string escape = escape_of(it->decoded.code_point);
    write_end -= escape.size();
    std::memcpy(out + write_end, escape.data(), escape.size());
    read_end = it->at;
  }
  return json_text;
}

}  // namespace hv::json
