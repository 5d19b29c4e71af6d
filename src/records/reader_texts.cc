/*
 * Builds the record readers' failure texts from one pattern table indexed by ReaderFault: head,
 * subject, middle, expected kind, tail.
 */
#include "records/reader_texts.h"

#include <array>

namespace hv {

namespace {

// Each text is head + subject + middle + expected + tail.
struct TextPattern {
  std::string_view head;
  std::string_view middle;
  std::string_view tail;
};

constexpr std::array<TextPattern, 5> kPatterns = {{
    {"invalid type: ", ", expected ", ""},
    {"invalid value: ", ", expected ", ""},
    {"missing field `", "", "`"},
    {"duplicate field `", "", "`"},
    {"invalid length ", ", expected ", ""},
}};
// Ties the table to the enum, so a new fault needs a row in the same position.
static_assert(kPatterns.size() == static_cast<size_t>(ReaderFault::invalid_length) + 1);

}  // namespace

std::string reader_text(ReaderFault fault, std::string_view subject, std::string_view expected) {
  const TextPattern& p = kPatterns[static_cast<size_t>(fault)];
  std::string text;
  // Reserves the exact total.
  text.reserve(p.head.size() + subject.size() + p.middle.size() + expected.size() + p.tail.size());
  // For example, missing_field with "nom" gives "missing field `nom`".
  text.append(p.head).append(subject).append(p.middle).append(expected).append(p.tail);
  return text;
}

std::string short_array_text(size_t position, std::string_view array_length) {
  // For example, position 3 with "struct Bien with 10 elements" gives "invalid length 3, expected
  // struct Bien with 10 elements".
  return reader_text(ReaderFault::invalid_length, std::to_string(position), array_length);
}

std::string long_array_text(size_t count) {
  return reader_text(ReaderFault::invalid_length, std::to_string(count), kExpectedFewerElements);
}

}  // namespace hv
