#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/json.h"
#include "records/records.h"

namespace hv {

// A rent of the figures' month not yet received.
struct UnpaidRent {
  std::string locataire_id;
  std::string nom;
  std::string bien_id;
  std::string bien_nom;  // "bien" when the tenant's property is missing
  double montant = 0.0;  // loyer + charges

  friend bool operator==(const UnpaidRent&, const UnpaidRent&) = default;
};

// The calendar month that the month-bound figures look at.
struct FigureMonth {
  std::uint32_t month = 1;  // 1 to 12
  std::int32_t year = 1970;
};

// The figures of one state computed together (see workspace/figure_index.h).
struct PortfolioFigures;

// The month and year of a UTC moment.
FigureMonth figure_month(const UtcTime& now);

// A figure as a JSON number, or null when it is not finite.
json::Value figure_to_value(double d);

// A UTC moment as "%Y-%m-%d %H:%M UTC".
std::string now_utc_text(const UtcTime& now);

// "janvier" … "décembre" for 1 to 12; 0 reads "janvier", above 12 "mois".
std::string french_month_name(std::uint32_t month);

// An amount with 0 or 2 decimals, rounded from the exact double, ties to even.
std::string format_amount(double value, int decimals);

// Monthly cash-flow of a property: active rents and charges, less the loan
// instalment of the first property with that id, less a twelfth of each charge.
double cashflow_bien(const AppState& state, std::string_view bien_id);

// Gross yearly yield in percent, absent without a property or a positive price.
std::optional<double> rendement_brut_bien(const AppState& state, std::string_view bien_id);

// Active tenants with no counting payment for the month at.
std::vector<UnpaidRent> unpaid_this_month(const AppState& state, FigureMonth at);

// Names of the properties without an active tenant, in list order.
std::vector<std::string> vacant_bien_names(const AppState& state);

// One of "ajouter_premier_bien", "renseigner_bailleur_quittances",
// "relancer_vacants", "encaisser_loyers_du_mois", "rien_de_bloquant", with the
// rents of the month at.
std::string next_action(const AppState& state, FigureMonth at);

// The one-paragraph reading of the portfolio in the month at.
std::string portfolio_reading(const AppState& state, FigureMonth at);

// The portfolio summary object (workspace key "portfolio") in the month at.
json::Value local_portfolio(const AppState& state, FigureMonth at);

// One item of the summary's "resume": the name and the rounded cash-flow.
std::string resume_line(const AppState& state, const Bien& bien);

// One item of the reading's unpaid list: the name and the rounded amount.
std::string unpaid_reading_item(const UnpaidRent& rent);

// The tenant names of a list of unpaid rents, in order.
std::vector<std::string> unpaid_tenant_names(const std::vector<UnpaidRent>& rents);

// The reading paragraph from figures already computed for the state.
std::string portfolio_reading_from(const AppState& state, const PortfolioFigures& figures);

// The summary object from figures already computed for the state.
json::Value local_portfolio_from(const AppState& state, const PortfolioFigures& figures);

}  // namespace hv
