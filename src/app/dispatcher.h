#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"
#include "workspace/held.h"

namespace hv {

// Loads the state as start-up does and puts it in a new Held.
std::unique_ptr<Held> start_up();

// Runs one call of the page: nullopt when name is none of the 21 commands;
// otherwise the result (a text result as a JSON string, a workspace in the
// given form) or the rejection text. Arguments are read before the lock is
// taken.
std::optional<Result<json::Value>> invoke_handler(Held& held, std::string_view name,
                                                  const json::Value& args,
                                                  AnswerForm form = AnswerForm::tree);

// One call as a shell receives it from the page.
struct CallMessage {
  std::string cmd;
  json::Value args;  // an object; {} when the message left it out
};

// Reads a call message {"cmd": NAME, "args": OBJECT}; fails with "invalid
// call: ..." for a text that is not such an object.
Result<CallMessage> read_call_message(std::string_view message_json);

// The reply a shell hands back to the page: {"ok": RESULT} or {"err": TEXT}.
json::Value reply_envelope(Result<json::Value> answer);

// The compact text of reply_envelope(answer). An answer that is already
// compact text (a workspace) becomes the reply in its own buffer: the
// envelope's few bytes go around it, its megabytes are not copied.
std::string reply_envelope_text(Result<json::Value> answer);

// What the shell answers to any call: invoke_handler's answer, or
// "Command NAME not found" for an unknown name. Never throws.
Result<json::Value> answer_call(Held& held, std::string_view name, const json::Value& args);

// answer_call for a shell that writes the answer compact into its reply: a
// workspace in the answer comes as its compact text (json::CompactText), the
// same bytes once written. Only this call's answer takes that form.
Result<json::Value> answer_call_for_reply(Held& held, std::string_view name,
                                          const json::Value& args);

}  // namespace hv
