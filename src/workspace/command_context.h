#pragma once

#include "platform/clock.h"
#include "records/state_file.h"

namespace hv {

// What a command body gets beside the state, made under the lock as the call
// starts.
struct CommandContext {
  StateFile& file;  // what is known of state.json; the save may change it
  UtcTime now;      // the one reading of the clock that the whole call uses
};

}  // namespace hv
