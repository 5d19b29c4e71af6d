#pragma once

// The failure texts of the record readers, in one table keyed by the fault
// (the JSON reader keeps its syntax texts the same way), and the
// expected-kind texts of the field kinds: shared by the value readers, the
// state-file reader and the command arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace hv {

// The faults a record reader reports besides the JSON syntax.
enum class ReaderFault : std::uint8_t {
  invalid_type,     // "invalid type: <found>, expected <kind>"
  invalid_value,    // "invalid value: <found>, expected <kind>"
  missing_field,    // "missing field `<key>`"
  duplicate_field,  // "duplicate field `<key>`"
  invalid_length,   // "invalid length <count>, expected <array length>"
};

// Returns the text of a fault: `subject` is the found value's description,
// the key or the count; `expected` completes the faults that name one.
std::string reader_text(ReaderFault fault, std::string_view subject,
                        std::string_view expected = {});

// The expected-kind texts of the field kinds and of a list.
inline constexpr std::string_view kExpectedText = "a string";
inline constexpr std::string_view kExpectedNumber = "f64";
inline constexpr std::string_view kExpectedBoolean = "a boolean";
inline constexpr std::string_view kExpectedList = "a sequence";
// What completes the failure of a positional form longer than its record.
inline constexpr std::string_view kExpectedFewerElements = "fewer elements in array";

// The expected-kind text of an integer field: "u32" or "i32".
template <typename Int>
constexpr std::string_view expected_integer() {
  static_assert(std::is_same_v<Int, std::uint32_t> || std::is_same_v<Int, std::int32_t>);
  return std::is_unsigned_v<Int> ? "u32" : "i32";
}

// The texts of a positional form that ends before a required field at
// `position`, and of one that holds `count` elements, more than its record.
std::string short_array_text(size_t position, std::string_view array_length);
std::string long_array_text(size_t count);

}  // namespace hv
