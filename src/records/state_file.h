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

// Writes the whole state to "state.json" through "state.json.tmp", the token
// in protected form. Fails with "Dossier local: ", "Écriture: " or "Rename: "
// followed by the system's error text; "state.json" is then untouched.
Status save_state(const AppState& state);

}  // namespace hv
