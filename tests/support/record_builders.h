#pragma once

// Short builders of the records that the tests put in a portfolio: the fields
// a test names, every other one as read from an absent key.

#include <cstdint>
#include <string>

#include "records/records.h"

namespace hv::test {

// The two costs of a property that its cash-flow and yield read.
struct BienCosts {
  double prix_achat = 0.0;
  double credit_mensualite = 0.0;
};

// A property with an id, a name and its costs.
Bien bien(std::string id, std::string nom, BienCosts costs = {});

// What a tenancy pays each month, and whether it still runs.
struct TenantRent {
  double loyer = 0.0;
  double charges = 0.0;
  bool actif = true;
};

// A tenant of the property bien_id with an id, a name and a rent.
Locataire tenant(std::string id, std::string bien_id, std::string nom, TenantRent rent = {});

// A payment by a tenant for one month, with the id "p-<tenant>-<month>".
Paiement payment(std::string locataire_id, std::uint32_t mois, std::int32_t annee,
                 std::string statut, std::string bien_id = "");

// A yearly charge of a property, with the id "c-<property>".
Charge charge(std::string bien_id, double montant);

}  // namespace hv::test
