/*
 * Builds per-call lookup tables over a state's lists and derives portfolio figures from them:
 * cash-flow, gross yield, vacancy, the unpaid rents of a month and the next action.
 * build_figure_index must come first, built for the month's year, and the indexed_ functions and
 * compute_portfolio_figures read that index. The index holds pointers and views into the state's
 * vectors and texts. Adding to or removing from those lists while the index is in use can
 * therefore leave it dangling.
 */
#include "workspace/figure_index.h"

#include "platform/unicode.h"

namespace hv {

namespace {

// A payment counts unless its statut is exactly this text.
constexpr std::string_view kCancelled = "annule";

void index_biens(FigureIndex& index, const std::vector<Bien>& biens) {
  index.first_bien.reserve(biens.size());
  // try_emplace keeps the first property of a repeated id, as the scans do.
  for (const Bien& b : biens) index.first_bien.try_emplace(b.id, &b);
}

void index_tenants(FigureIndex& index, const std::vector<Locataire>& locataires) {
  index.tenants_by_bien.reserve(locataires.size());
  // Walking the tenants in list order adds each property's terms in the same
  // order as a scan per property, so the sums are the same doubles.
  for (const Locataire& l : locataires) {
    if (!l.actif) continue;
    // operator[] creates totals for any bien_id, even one that matches no property.
    TenantTotals& totals = index.tenants_by_bien[l.bien_id];
    const double monthly = l.loyer + l.charges;
    totals.monthly_rents += monthly;
    // For example, loyer 700 and charges 50 add 750 to monthly_rents and 9000 to yearly_rents.
    totals.yearly_rents += monthly * 12;
    if (totals.first_active == nullptr) totals.first_active = &l;
  }
}

void index_charges(FigureIndex& index, const std::vector<Charge>& charges) {
  index.charge_twelfths.reserve(charges.size());
  // For example, a charge with montant 1200 adds 100 per month to its property.
  for (const Charge& c : charges) index.charge_twelfths[c.bien_id] += c.montant / 12;
}

void index_payments(FigureIndex& index, const std::vector<Paiement>& paiements) {
  // Any counting payment of the tenant, month and year settles it, wherever
  // it stands among cancelled ones: a set of covered months is enough.
  for (const Paiement& p : paiements) {
    // Months outside 1 to 12 are skipped, so the shift below stays inside the 16 bits; bit 0 is
    // never used.
    if (p.annee != index.year || p.mois < 1 || p.mois > 12 || p.statut == kCancelled) continue;
    // For example, mois 3 sets bit 3, the value 8.
    index.paid_months[p.locataire_id] |= static_cast<std::uint16_t>(1u << p.mois);
  }
}

}  // namespace

FigureIndex build_figure_index(const AppState& state, std::int32_t year) {
  FigureIndex index;
  index.year = year;
  index_biens(index, state.biens);
  index_tenants(index, state.locataires);
  index_charges(index, state.charges);
  index.paid_months.reserve(state.locataires.size());
  index_payments(index, state.paiements);
  return index;
}

double indexed_cashflow(const FigureIndex& index, std::string_view bien_id) {
  // Tenant charges are income, paid with the rent; a charge is yearly.
  double rents_received = 0.0;
  if (auto it = index.tenants_by_bien.find(bien_id); it != index.tenants_by_bien.end()) {
    rents_received = it->second.monthly_rents;
  }
  double loan_instalment = 0.0;
  if (auto it = index.first_bien.find(bien_id); it != index.first_bien.end()) {
    loan_instalment = it->second->credit_mensualite;
  }
  double charges_per_month = 0.0;
  if (auto it = index.charge_twelfths.find(bien_id); it != index.charge_twelfths.end()) {
    charges_per_month = it->second;
  }
  // For example, rents of 750, an instalment of 400 and charges of 100 give 250. The grouping
  // keeps the subtraction order fixed, so the double result stays the same.
  return (rents_received - loan_instalment) - charges_per_month;
}

std::optional<double> indexed_rendement(const FigureIndex& index, std::string_view bien_id) {
  auto bien = index.first_bien.find(bien_id);
  if (bien == index.first_bien.end()) return std::nullopt;
  const double prix = bien->second->prix_achat;
  // A price of zero or less gives no yield rather than a division by zero.
  if (prix <= 0) return std::nullopt;
  double yearly_rents = 0.0;
  if (auto it = index.tenants_by_bien.find(bien_id); it != index.tenants_by_bien.end()) {
    yearly_rents = it->second.yearly_rents;
  }
  // For example, yearly rents of 9000 on a price of 150000 give 6.
  return yearly_rents / prix * 100;
}

const Locataire* indexed_first_tenant(const FigureIndex& index, std::string_view bien_id) {
  auto it = index.tenants_by_bien.find(bien_id);
  return it == index.tenants_by_bien.end() ? nullptr : it->second.first_active;
}

bool indexed_paid(const FigureIndex& index, std::string_view locataire_id, std::uint32_t month) {
  // The guard keeps the shift within the bits that index_payments can set.
  if (month < 1 || month > 12) return false;
  auto it = index.paid_months.find(locataire_id);
  return it != index.paid_months.end() && (it->second & (1u << month)) != 0;
}

std::vector<UnpaidRent> indexed_unpaid(const AppState& state, const FigureIndex& index,
                                       std::uint32_t month) {
  std::vector<UnpaidRent> unpaid;
  for (const Locataire& l : state.locataires) {
    if (!l.actif || indexed_paid(index, l.id, month)) continue;
    auto bien = index.first_bien.find(l.bien_id);
    // A tenant whose bien_id matches no property is listed under the name "bien".
    std::string bien_nom = bien == index.first_bien.end() ? "bien" : bien->second->nom;
    // The amount due is loyer plus charges, the same sum as the property's monthly income.
    unpaid.push_back(UnpaidRent{l.id, l.nom, l.bien_id, std::move(bien_nom), l.loyer + l.charges});
  }
  return unpaid;
}

std::vector<std::string> indexed_vacant_names(const AppState& state, const FigureIndex& index) {
  std::vector<std::string> names;
  for (const Bien& b : state.biens) {
    // Vacancy goes by id, so properties that share an id are all vacant or all occupied together.
    if (indexed_first_tenant(index, b.id) == nullptr) names.push_back(b.nom);
  }
  return names;
}

namespace {

std::string choose_next_action(const AppState& state, const PortfolioFigures& figures) {
  // The checks run in priority order: the first one that applies decides the action.
  if (state.biens.empty()) return "ajouter_premier_bien";
  if (trim_white_space(state.bailleur.nom).empty()) return "renseigner_bailleur_quittances";
  if (!figures.vacant_names.empty()) return "relancer_vacants";
  if (!figures.unpaid.empty()) return "encaisser_loyers_du_mois";
  return "rien_de_bloquant";
}

}  // namespace

PortfolioFigures compute_portfolio_figures(const AppState& state, const FigureIndex& index,
                                           FigureMonth at) {
  PortfolioFigures figures;
  figures.cashflows.reserve(state.biens.size());
  for (const Bien& b : state.biens) {
    const double cf = indexed_cashflow(index, b.id);
    figures.cashflows.push_back(cf);
    figures.cashflow_total += cf;
  }
  figures.vacant_names = indexed_vacant_names(state, index);
  figures.unpaid = indexed_unpaid(state, index, at.month);
  // This must come after vacant_names and unpaid, which the choice reads.
  figures.next_action = choose_next_action(state, figures);
  return figures;
}

FiguresAt figures_at(const AppState& state, FigureMonth at) {
  FiguresAt figures{at, {}, {}};
  // The index stays in the result next to the figures, so callers can reuse it for the same month.
  figures.index = build_figure_index(state, at.year);
  figures.figures = compute_portfolio_figures(state, figures.index, at);
  return figures;
}

}  // namespace hv
