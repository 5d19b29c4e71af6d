#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"
#include "support/fixed_clock.h"
#include "support/quiet_desktop.h"

namespace hv::test {

// 2024-03-05 10:07:30 UTC.
inline constexpr std::time_t kFixedNow = 1709633250;

// Parses the JSON text of a test's arguments; fails the test when it does not
// read.
json::Value json_of(std::string_view text);

// One answer as a line: "ok " and the compact value, or "err " and the text.
std::string answer_line(const Result<json::Value>& answer);

// A small portfolio with one of every record, no token and link settings
// that the site commands would change.
AppState sample_portfolio();

// The paths of every regular file under root, sorted.
std::vector<std::string> files_under(const std::string& root);

}  // namespace hv::test
