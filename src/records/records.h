#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

// The maker's site origin used when the state holds no base URL. A reserved
// name, so that no real host receives a token unless the user sets one.
inline constexpr std::string_view default_base_url = "https://halvemont.example";

// Site link settings and status. `token` holds the plain token in memory;
// only the state file holds it in protected form.
struct SyncState {
  std::string base_url{default_base_url};
  std::string token;
  std::string last_ping;
  std::string last_error;
  std::string last_sync;

  friend bool operator==(const SyncState&, const SyncState&) = default;
};

// The landlord named on receipts.
struct Bailleur {
  std::string nom;
  std::string adresse;
  std::string code_postal;
  std::string ville;
  std::string email;
  std::string telephone;

  friend bool operator==(const Bailleur&, const Bailleur&) = default;
};

// A property.
struct Bien {
  std::string id;
  std::string nom;
  std::string type_bien;
  std::string adresse;
  std::string ville;
  std::string code_postal;
  double surface = 0.0;
  double prix_achat = 0.0;
  double credit_mensualite = 0.0;
  std::string notes;

  friend bool operator==(const Bien&, const Bien&) = default;
};

// A tenancy of one property; `loyer` and `charges` are monthly.
struct Locataire {
  std::string id;
  std::string bien_id;
  std::string nom;
  std::string email;
  std::string telephone;
  double loyer = 0.0;
  double charges = 0.0;
  double depot_garantie = 0.0;
  std::string date_entree;
  std::string date_sortie;
  bool actif = true;

  friend bool operator==(const Locataire&, const Locataire&) = default;
};

// One rent payment of one tenant for one month; statut "annule" cancels it.
struct Paiement {
  std::string id;
  std::string bien_id;
  std::string locataire_id;
  std::uint32_t mois = 0;
  std::int32_t annee = 0;
  double montant = 0.0;
  std::string statut;
  std::string date_paiement;

  friend bool operator==(const Paiement&, const Paiement&) = default;
};

// A yearly charge of one property.
struct Charge {
  std::string id;
  std::string bien_id;
  std::string categorie;
  std::string libelle;
  double montant = 0.0;

  friend bool operator==(const Charge&, const Charge&) = default;
};

// One turn of the assistant conversation: role "user" or "lorvisse".
struct ChatTurn {
  std::string role;
  std::string text;

  friend bool operator==(const ChatTurn&, const ChatTurn&) = default;
};

// The whole persisted portfolio.
struct AppState {
  SyncState sync;
  Bailleur bailleur;
  std::vector<Bien> biens;
  std::vector<Locataire> locataires;
  std::vector<Paiement> paiements;
  std::vector<Charge> charges;
  std::vector<ChatTurn> chat;

  friend bool operator==(const AppState&, const AppState&) = default;
};

}  // namespace hv
