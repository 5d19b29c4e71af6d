/*
 * Fills only the named fields of a default-built record and leaves the rest as the record types
 * default them.
 */
#include "support/record_builders.h"

#include <utility>

namespace hv::test {

Bien bien(std::string id, std::string nom, BienCosts costs) {
  Bien b;
  b.id = std::move(id);
  b.nom = std::move(nom);
  b.prix_achat = costs.prix_achat;
  b.credit_mensualite = costs.credit_mensualite;
  return b;
}

Locataire tenant(std::string id, std::string bien_id, std::string nom, TenantRent rent) {
  Locataire l;
  l.id = std::move(id);
  l.bien_id = std::move(bien_id);
  l.nom = std::move(nom);
  l.loyer = rent.loyer;
  l.charges = rent.charges;
  l.actif = rent.actif;
  return l;
}

Paiement payment(std::string locataire_id, std::uint32_t mois, std::int32_t annee,
                 std::string statut, std::string bien_id) {
  Paiement p;
  // The id is built before locataire_id is moved from. It leaves out the year, so the same tenant
  // and month in two years share an id.
  p.id = "p-" + locataire_id + "-" + std::to_string(mois);
  p.locataire_id = std::move(locataire_id);
  p.bien_id = std::move(bien_id);
  p.mois = mois;
  p.annee = annee;
  p.statut = std::move(statut);
  return p;
}

Charge charge(std::string bien_id, double montant) {
  Charge c;
  // Built before the move; every charge of one property gets the same id.
  c.id = "c-" + bien_id;
  c.bien_id = std::move(bien_id);
  c.montant = montant;
  return c;
}

}  // namespace hv::test
