#pragma once

#include <string_view>

#include "records/record_fields.h"

namespace hv {

// Match a key (escapes already decoded) against a record's keys: the field's
// position for an exact byte match, kIgnoredKey for any other key.
constexpr int app_state_field_id(std::string_view key) { return field_position<AppState>(key); }
constexpr int sync_state_field_id(std::string_view key) { return field_position<SyncState>(key); }
constexpr int bailleur_field_id(std::string_view key) { return field_position<Bailleur>(key); }
constexpr int bien_field_id(std::string_view key) { return field_position<Bien>(key); }
constexpr int locataire_field_id(std::string_view key) { return field_position<Locataire>(key); }
constexpr int paiement_field_id(std::string_view key) { return field_position<Paiement>(key); }
constexpr int charge_field_id(std::string_view key) { return field_position<Charge>(key); }
constexpr int chat_turn_field_id(std::string_view key) { return field_position<ChatTurn>(key); }

// The expected-kind texts that complete a failure for a value that is
// neither an object nor an array ("struct Bien").
constexpr std::string_view app_state_expecting() { return expecting_text<AppState>(); }
constexpr std::string_view sync_state_expecting() { return expecting_text<SyncState>(); }
constexpr std::string_view bailleur_expecting() { return expecting_text<Bailleur>(); }
constexpr std::string_view bien_expecting() { return expecting_text<Bien>(); }
constexpr std::string_view locataire_expecting() { return expecting_text<Locataire>(); }
constexpr std::string_view paiement_expecting() { return expecting_text<Paiement>(); }
constexpr std::string_view charge_expecting() { return expecting_text<Charge>(); }
constexpr std::string_view chat_turn_expecting() { return expecting_text<ChatTurn>(); }

}  // namespace hv
