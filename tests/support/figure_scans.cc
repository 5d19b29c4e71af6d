/*
 * Recomputes each figure by walking the whole lists for every property or tenant it needs, with no
 * lookup table. A property id always resolves to the first matching property in list order, and a
 * missing one gives nullptr.
 */
#include "support/figure_scans.h"

namespace hv::test {

namespace {

const Bien* first_bien(const AppState& state, std::string_view id) {
  for (const Bien& b : state.biens) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

bool settles(const Paiement& p, const Locataire& l, FigureMonth at) {
  // Only a payment with the status "annule" is ignored; any other status settles the month, and so
  // does any number of payments for it.
  return p.locataire_id == l.id && p.mois == at.month && p.annee == at.year && p.statut != "annule";
}

bool paid(const AppState& state, const Locataire& l, FigureMonth at) {
  for (const Paiement& p : state.paiements) {
    if (settles(p, l, at)) return true;
  }
  return false;
}

}  // namespace

double scan_cashflow(const AppState& state, std::string_view bien_id) {
  double rents_received = 0.0;
  for (const Locataire& l : state.locataires) {
    if (l.actif && l.bien_id == bien_id) rents_received += l.loyer + l.charges;
  }
  const Bien* bien = first_bien(state, bien_id);
  const double loan_instalment = bien == nullptr ? 0.0 : bien->credit_mensualite;
  double charges_per_month = 0.0;
  for (const Charge& c : state.charges) {
    if (c.bien_id == bien_id) charges_per_month += c.montant / 12;
  }
  // Example: one active tenant paying 700 plus 50, an instalment of 500 and a yearly charge of
  // 1200 give 750 − 500 − 100 = 150. An unknown id counts no instalment but still subtracts its
  // charges.
  return (rents_received - loan_instalment) - charges_per_month;
}

std::optional<double> scan_rendement(const AppState& state, std::string_view bien_id) {
  const Bien* bien = first_bien(state, bien_id);
  if (bien == nullptr || bien->prix_achat <= 0) return std::nullopt;
  double yearly_rents = 0.0;
  for (const Locataire& l : state.locataires) {
    if (l.actif && l.bien_id == bien_id) yearly_rents += (l.loyer + l.charges) * 12;
  }
  // Example: 700 plus 50 a month makes 9000 a year; over a price of 150000 that gives 6.
  return yearly_rents / bien->prix_achat * 100;
}

std::vector<UnpaidRent> scan_unpaid(const AppState& state, FigureMonth at) {
  std::vector<UnpaidRent> unpaid;
  for (const Locataire& l : state.locataires) {
    if (!l.actif || paid(state, l, at)) continue;
    const Bien* bien = first_bien(state, l.bien_id);
    // A tenant whose property is not in the list is still reported, under the name "bien".
    unpaid.push_back(UnpaidRent{l.id, l.nom, l.bien_id, bien == nullptr ? "bien" : bien->nom,
                                l.loyer + l.charges});
  }
  return unpaid;
}

std::vector<std::string> scan_vacant_names(const AppState& state) {
  std::vector<std::string> names;
  for (const Bien& b : state.biens) {
    bool rented = false;
    for (const Locataire& l : state.locataires) rented = rented || (l.actif && l.bien_id == b.id);
    // A property whose tenants have all left counts as vacant; names keep property order,
    // duplicates included.
    if (!rented) names.push_back(b.nom);
  }
  return names;
}

}  // namespace hv::test
