#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"
#include "workspace/held.h"

namespace hv {

// Loads the state as start-up does and puts it in a new Held.
std::unique_ptr<Held> start_up();

// Runs one call of the page: nullopt when name is none of the 21 commands;
// otherwise the result (a text result as a JSON string) or the rejection
// text. Arguments are read before the lock is taken.
std::optional<Result<json::Value>> invoke_handler(Held& held, std::string_view name,
                                                  const json::Value& args);

// What the shell answers to any call: invoke_handler's answer, or
// "Command NAME not found" for an unknown name. Never throws.
Result<json::Value> answer_call(Held& held, std::string_view name, const json::Value& args);

}  // namespace hv
