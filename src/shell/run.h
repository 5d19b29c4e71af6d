#pragma once

namespace hv {

// The exit status of a start-up that could not open the window.
inline constexpr int kStartFailureStatus = 101;

// Loads the state, opens the window on the embedded page and serves its
// calls until the window is closed; returns 0 then. When no display can be
// opened or the window cannot be built, writes "Halvemont Desktop: " and the
// reason to standard error and returns 101, having written nothing.
int run();

}  // namespace hv
