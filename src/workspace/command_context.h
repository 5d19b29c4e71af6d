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
  UtcTime now;                // the one reading of the clock that the whole call uses
  AnswerForm workspace_form;  // how the answer carries the workspace
};

}  // namespace hv
