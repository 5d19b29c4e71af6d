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
#include "support/answer_text.h"
#include "support/fixed_clock.h"
#include "support/quiet_desktop.h"

namespace hv::test {

// 2024-03-05 10:07:30 UTC.
inline constexpr std::time_t kFixedNow = 1709633250;

// A small portfolio with one of every record, no token and link settings
// that the site commands would change.
AppState sample_portfolio();

// The paths of every regular file under root, sorted.
std::vector<std::string> files_under(const std::string& root);

}  // namespace hv::test
