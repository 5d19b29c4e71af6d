#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"
#include "workspace/held.h"

namespace hv {

// The backup object of a state: the landlord and the four lists in their
// value forms, with the export's marks; never the link settings or the chat.
json::Value backup_value(const AppState& state, std::string exported_at);

// Writes the pretty backup of the state to "backups/halvemont-desktop-
// YYYYMMDD-HHMM.json" in the data folder (replacing a backup of the same UTC
// minute) and returns its path, first removing the temporary files
// ("halvemont-desktop-YYYYMMDD-HHMM.json.tmp") of exports cut short. Reads the
// clock twice: for the name, then for the backup's "exported_at". Fails with
// "backups: " or "backup: " and the system's text; the state is not changed.
Result<std::string> export_backup(const AppState& state, const Clock& clock);

// Replaces the portfolio with a backup text and answers the new workspace.
// The text and its properties are checked before the lock is taken ("JSON
// backup: ", "biens: ", "Backup sans biens"); then, under the lock, the
// properties are replaced, each other list and the landlord only when
// readable, and the state is saved (the save's text on failure, the change
// staying in memory). The link settings and the chat are never touched. The
// workspace comes in the given form.
Result<json::Value> import_backup(Held& held, const std::string& raw, AnswerForm form);

}  // namespace hv
