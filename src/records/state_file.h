#pragma once

#include <string>

#include "platform/result.h"
#include "records/records.h"

namespace hv {

// The per-user data folder: $APPDATA/Halvemont/Desktop, else
// $HOME/.halvemont-desktop, else ./.halvemont-desktop. Creates nothing.
std::string data_dir();

// The state used when "state.json" cannot be loaded.
AppState default_app_state();

// Reads "state.json" from the data folder; any failure gives the default
// state, silently. The token comes back in plain text.
AppState load_state();

// Writes the whole state to "state.json" through "state.json.tmp" (flushed to
// the disk before the rename), the token in protected form, in a private data
// folder. The first save after a load that failed first keeps the old file as
// "state.json.unreadable-<UTC time>". Fails with "Dossier local: ",
// "Écriture: " or "Rename: " followed by the system's error text;
// "state.json" is then untouched. Never changes the state.
Status save_state(const AppState& state);

// Forgets that a "state.json" failed to load, so that no save sets it aside;
// for tests, which load and save many times in one process.
void forget_unreadable_state_for_tests();

}  // namespace hv
