#pragma once

#include <string_view>

#include "platform/result.h"
#include "records/records.h"

namespace hv {

// Reads the whole text of "state.json" in one pass, straight into the
// records. Fails with the reader's text and its position ("missing field
// `sync` at line 1 column 2"); nothing partial is returned.
Result<AppState> parse_app_state(std::string_view text);

}  // namespace hv
