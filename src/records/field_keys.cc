/*
 * Maps a JSON member name to its index in one of the fixed key tables, with one function per
 * record kind and kIgnoredKey for any name that is not in the table.
 */
#include "records/field_keys.h"

namespace hv {

namespace {

template <size_t N>
int match_key(const std::array<std::string_view, N>& keys, std::string_view key) {
  // A linear scan that returns the first match, so if a table held a name twice, its later entry
  // could never be returned.
  for (size_t i = 0; i < N; ++i) {
    // Compare lengths first: most keys differ there and it skips the bytes.
    if (keys[i].size() == key.size() && keys[i] == key) return static_cast<int>(i);
  }
  return kIgnoredKey;
}

}  // namespace

int app_state_field_id(std::string_view key) { return match_key(app_state_keys, key); }
int sync_state_field_id(std::string_view key) { return match_key(sync_state_keys, key); }
int bailleur_field_id(std::string_view key) { return match_key(bailleur_keys, key); }
int bien_field_id(std::string_view key) { return match_key(bien_keys, key); }
int locataire_field_id(std::string_view key) { return match_key(locataire_keys, key); }
int paiement_field_id(std::string_view key) { return match_key(paiement_keys, key); }
int charge_field_id(std::string_view key) { return match_key(charge_keys, key); }
int chat_turn_field_id(std::string_view key) { return match_key(chat_turn_keys, key); }

}  // namespace hv
