#pragma once

#include <string_view>

namespace hv {

// The phrase printed for a status code that has no standard name.
inline constexpr std::string_view kUnknownReasonPhrase = "Unknown Status";

// Returns the standard reason phrase of an HTTP status code ("Not Found" for
// 404), whatever the server sent; kUnknownReasonPhrase for a code without one.
std::string_view http_reason_phrase(long status);

}  // namespace hv
