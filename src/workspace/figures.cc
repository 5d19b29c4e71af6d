#include "workspace/figures.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/clock.h"
#include "workspace/figure_index.h"

namespace hv {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "janvier", "février", "mars",      "avril",   "mai",      "juin",
    "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

json::Array string_array(const std::vector<std::string>& texts) {
  json::Array out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.emplace_back(t);
  return out;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

std::string joined_or_aucun(const std::vector<std::string>& items) {
  return items.empty() ? std::string("aucun") : join(items, ", ");
}

std::string resume_text(const Bien& bien, double cashflow) {
  return bien.nom + " (" + format_amount(cashflow, 0) + " €/mois CF)";
}

// The index for the figures that payments play no part in: any year will do.
FigureIndex index_without_payments(const AppState& state) { return build_figure_index(state, 0); }

}  // namespace

json::Value figure_to_value(double d) {
  if (!std::isfinite(d)) return json::Value(nullptr);
  return json::Value(d);
}

FigureMonth figure_month(const UtcTime& now) {
  return FigureMonth{static_cast<std::uint32_t>(now.month), now.year};
}

std::string now_utc_text(const UtcTime& now) { return format_utc(now, "%Y-%m-%d %H:%M UTC"); }

std::string french_month_name(std::uint32_t month) {
  if (month > 12) return "mois";
  return std::string(kMonthNames[month == 0 ? 0 : month - 1]);
}

// std::to_chars prints the exact binary value rounded to the precision, ties
// to even, like printf in the C locale; unlike printf it ignores LC_NUMERIC,
// which the window toolkit sets from the user's (often French) locale and
// would turn the point into a comma. A negative value that rounds to zero
// keeps its sign ("-0"), and so does -0.0: the sign is the double's. A value
// that is not finite (only an overflowing sum can give one) prints as "inf",
// "-inf" or "nan". A negative count of decimals counts as 0.
std::string format_amount(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const int precision = decimals < 0 ? 0 : decimals;
  // Up to 309 integer digits, the sign, the point and the decimals.
  std::string out(static_cast<size_t>(precision) + 320, '\0');
  auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), value,
                                 std::chars_format::fixed, precision);
  out.resize(ec == std::errc() ? static_cast<size_t>(end - out.data()) : 0);
  return out;
}

double cashflow_bien(const AppState& state, std::string_view bien_id) {
  return indexed_cashflow(index_without_payments(state), bien_id);
}

std::optional<double> rendement_brut_bien(const AppState& state, std::string_view bien_id) {
  return indexed_rendement(index_without_payments(state), bien_id);
}

std::vector<UnpaidRent> unpaid_this_month(const AppState& state, FigureMonth at) {
  return indexed_unpaid(state, build_figure_index(state, at.year), at.month);
}

std::vector<std::string> vacant_bien_names(const AppState& state) {
  return indexed_vacant_names(state, index_without_payments(state));
}

std::string next_action(const AppState& state, FigureMonth at) {
  return figures_at(state, at).figures.next_action;
}

std::string portfolio_reading(const AppState& state, FigureMonth at) {
  return portfolio_reading_from(state, figures_at(state, at).figures);
}

json::Value local_portfolio(const AppState& state, FigureMonth at) {
  return local_portfolio_from(state, figures_at(state, at).figures);
}

std::string resume_line(const AppState& state, const Bien& bien) {
  return resume_text(bien, cashflow_bien(state, bien.id));
}

std::string unpaid_reading_item(const UnpaidRent& rent) {
  return rent.nom + " (" + format_amount(rent.montant, 0) + " €)";
}

std::vector<std::string> unpaid_tenant_names(const std::vector<UnpaidRent>& rents) {
  std::vector<std::string> names;
  names.reserve(rents.size());
  for (const UnpaidRent& r : rents) names.push_back(r.nom);
  return names;
}

std::string portfolio_reading_from(const AppState& state, const PortfolioFigures& figures) {
  std::vector<std::string> unpaid_items;
  unpaid_items.reserve(figures.unpaid.size());
  for (const UnpaidRent& r : figures.unpaid) unpaid_items.push_back(unpaid_reading_item(r));
  std::string text = "Je lis le poste : ";
  text += std::to_string(state.biens.size());
  text += " bien(s), cash-flow ";
  text += format_amount(figures.cashflow_total, 0);
  text += " €/mois. Vacants : ";
  text += joined_or_aucun(figures.vacant_names);
  text += ". Loyers du mois non saisis : ";
  text += joined_or_aucun(unpaid_items);
  text += ". Je n'ai pas de carte Hoguet. Le crédit, c'est Naelis Vennic (ORIAS 40417733).";
  return text;
}

json::Value local_portfolio_from(const AppState& state, const PortfolioFigures& figures) {
  std::vector<std::string> resume;
  resume.reserve(state.biens.size());
  for (size_t i = 0; i < state.biens.size(); ++i) {
    resume.push_back(resume_text(state.biens[i], figures.cashflows[i]));
  }
  json::Object o;
  o.reserve(8);
  // Set in ascending key order, so that each entry is appended.
  o.set("bailleur", state.bailleur.nom);
  o.set("cashflow_mensuel", figure_to_value(figures.cashflow_total));
  o.set("nb_biens", state.biens.size());
  o.set("next_action", figures.next_action);
  o.set("resume", join(resume, " · "));
  o.set("unpaid_names", string_array(unpaid_tenant_names(figures.unpaid)));
  o.set("vacant_names", string_array(figures.vacant_names));
  o.set("vacants", figures.vacant_names.size());
  return json::Value(std::move(o));
}

}  // namespace hv
