#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/records.h"
#include "workspace/figures.h"

namespace hv {

// What the active tenants of one property id add up to, each sum in tenant
// list order.
struct TenantTotals {
  double monthly_rents = 0.0;  // sum of loyer + charges: the month's income
  double yearly_rents = 0.0;   // sum of (loyer + charges) * 12: the yield's income
  const Locataire* first_active = nullptr;
};

// Per-call lookups over one state, so that the portfolio-wide figures cost one
// pass over each list instead of one pass per property or per tenant. Keys
// view the state's own texts: the index must not outlive the state it reads.
struct FigureIndex {
  // The first property of each id, in list order.
  std::unordered_map<std::string_view, const Bien*> first_bien;
  // The active tenants' totals per bien_id.
  std::unordered_map<std::string_view, TenantTotals> tenants_by_bien;
  // The sum of montant / 12 of the charges per bien_id, in list order.
  std::unordered_map<std::string_view, double> charge_twelfths;
  // Per locataire_id, bit m set when a counting payment covers month m of
  // the index's year (months 1 to 12 only).
  std::unordered_map<std::string_view, std::uint16_t> paid_months;
  std::int32_t year = 1970;
};

// Builds the lookups of a state, with payments read for the given year.
FigureIndex build_figure_index(const AppState& state, std::int32_t year);

// Monthly cash-flow of a property id, the same value as cashflow_bien.
double indexed_cashflow(const FigureIndex& index, std::string_view bien_id);

// Gross yield of a property id, the same value as rendement_brut_bien.
std::optional<double> indexed_rendement(const FigureIndex& index, std::string_view bien_id);

// The first active tenant of a property id, or null when it is vacant.
const Locataire* indexed_first_tenant(const FigureIndex& index, std::string_view bien_id);

// True when a counting payment settles month (1 to 12) of the index's year.
bool indexed_paid(const FigureIndex& index, std::string_view locataire_id, std::uint32_t month);

// The active tenants with no counting payment for month, in tenant order.
std::vector<UnpaidRent> indexed_unpaid(const AppState& state, const FigureIndex& index,
                                       std::uint32_t month);

// The names of the properties without an active tenant, in list order.
std::vector<std::string> indexed_vacant_names(const AppState& state, const FigureIndex& index);

// The figures shared by the workspace, the summary and the reading, computed
// once from one index at one month.
struct PortfolioFigures {
  std::vector<double> cashflows;  // one per property, in list order
  double cashflow_total = 0.0;    // their sum in list order, starting at 0
  std::vector<std::string> vacant_names;
  std::vector<UnpaidRent> unpaid;
  std::string next_action;
};

// Computes the shared figures of a state; index must be built for at.year.
PortfolioFigures compute_portfolio_figures(const AppState& state, const FigureIndex& index,
                                           FigureMonth at);

// The figures of one state in one month: the month, the index built for its
// year and the shared figures. Like the index, it views the state's texts and
// must not outlive it.
struct FiguresAt {
  FigureMonth at;
  FigureIndex index;
  PortfolioFigures figures;
};

// Computes every figure of the state for one month, so that the parts of one
// reply built from them never speak of two months.
FiguresAt figures_at(const AppState& state, FigureMonth at);

}  // namespace hv
