#pragma once

// The field table of every record: one row per field, in declared order
// (= position in the positional form = order of the members in the state
// file). Adding a field to a record is its struct member plus one row here;
// the writers, the readers and the key lookup all follow the table (see
// records/field_table.h).

#include <string_view>
#include <tuple>

#include "records/field_table.h"
#include "records/records.h"

namespace hv {

// One row per line, so that a field's row reads and changes alone.
// clang-format off

template <>
struct RecordFields<SyncState> {
  static constexpr std::string_view name = "SyncState";
  static constexpr auto fields = std::tuple{
      field("base_url", &SyncState::base_url),
      field("token", &SyncState::token),
      field("last_ping", &SyncState::last_ping),
      field("last_error", &SyncState::last_error),
      field("last_sync", &SyncState::last_sync),
  };
};

template <>
struct RecordFields<Bailleur> {
  static constexpr std::string_view name = "Bailleur";
  static constexpr auto fields = std::tuple{
      field("nom", &Bailleur::nom),
      field("adresse", &Bailleur::adresse),
      field("code_postal", &Bailleur::code_postal),
      field("ville", &Bailleur::ville),
      field("email", &Bailleur::email),
      field("telephone", &Bailleur::telephone),
  };
};

template <>
struct RecordFields<Bien> {
  static constexpr std::string_view name = "Bien";
  static constexpr auto fields = std::tuple{
      field("id", &Bien::id),
      field("nom", &Bien::nom, Presence::required),
      field("type_bien", &Bien::type_bien),
      field("adresse", &Bien::adresse),
      field("ville", &Bien::ville),
      field("code_postal", &Bien::code_postal),
      field("surface", &Bien::surface),
      field("prix_achat", &Bien::prix_achat),
      field("credit_mensualite", &Bien::credit_mensualite),
      field("notes", &Bien::notes),
  };
};

template <>
struct RecordFields<Locataire> {
  static constexpr std::string_view name = "Locataire";
  static constexpr auto fields = std::tuple{
      field("id", &Locataire::id),
      field("bien_id", &Locataire::bien_id),
      field("nom", &Locataire::nom, Presence::required),
      field("email", &Locataire::email),
      field("telephone", &Locataire::telephone),
      field("loyer", &Locataire::loyer),
      field("charges", &Locataire::charges),
      field("depot_garantie", &Locataire::depot_garantie),
      field("date_entree", &Locataire::date_entree),
      field("date_sortie", &Locataire::date_sortie),
      field("actif", &Locataire::actif),
  };
};

template <>
struct RecordFields<Paiement> {
  static constexpr std::string_view name = "Paiement";
  static constexpr auto fields = std::tuple{
      field("id", &Paiement::id),
      field("bien_id", &Paiement::bien_id),
      field("locataire_id", &Paiement::locataire_id),
      field("mois", &Paiement::mois),
      field("annee", &Paiement::annee),
      field("montant", &Paiement::montant),
      field("statut", &Paiement::statut),
      field("date_paiement", &Paiement::date_paiement),
  };
};

template <>
struct RecordFields<Charge> {
  static constexpr std::string_view name = "Charge";
  static constexpr auto fields = std::tuple{
      field("id", &Charge::id),
      field("bien_id", &Charge::bien_id),
      field("categorie", &Charge::categorie),
      field("libelle", &Charge::libelle),
      field("montant", &Charge::montant),
  };
};

template <>
struct RecordFields<ChatTurn> {
  static constexpr std::string_view name = "ChatTurn";
  static constexpr auto fields = std::tuple{
      field("role", &ChatTurn::role, Presence::required),
      field("text", &ChatTurn::text, Presence::required),
  };
};

template <>
struct RecordFields<AppState> {
  static constexpr std::string_view name = "AppState";
  static constexpr auto fields = std::tuple{
      field("sync", &AppState::sync, Presence::required),
      field("bailleur", &AppState::bailleur),
      field("biens", &AppState::biens),
      field("locataires", &AppState::locataires),
      field("paiements", &AppState::paiements),
      field("charges", &AppState::charges),
      field("chat", &AppState::chat),
  };
};

// clang-format on

// A table that misses a member, names one twice or repeats a key fails here.
static_assert(table_covers_record<SyncState>());
static_assert(table_covers_record<Bailleur>());
static_assert(table_covers_record<Bien>());
static_assert(table_covers_record<Locataire>());
static_assert(table_covers_record<Paiement>());
static_assert(table_covers_record<Charge>());
static_assert(table_covers_record<ChatTurn>());
static_assert(table_covers_record<AppState>());

}  // namespace hv
