#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hv {

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text);

// True when nothing remains once white space is trimmed from both ends.
bool is_blank(std::string_view text);

// Lower-cases by Unicode rules (full case mapping: "É" gives "é").
std::string to_lower(std::string_view text);

// Counts the Unicode scalar values of a UTF-8 text.
size_t count_chars(std::string_view text);

// The first n characters (scalar values, never a cut inside one) of a UTF-8 text.
std::string_view first_chars(std::string_view text, size_t n);

// Decodes bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Splits at every run of Unicode white space, dropping empty words.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace hv
