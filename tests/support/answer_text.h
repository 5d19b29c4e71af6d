#pragma once

#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

namespace hv::test {

// Parses the JSON text of a test's arguments; fails the test when it does not
// read.
json::Value json_of(std::string_view text);

// One answer as a line: "ok " and the compact value, or "err " and the text.
std::string answer_line(const Result<json::Value>& answer);

}  // namespace hv::test
