#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/result.h"
#include "records/records.h"

namespace hv {

// The per-user data folder: $APPDATA/Halvemont/Desktop, else
// $HOME/.halvemont-desktop, else ./.halvemont-desktop. Creates nothing.
std::string data_dir();

// The state used when "state.json" cannot be loaded.
AppState default_app_state();

// What the program knows of its "state.json" between saves: the file that
// existed but failed to load, which the first save keeps under another name
// instead of replacing the user's only copy of what it held.
struct StateFile {
  std::optional<std::string> keep_aside;
};

// What a load found: the state, and the file to keep aside when it failed.
struct LoadedState {
  AppState state;
  StateFile file;
};

// Reads "state.json" from the data folder; any failure gives the default
// state, silently, and a file that exists but failed is named to keep aside.
// The token comes back in plain text.
LoadedState load_state_file();

// The state alone of load_state_file().
AppState load_state();

// Writes the whole state to "state.json" through "state.json.tmp" (flushed to
// the disk before the rename), the token in protected form, in a private data
// folder. When file names a "state.json" to keep aside, the save first keeps
// it as "state.json.unreadable-<UTC time>", the time being now, and clears the
// name. Fails with "Dossier local: ", "Écriture: " or "Rename: " followed by
// the system's error text; "state.json" is then untouched. Never changes the
// state.
Status save_state(const AppState& state, StateFile& file, const UtcTime& now);

// Saves with no file to keep aside.
Status save_state(const AppState& state);

}  // namespace hv
