#pragma once

#include "platform/clock.h"
#include "records/state_file.h"

namespace hv {

// The form in which a command answers its workspace.
enum class AnswerForm {
  tree,          // the value tree, for a caller that reads its members
  compact_text,  // its compact text (json::CompactText), for a shell that only writes it out
};

// What a command body gets beside the state, made under the lock as the call
// starts.
struct CommandContext {
  StateFile& file;            // what is known of state.json; the save may change it
  UtcTime now;                // the reading of the clock that the call uses
  AnswerForm workspace_form;  // how the answer carries the workspace
  const Clock& clock;         // for a body that must read the time again
};

// The context once a body has waited for the site (up to its time-out): what
// it records from then on is dated when the reply came, not when it asked.
inline CommandContext after_waiting(const CommandContext& call) {
  return CommandContext{call.file, utc_now(call.clock), call.workspace_form, call.clock};
}

}  // namespace hv
