#pragma once

#include <string_view>

#include "records/record_fields.h"

namespace hv {

// Match a key (escapes already decoded) against a record's keys: the field's
// position for an exact byte match, kIgnoredKey for any other key.
inline int app_state_field_id(std::string_view key) { return field_position<AppState>(key); }
inline int sync_state_field_id(std::string_view key) { return field_position<SyncState>(key); }
inline int bailleur_field_id(std::string_view key) { return field_position<Bailleur>(key); }
inline int bien_field_id(std::string_view key) { return field_position<Bien>(key); }
inline int locataire_field_id(std::string_view key) { return field_position<Locataire>(key); }
inline int paiement_field_id(std::string_view key) { return field_position<Paiement>(key); }
inline int charge_field_id(std::string_view key) { return field_position<Charge>(key); }
inline int chat_turn_field_id(std::string_view key) { return field_position<ChatTurn>(key); }

// The expected-kind texts that complete a failure for a value that is
// neither an object nor an array ("struct Bien").
inline std::string_view app_state_expecting() { return expecting_text<AppState>(); }
inline std::string_view sync_state_expecting() { return expecting_text<SyncState>(); }
inline std::string_view bailleur_expecting() { return expecting_text<Bailleur>(); }
inline std::string_view bien_expecting() { return expecting_text<Bien>(); }
inline std::string_view locataire_expecting() { return expecting_text<Locataire>(); }
inline std::string_view paiement_expecting() { return expecting_text<Paiement>(); }
inline std::string_view charge_expecting() { return expecting_text<Charge>(); }
inline std::string_view chat_turn_expecting() { return expecting_text<ChatTurn>(); }

}  // namespace hv
