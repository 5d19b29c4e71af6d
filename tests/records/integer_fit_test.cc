/*
 * Tests fit_integer, which places a JSON number into a 32-bit integer and reports fits,
 * out_of_range or not_an_integer. Each number is checked twice: once as a json::Number and once as
 * the json::Value built from it. Both outcome and written value must agree between the two.
 * Floating numbers are refused even when whole, and values that are not numbers leave the target
 * as it was.
 */
#include "records/integer_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hv {
namespace {

// Builders for the three kinds; only the member that matches the kind carries the value.
json::Number unsigned_number(std::uint64_t u) { return {json::NumberKind::uinteger, u, 0, 0.0}; }
json::Number negative_number(std::int64_t i) { return {json::NumberKind::integer, 0, i, 0.0}; }
json::Number floating_number(double d) { return {json::NumberKind::floating, 0, 0, d}; }

// Gives the json::Value of the same kind, which is the second road fit_text compares.
json::Value value_of(const json::Number& n) {
  switch (n.kind) {
    case json::NumberKind::uinteger:
      return json::Value(n.u);
    case json::NumberKind::integer:
      return json::Value(n.i);
    case json::NumberKind::floating:
      break;
  }
  return json::Value(n.d);
}

// The fit as a text ("fits 7", "out of range", "not an integer"), the same
// from a number read in a text and from a JSON value.
template <typename Int>
std::string fit_text(const json::Number& n) {
  // Both targets start at 0, so the values can be compared even when no fit was written.
  Int from_number = 0;
  Int from_value = 0;
  const IntegerFit a = fit_integer(n, from_number);
  const IntegerFit b = fit_integer(value_of(n), from_value);
  // Any difference in outcome or written value fails the row with this text.
  if (a != b || from_number != from_value) return "the two roads disagree";
  switch (a) {
    case IntegerFit::fits:
      return "fits " + std::to_string(from_number);
    case IntegerFit::out_of_range:
      return "out of range";
    case IntegerFit::not_an_integer:
      break;
  }
  return "not an integer";
}

// Each range is checked at its edge and one past it, for u32 and i32 side by side. Negative
// numbers never fit u32, and -0.0 is floating, so it is not an integer.
TEST(integer_fit_test, keeps_each_range_with_its_boundary_pair) {
  struct Case {
    const char* name;
    json::Number n;
    std::string u32;
    std::string i32;
  };
  const Case cases[] = {
      {"zero", unsigned_number(0), "fits 0", "fits 0"},
      {"largest i32", unsigned_number(2147483647), "fits 2147483647", "fits 2147483647"},
      {"one past i32", unsigned_number(2147483648), "fits 2147483648", "out of range"},
      {"largest u32", unsigned_number(4294967295), "fits 4294967295", "out of range"},
      {"one past u32", unsigned_number(4294967296), "out of range", "out of range"},
      {"minus one", negative_number(-1), "out of range", "fits -1"},
      {"smallest i32", negative_number(-2147483648LL), "out of range", "fits -2147483648"},
      {"one below i32", negative_number(-2147483649LL), "out of range", "out of range"},
      {"whole floating point", floating_number(12.0), "not an integer", "not an integer"},
      {"negative zero", floating_number(-0.0), "not an integer", "not an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_text<std::uint32_t>(c.n), c.u32);
    EXPECT_EQ(fit_text<std::int32_t>(c.n), c.i32);
  }
}

TEST(integer_fit_test, takes_no_other_value_for_an_integer) {
  // The starting 7 must survive, showing a refused value is never written.
  std::uint32_t out = 7;
  for (const json::Value& v : {json::Value(), json::Value(true), json::Value("12")}) {
    EXPECT_EQ(fit_integer(v, out), IntegerFit::not_an_integer);
  }
  EXPECT_EQ(out, 7u);
}

}  // namespace
}  // namespace hv
