#pragma once

#include <vector>

#include "platform/json_writer.h"
#include "records/records.h"

namespace hv {

// The state-file form of each record: a pretty JSON object with every field,
// in declared order, appended at the writer's current depth. They never fail.
void sync_state_to_file_json(json::PrettyWriter& w, const SyncState& s);
void bailleur_to_file_json(json::PrettyWriter& w, const Bailleur& b);
void bien_to_file_json(json::PrettyWriter& w, const Bien& b);
void locataire_to_file_json(json::PrettyWriter& w, const Locataire& l);
void paiement_to_file_json(json::PrettyWriter& w, const Paiement& p);
void charge_to_file_json(json::PrettyWriter& w, const Charge& c);
void chat_turn_to_file_json(json::PrettyWriter& w, const ChatTurn& t);

// The lists, as pretty arrays of the records above ("[]" when empty).
void biens_to_file_json(json::PrettyWriter& w, const std::vector<Bien>& v);
void locataires_to_file_json(json::PrettyWriter& w, const std::vector<Locataire>& v);
void paiements_to_file_json(json::PrettyWriter& w, const std::vector<Paiement>& v);
void charges_to_file_json(json::PrettyWriter& w, const std::vector<Charge>& v);
void chat_turns_to_file_json(json::PrettyWriter& w, const std::vector<ChatTurn>& v);

// The whole state-file text of a state, exactly as written to "state.json"
// (the token member as it stands in `state.sync.token`: the caller puts the
// protected form there first).
std::string app_state_to_file_text(const AppState& state);

// The same text with `sync` written in place of the state's own link
// settings, so that a save can put the token's protected form there without
// copying the whole state.
std::string app_state_to_file_text(const AppState& state, const SyncState& sync);

}  // namespace hv
