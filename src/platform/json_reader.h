#pragma once

#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

namespace hv::json {

// Reads one JSON value from text (RFC 8259, strict): only space, tab, line
// feed and carriage return around it; a repeated key keeps its last value;
// nesting deeper than 128 fails. Fails with the reader's message followed by
// " at line L column C" ("trailing characters at line 1 column 5").
Result<Value> parse(std::string_view text);

}  // namespace hv::json
