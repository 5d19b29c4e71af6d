/*
 * Tests the JSON writer's pieces. append_double, append_integer, append_uinteger and append_string
 * append to a caller's string. write_compact and write_pretty render a Value, and PrettyWriter
 * streams the same pretty layout from begin, key, value and end calls. Doubles use the shortest
 * digits that read back, plain notation from 1e-5 up to below 1e16 with ".0" on whole numbers,
 * exponent notation elsewhere, and null for NaN and the infinities.
 */
#include "platform/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace hv::json {
namespace {

// Appends to an empty string, so the result is exactly the written text.
std::string double_text(double d) {
  std::string out;
  append_double(out, d);
  return out;
}

std::string string_text(std::string_view s) {
  std::string out;
  append_string(out, s);
  return out;
}

TEST(json_writer_test, writes_doubles_by_the_number_rules) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  // Boundaries: 0.00001 stays plain, but 0.0000099999 and 0.000001 switch to exponent form. 1e15
  // is plain with ".0", while 1e16 becomes 1e+16. A positive exponent carries "+", there are no
  // leading zeros, and an exponent-form mantissa drops ".0", as 1e+100 shows.
  const Case cases[] = {
      {"zero", 0.0, "0.0"},
      {"negative zero", -0.0, "-0.0"},
      {"whole number", 1200.0, "1200.0"},
      {"small whole number", 80.0, "80.0"},
      {"fraction below one", 0.1, "0.1"},
      {"half", 0.5, "0.5"},
      {"fraction with digits on both sides", 98765.4321, "98765.4321"},
      {"amount with cents", 1234.5, "1234.5"},
      {"leading zeros after the point", 0.012, "0.012"},
      {"negative amount", -712.37, "-712.37"},
      {"shortest digits of a sum", 0.1 + 0.2, "0.30000000000000004"},
      {"smallest plain magnitude", 0.00001, "0.00001"},
      {"just below the smallest plain magnitude", 0.0000099999, "9.9999e-6"},
      {"plain with five zeros", 0.000025, "0.000025"},
      {"one millionth", 0.000001, "1e-6"},
      {"small with fraction digits", 1.5e-7, "1.5e-7"},
      {"largest plain magnitude", 9999999999999998.0, "9999999999999998.0"},
      {"ten to the fifteen", 1e15, "1000000000000000.0"},
      {"ten to the sixteen", 1e16, "1e+16"},
      {"negative ten to the sixteen", -1e16, "-1e+16"},
      {"large with fraction digits", 1.2345e20, "1.2345e+20"},
      {"large with many digits", 123456789012345680.0, "1.2345678901234568e+17"},
      {"three-digit exponent", 1e100, "1e+100"},
      {"smallest subnormal", 5e-324, "5e-324"},
      {"largest double", 1.7976931348623157e308, "1.7976931348623157e+308"},
      {"not a number", std::nan(""), "null"},
      {"infinity", std::numeric_limits<double>::infinity(), "null"},
      {"negative infinity", -std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = double_text(c.value);
    EXPECT_EQ(text, c.text);
    // The non-finite cases write null, which has no double to read back.
    if (!std::isfinite(c.value)) continue;
    // The text reads back to the very same double, sign of zero included.
    const double back = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(back, c.value);
    // -0.0 == 0.0 is true, so the sign needs its own check.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
  }
}

TEST(json_writer_test, writes_integers_without_point_or_exponent) {
  std::string out;
  // The extremes of both integer types give the longest texts either writer can produce.
  append_integer(out, std::numeric_limits<std::int64_t>::min());
  out.push_back(' ');
  append_integer(out, -1);
  out.push_back(' ');
  append_uinteger(out, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 -1 18446744073709551615");
}

TEST(json_writer_test, escapes_texts) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"empty", "", R"("")"},
      {"quotation mark and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"two-character escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"nul", std::string("\0", 1), R"("\u0000")"},
      {"U+0001 with lower-case digits", "\x01", R"("\u0001")"},
      {"U+001F with lower-case digits", "\x1f", R"("\u001f")"},
      {"solidus and U+007F raw", "a/b\x7f", "\"a/b\x7f\""},
      {"accents and euro sign raw", "é €", "\"é €\""},
      {"escape between raw runs", "ligne 1\nligne 2", R"("ligne 1\nligne 2")"},
      {"escapes past the first eight bytes", "abcdefghij\"klmnopqrstuvw\\x",
       R"("abcdefghij\"klmnopqrstuvw\\x")"},
      {"non-ASCII bytes before a control character", "éééééééé\x02€", "\"éééééééé\\u0002€\""},
      {"long plain text", std::string(100, 'a'), "\"" + std::string(100, 'a') + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(string_text(c.text), c.written);
  }
}

// The keys are given as b, a, _ and come out as _, a, b, because '_' is 0x5F, below 'a' at 0x61.
Value nested() {
  return Object{{"b", Object{{"c", Array{}}, {"d", Object{}}}},
                {"a", Array{1, -2, 2.5, Object{{"k", "v"}}, Array{true, nullptr}}},
                {"_", "x\ny"}};
}

TEST(json_writer_test, writes_compact_text_with_keys_in_byte_order) {
  EXPECT_EQ(write_compact(nested()),
            R"({"_":"x\ny","a":[1,-2,2.5,{"k":"v"},[true,null]],"b":{"c":[],"d":{}}})");
}

// Each element goes on its own line, two spaces deeper than its container. Keys are followed by ":
// ", and empty containers stay on one line.
TEST(json_writer_test, writes_pretty_text_with_two_space_indent) {
  EXPECT_EQ(write_pretty(nested()), R"({
  "_": "x\ny",
  "a": [
    1,
    -2,
    2.5,
    {
      "k": "v"
    },
    [
      true,
      null
    ]
  ],
  "b": {
    "c": [],
    "d": {}
  }
})");
}

// A lone scalar or empty container is written the same in both forms, with no trailing newline.
// Only a non-empty container differs.
TEST(json_writer_test, writes_empty_containers_and_scalars_alone) {
  struct Case {
    const char* name;
    Value value;
    const char* compact;
    const char* pretty;
  };
  const Case cases[] = {
      {"empty array", Array{}, "[]", "[]"},
      {"empty object", Object{}, "{}", "{}"},
      {"array of one empty array", Array{Array{}}, "[[]]", "[\n  []\n]"},
      {"null", Value(), "null", "null"},
      {"false", false, "false", "false"},
      {"whole double", 3.0, "3.0", "3.0"},
      {"string", "é", "\"é\"", "\"é\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_compact(c.value), c.compact);
    EXPECT_EQ(write_pretty(c.value), c.pretty);
  }
}

TEST(json_writer_test, streams_members_through_the_pretty_writer) {
  // The writer appends after the existing text rather than clearing it.
  std::string out = "prefix ";
  PrettyWriter w(out);
  // Each begin is paired with its end, and a key comes before each object member. The result must
  // match the layout write_pretty gives.
  w.begin_object();
  w.key("liste");
  w.begin_array();
  w.uinteger(4294967295u);
  w.integer(-1);
  w.number(0.0);
  w.end_array();
  // The key is escaped like any string, while é stays raw.
  w.key("cl\u00e9 \"x\"");
  w.string("v");
  w.key("vide");
  w.begin_array();
  w.end_array();
  w.end_object();
  EXPECT_EQ(out,
            "prefix {\n  \"liste\": [\n    4294967295,\n    -1,\n    0.0\n  ],\n"
            "  \"cl\u00e9 \\\"x\\\"\": \"v\",\n  \"vide\": []\n}");
}

}  // namespace
}  // namespace hv::json
