#pragma once

#include <array>
#include <string_view>

namespace hv {

// The mark a key matcher returns for a key that names no field of the record.
inline constexpr int kIgnoredKey = -1;

// The JSON keys of each record, in declared order (= position in the
// positional form = order of the members in the state file).
inline constexpr std::array<std::string_view, 7> app_state_keys = {
    "sync", "bailleur", "biens", "locataires", "paiements", "charges", "chat"};
inline constexpr std::array<std::string_view, 5> sync_state_keys = {
    "base_url", "token", "last_ping", "last_error", "last_sync"};
inline constexpr std::array<std::string_view, 6> bailleur_keys = {"nom",   "adresse", "code_postal",
                                                                  "ville", "email",   "telephone"};
inline constexpr std::array<std::string_view, 10> bien_keys = {
    "id",          "nom",     "type_bien",  "adresse",           "ville",
    "code_postal", "surface", "prix_achat", "credit_mensualite", "notes"};
inline constexpr std::array<std::string_view, 11> locataire_keys = {
    "id",      "bien_id",        "nom",         "email",       "telephone", "loyer",
    "charges", "depot_garantie", "date_entree", "date_sortie", "actif"};
inline constexpr std::array<std::string_view, 8> paiement_keys = {
    "id", "bien_id", "locataire_id", "mois", "annee", "montant", "statut", "date_paiement"};
inline constexpr std::array<std::string_view, 5> charge_keys = {"id", "bien_id", "categorie",
                                                                "libelle", "montant"};
inline constexpr std::array<std::string_view, 2> chat_turn_keys = {"role", "text"};

// Match a key (escapes already decoded) against a record's keys: the field's
// position for an exact byte match, kIgnoredKey for any other key.
int app_state_field_id(std::string_view key);
int sync_state_field_id(std::string_view key);
int bailleur_field_id(std::string_view key);
int bien_field_id(std::string_view key);
int locataire_field_id(std::string_view key);
int paiement_field_id(std::string_view key);
int charge_field_id(std::string_view key);
int chat_turn_field_id(std::string_view key);

// The expected-kind texts that complete a failure for a value that is
// neither an object nor an array ("struct Bien").
inline std::string_view app_state_expecting() { return "struct AppState"; }
inline std::string_view sync_state_expecting() { return "struct SyncState"; }
inline std::string_view bailleur_expecting() { return "struct Bailleur"; }
inline std::string_view bien_expecting() { return "struct Bien"; }
inline std::string_view locataire_expecting() { return "struct Locataire"; }
inline std::string_view paiement_expecting() { return "struct Paiement"; }
inline std::string_view charge_expecting() { return "struct Charge"; }
inline std::string_view chat_turn_expecting() { return "struct ChatTurn"; }
inline std::string_view list_expecting() { return "a sequence"; }

// The array-length texts of the records with a required field, which complete
// "invalid length P, expected ..." for a positional form that ends too early.
inline std::string_view app_state_array_length() { return "struct AppState with 7 elements"; }
inline std::string_view bien_array_length() { return "struct Bien with 10 elements"; }
inline std::string_view locataire_array_length() { return "struct Locataire with 11 elements"; }
inline std::string_view chat_turn_array_length() { return "struct ChatTurn with 2 elements"; }

}  // namespace hv
