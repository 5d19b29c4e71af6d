#pragma once

// The range test of the integer fields (u32, i32), shared by the readers of
// JSON values, of the state-file text and of the command arguments.

#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/json.h"
#include "platform/json_lexer.h"

namespace hv {

// How a number fits an integer field.
enum class IntegerFit : std::uint8_t {
  fits,
  out_of_range,    // an integer beyond the field's range: "invalid value"
  not_an_integer,  // a floating-point number or no number: "invalid type"
};

namespace integer_range_detail {

template <typename Int>
IntegerFit fit_unsigned(std::uint64_t u, Int& out) {
  if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
    return IntegerFit::out_of_range;
  }
  out = static_cast<Int>(u);
  return IntegerFit::fits;
}

template <typename Int>
IntegerFit fit_negative(std::int64_t i, Int& out) {
  if constexpr (std::is_unsigned_v<Int>) {
    return IntegerFit::out_of_range;
  } else {
    if (i < static_cast<std::int64_t>(std::numeric_limits<Int>::min())) {
      return IntegerFit::out_of_range;
    }
    out = static_cast<Int>(i);
    return IntegerFit::fits;
  }
}

}  // namespace integer_range_detail

// Puts a number read from a text into an integer field when it fits.
template <typename Int>
IntegerFit fit_integer(const json::Number& n, Int& out) {
  switch (n.kind) {
    case json::NumberKind::uinteger:
      return integer_range_detail::fit_unsigned(n.u, out);
    case json::NumberKind::integer:
      return integer_range_detail::fit_negative(n.i, out);
    case json::NumberKind::floating:
      break;
  }
  return IntegerFit::not_an_integer;
}

// Puts a JSON value into an integer field when it is an integer that fits.
template <typename Int>
IntegerFit fit_integer(const json::Value& v, Int& out) {
  if (v.is_uinteger()) return integer_range_detail::fit_unsigned(v.as_uinteger(), out);
  if (v.is_integer()) return integer_range_detail::fit_negative(v.as_integer(), out);
  return IntegerFit::not_an_integer;
}

}  // namespace hv
