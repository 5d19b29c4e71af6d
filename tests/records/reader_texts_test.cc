/*
 * Checks the failure texts the readers build. reader_text joins a fault kind with its subject and,
 * for type and value faults, an expected text. short_array_text and long_array_text give the two
 * length messages. The second test fixes the expected-kind names, which appear in every failure
 * that carries them.
 */
#include "records/reader_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace hv {
namespace {

// Missing and duplicate fields put the field name in backticks and take no expected text; the long
// array needs only its length.
TEST(reader_texts_test, builds_each_fault_text_from_its_parts) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"invalid type", reader_text(ReaderFault::invalid_type, "null", kExpectedText),
       "invalid type: null, expected a string"},
      {"invalid value",
       reader_text(ReaderFault::invalid_value, "integer `-1`", expected_integer<std::uint32_t>()),
       "invalid value: integer `-1`, expected u32"},
      {"missing field", reader_text(ReaderFault::missing_field, "nom"), "missing field `nom`"},
      {"duplicate field", reader_text(ReaderFault::duplicate_field, "sync"),
       "duplicate field `sync`"},
      {"short array", short_array_text(1, "struct Bien with 10 elements"),
       "invalid length 1, expected struct Bien with 10 elements"},
      {"long array", long_array_text(6), "invalid length 6, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
}

// Integer kinds are named by width and sign, built by expected_integer from the target type.
TEST(reader_texts_test, names_the_field_kinds) {
  EXPECT_EQ(kExpectedText, "a string");
  EXPECT_EQ(kExpectedNumber, "f64");
  EXPECT_EQ(kExpectedBoolean, "a boolean");
  EXPECT_EQ(kExpectedList, "a sequence");
  EXPECT_EQ(expected_integer<std::uint32_t>(), "u32");
  EXPECT_EQ(expected_integer<std::int32_t>(), "i32");
}

}  // namespace
}  // namespace hv
