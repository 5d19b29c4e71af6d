/*
 * UTF-8 text helpers built on ICU. Most of them walk the bytes through next_char, which steps over
 * an ill-formed sequence and reports it as a negative value, so malformed input never stops a loop
 * and never counts as white space. Trimming, counting, prefixing and splitting return counts or
 * views into the caller's own text, while lower-casing and lossy decoding build new strings.
 */
#include "platform/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace hv {

namespace {

// Decodes the scalar value at byte i (advancing i); a negative value marks
// an ill-formed sequence, which the decoder steps over.
UChar32 next_char(std::string_view text, int32_t& i) {
  UChar32 c;
  // U8_NEXT always advances i by at least one byte, even on an ill-formed sequence, which is what
  // lets every loop below end.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  return c;
}

// The c >= 0 test makes an ill-formed sequence behave as a non-space character, so trimming and
// splitting keep it inside the text.
bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  int32_t start = 0;
  const auto size = static_cast<int32_t>(text.size());
  // Leading scan: start ends just past the last leading white space character, or at size when the
  // text is all white space, which leaves the trailing loop nothing to do.
  while (start < size) {
    int32_t next = start;
    if (!is_white_space(next_char(text, next))) break;
    start = next;
  }
  int32_t end = size;
  while (end > start) {
    int32_t prev = end;
    UChar32 c;
    // start is the lower bound, so stepping back never decodes into the part already trimmed; " a
    // " gives start 1, then end falls from 3 to 2, and the result is "a".
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), start, prev, c);
    if (!is_white_space(c)) break;
    end = prev;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::string to_lower(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale gives the language-neutral full mapping ("İ" becomes
  // "i" + U+0307), never a Turkish or Lithuanian special case.
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Each ill-formed sequence counts as one character, since next_char steps over it as a unit.
size_t count_chars(std::string_view text) {
  size_t n = 0;
  int32_t i = 0;
  while (i < static_cast<int32_t>(text.size())) {
    next_char(text, i);
    ++n;
  }
  return n;
}

std::string_view first_chars(std::string_view text, size_t n) {
  int32_t i = 0;
  // The cut always falls on a sequence boundary; n = 0 gives an empty view, and an n beyond the
  // length gives the whole text.
  for (size_t k = 0; k < n && i < static_cast<int32_t>(text.size()); ++k) next_char(text, i);
  return text.substr(0, static_cast<size_t>(i));
}

std::string decode_utf8_lossy(std::string_view bytes) {
  // Valid input comes back as an unchanged copy without the per-sequence loop.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // Each U+FFFD takes three bytes, so a replaced sequence of one or two bytes grows the output;
  // the extra 16 covers a few of those.
  out.reserve(bytes.size() + 16);
  int32_t i = 0;
  while (i < static_cast<int32_t>(bytes.size())) {
    int32_t start = i;
    UChar32 c = next_char(bytes, i);
    if (c < 0) {
      out.append("\xEF\xBF\xBD");  // U+FFFD for each maximal ill-formed subpart
    } else {
      out.append(bytes.data() + start, static_cast<size_t>(i - start));
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  int32_t i = 0;
  const auto size = static_cast<int32_t>(bytes.size());
  // Non-ASCII bytes go through the full decoder, which reports a truncated, overlong or surrogate
  // sequence as negative.
  while (i < size) {
    // ASCII runs are the common case in state files: skip them cheaply.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    if (next_char(bytes, i) < 0) return false;
  }
  return true;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  int32_t i = 0;
  // word_start is -1 between words; otherwise it is the byte offset where the current word began.
  int32_t word_start = -1;
  const auto size = static_cast<int32_t>(text.size());
  while (i < size) {
    int32_t start = i;
    UChar32 c = next_char(text, i);
    if (is_white_space(c)) {
      if (word_start >= 0) words.push_back(text.substr(word_start, start - word_start));
      word_start = -1;
    } else if (word_start < 0) {
      word_start = start;
    }
  }
  // A last word that runs to the end of the text has no white space after it to close it here; "
  // a  b" gives {"a", "b"}, and empty or all-space text gives no words.
  if (word_start >= 0) words.push_back(text.substr(word_start, size - word_start));
  return words;
}

}  // namespace hv
