#pragma once

#include <mutex>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/result.h"
#include "records/records.h"
#include "records/state_file.h"
#include "workspace/command_context.h"

namespace hv {

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

// The one shared state of the running program: one lock around the one
// AppState, what is known of its file and the clock its commands read, and the
// failure mark set when a body ends abnormally while it holds the lock.
// Nothing clears the mark for the rest of the run.
struct Held {
  std::mutex mutex;
  AppState state;
  StateFile file;
  Clock clock = system_clock();
  bool poisoned = false;
};

// Runs body(state) holding the lock. A poisoned lock answers kPoisonedLock
// without running the body; an exception escaping the body sets the mark
// and goes on to the caller.
template <typename Body>
auto with_state(Held& held, Body&& body) -> decltype(body(held.state)) {
  std::lock_guard<std::mutex> lock(held.mutex);
  if (held.poisoned) return fail(std::string(kPoisonedLock));
  try {
    return std::forward<Body>(body)(held.state);
  } catch (...) {
    held.poisoned = true;
    throw;
  }
}

// Runs body(state, call) as with_state does, the call's context made under
// the lock: the held file, one reading of the held clock and the answer form.
template <typename Body>
auto with_call(Held& held, AnswerForm form, Body&& body)
    -> decltype(body(held.state, std::declval<const CommandContext&>())) {
  return with_state(held, [&](AppState& state) {
    const CommandContext call{held.file, utc_now(held.clock), form, held.clock};
    return std::forward<Body>(body)(state, call);
  });
}

}  // namespace hv
