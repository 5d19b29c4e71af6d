/*
 * Tests parse from the outside. Accepted texts are written back with write_compact so that each
 * number's kind shows, random decimals are compared with std::from_chars, and refused texts must
 * give an exact message ending in a line and column. Integers read as unsigned when not negative
 * and as signed when negative. Past either range, or with a point or exponent, they read as
 * doubles. Nesting is accepted to 128 levels and refused at 129.
 */
#include "platform/json_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json_writer.h"

namespace hv::json {
namespace {

// depth copies of open, then core, then depth copies of close.
std::string nested(int depth, std::string_view open, std::string_view close,
                   std::string_view core = "") {
  // For example, nested(2, "[", "]", "0") gives "[[0]]".
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += core;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

struct Accepted {
  const char* name;
  std::string text;
  // The compact form of the value read: kinds show (1 is an integer, 1.0 a double).
  std::string compact;
};

TEST(json_reader_test, reads_values_with_their_kinds) {
  // Negative zero has no integer form, so "-0" reads as the double -0.0. 18446744073709551616 is
  // one past the u64 maximum, so it becomes a double written in exponent form. Each copy of
  // "[{\"k\":" opens an array and an object, so 64 copies make exactly the 128 allowed levels.
  const Accepted cases[] = {
      {"zero", "0", "0"},
      {"negative zero is a double", "-0", "-0.0"},
      {"negative zero fraction", "-0.0", "-0.0"},
      {"largest u64", "18446744073709551615", "18446744073709551615"},
      {"past u64 is a double", "18446744073709551616", "1.8446744073709552e+19"},
      {"smallest i64", "-9223372036854775808", "-9223372036854775808"},
      {"past i64 is a double", "-9223372036854775809", "-9.223372036854776e+18"},
      {"fraction", "1.5", "1.5"},
      {"exponent makes a double", "1e2", "100.0"},
      {"upper-case exponent with sign", "2E+3", "2000.0"},
      {"underflow is zero", "1e-400", "0.0"},
      {"negative underflow keeps the sign", "-1e-400", "-0.0"},
      {"long mantissa rounds correctly", "0.1000000000000000055511151231257827", "0.1"},
      {"literals", "[true,false,null]", "[true,false,null]"},
      {"white space around", " \t\r\n{} \n", "{}"},
      {"repeated key keeps the last", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"keys come out in byte order", R"({"b":1,"_":2,"B":3})", R"({"B":3,"_":2,"b":1})"},
      {"escapes", R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
      {"unicode escape", R"("\u00e9\u20AC")", "\"\xC3\xA9\xE2\x82\xAC\""},
      {"surrogate pair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {"escaped nul", R"("a\u0000b")", R"("a\u0000b")"},
      {"raw UTF-8", "\"\xC3\xA9\xF0\x9F\x98\x80\"", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
      {"128 nested arrays", nested(128, "[", "]"), nested(128, "[", "]")},
      {"128 nested objects and arrays", nested(64, "[{\"k\":", "}]", "0"),
       nested(64, "[{\"k\":", "}]", "0")},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Value> v = parse(c.text);
    // An unreadable text stops the test before *v is used, and the reader's message is shown.
    ASSERT_TRUE(v.has_value()) << v.error();
    EXPECT_EQ(write_compact(*v), c.compact);
  }
}

// A non-negative 5 is unsigned and -5 is signed, while both 5.0 and -0 are doubles.
TEST(json_reader_test, keeps_integer_kinds) {
  Result<Value> v = parse("[5,-5,5.0,-0]");
  ASSERT_TRUE(v.has_value());
  const Array& a = v->as_array();
  EXPECT_TRUE(a[0].is_uinteger());
  EXPECT_TRUE(a[1].is_integer());
  EXPECT_TRUE(a[2].is_floating());
  EXPECT_TRUE(a[3].is_floating());
}

TEST(json_reader_test, reads_every_decimal_as_the_nearest_double) {
  // Short decimals, long ones and exponents, checked against the standard
  // library's correctly rounded conversion.
  std::uint64_t state = 12345;
  // Each call takes one 64-bit linear congruential step. The fixed seed makes every run draw the
  // same texts, and the shift keeps the top 53 bits.
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  for (int i = 0; i < 20000; ++i) {
    // The modulus keeps the integer below 10^17, so it has at most 17 digits.
    std::string text = std::to_string(next() % 100000000000000000ULL);
    // point falls in 1..size, so no text starts with a point. When it equals size, no point is
    // inserted and the text stays an integer.
    size_t point = 1 + next() % (text.size());
    if (point < text.size()) text.insert(point, ".");
    // Every third text is negative and every seventh gets an exponent from -20 to 19.
    if (i % 3 == 0) text = "-" + text;
    if (i % 7 == 0) text += "e" + std::to_string(static_cast<int>(next() % 40) - 20);
    SCOPED_TRACE(text);
    Result<Value> v = parse(text);
    ASSERT_TRUE(v.has_value()) << v.error();
    double expected = 0.0;
    // from_chars accepts the leading minus and rounds to nearest, which gives the reference
    // double. as_double must match it exactly, not within a tolerance.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(v->as_double(), expected);
  }
}

struct Refused {
  const char* name;
  std::string text;
  const char* error;
};

// Columns count bytes from 1 on the current line. An early end of text reports the column of the
// last byte read, or 0 on an empty line. A line feed starts a new line, but a carriage return only
// takes a column, as "[1,\r2 3]" shows with the 3 at column 7. For 129 nested objects, each level
// opens with five bytes, so the 129th opening brace is at 128 × 5 + 1 = 641.
TEST(json_reader_test, refuses_with_message_and_position) {
  const Refused cases[] = {
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
      {"white space only", "  \n ", "EOF while parsing a value at line 2 column 1"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"trailing characters", "{} x", "trailing characters at line 1 column 4"},
      {"two values", "1 2", "trailing characters at line 1 column 3"},
      {"array trailing comma", "[1,]", "trailing comma at line 1 column 4"},
      {"object trailing comma", R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"open array", "[1", "EOF while parsing a list at line 1 column 2"},
      {"open array after comma", "[1,", "EOF while parsing a value at line 1 column 3"},
      {"open object", "{", "EOF while parsing an object at line 1 column 1"},
      {"open object after key", R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {"missing colon", R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"missing comma in array", "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"missing comma in object", R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"key not a string", "{1:2}", "key must be a string at line 1 column 2"},
      {"bad literal", "[tru]", "expected ident at line 1 column 5"},
      {"literal cut by the end", "nul", "EOF while parsing a value at line 1 column 3"},
      {"leading zero", "01", "invalid number at line 1 column 2"},
      {"plus sign", "+1", "expected value at line 1 column 1"},
      {"leading point", ".5", "expected value at line 1 column 1"},
      {"plus sign in an array", "[+1]", "expected value at line 1 column 2"},
      {"leading point as a member", R"({"biens":.5})", "expected value at line 1 column 10"},
      {"minus at the end", "-", "invalid number at line 1 column 1"},
      {"point without digits", "1.", "invalid number at line 1 column 2"},
      {"exponent without digits", "1e", "invalid number at line 1 column 2"},
      {"minus alone", "[-]", "invalid number at line 1 column 3"},
      {"too large for a double", "1e400", "number out of range at line 1 column 5"},
      {"too large inside an array", "[-1e400]", "number out of range at line 1 column 7"},
      {"open string", "\"abc", "EOF while parsing a string at line 1 column 4"},
      {"control character", "\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"bad escape", R"("\x")", "invalid escape at line 1 column 3"},
      {"bad hex digit", R"("\u12G4")", "invalid escape at line 1 column 6"},
      {"lone low surrogate", R"("\udc00")",
       "lone leading surrogate in hex escape at line 1 column 7"},
      {"high surrogate alone", R"("\ud800")", "unexpected end of hex escape at line 1 column 8"},
      {"high surrogate then text", R"("\ud800x")",
       "unexpected end of hex escape at line 1 column 8"},
      {"high surrogate then a non-low escape", R"("\ud800\u0041")",
       "lone leading surrogate in hex escape at line 1 column 13"},
      {"invalid UTF-8 lead byte", "\"a\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"overlong UTF-8", "\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 3"},
      {"cut UTF-8 sequence", "\"\xC3\"", "invalid unicode code point at line 1 column 3"},
      {"non-ASCII outside a string", "[\xC3\xA9]", "expected value at line 1 column 2"},
      {"129 nested arrays", nested(129, "[", "]"), "recursion limit exceeded at line 1 column 129"},
      {"129 nested objects", nested(129, "{\"k\":", "}"),
       "recursion limit exceeded at line 1 column 641"},
      {"position on a later line", "{\n  \"a\": 1,\n  \"b\" 2\n}",
       "expected `:` at line 3 column 7"},
      {"end after a line feed", "[1,\n", "EOF while parsing a value at line 2 column 0"},
      {"carriage return is not a line", "[1,\r2 3]", "expected `,` or `]` at line 1 column 7"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Value> v = parse(c.text);
    // A text that is wrongly accepted ends the whole test here, since ASSERT returns from the test
    // body.
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error(), c.error);
  }
}

}  // namespace
}  // namespace hv::json
