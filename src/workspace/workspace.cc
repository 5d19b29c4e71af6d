/*
 * Builds the workspace value tree the page draws from, for one given month. build_workspace
 * computes the month's figures and their index once through figures_at, then hands that same index
 * and those figures to each helper. The helpers produce the property entries with their cashflow,
 * tenant name and gross yield, a twelve-month paid calendar for active tenants, the link view and
 * the month's unpaid rents and vacant names. Plain records go through their own to_value
 * converters.
 */
#include "workspace/workspace.h"

#include "platform/unicode.h"
#include "records/state_file.h"
#include "records/value_form.h"
#include "workspace/figure_index.h"
#include "workspace/figures.h"

namespace hv {

namespace {

// Every object below is filled in ascending key order, so that each set()
// appends instead of inserting.

json::Value bien_entry(const Bien& b, double cashflow, const FigureIndex& index) {
  const Locataire* tenant = indexed_first_tenant(index, b.id);
  const std::optional<double> rendement = indexed_rendement(index, b.id);
  json::Object o;
  // Thirteen is exactly the number of members set below, so the object never has to grow.
  o.reserve(13);
  o.set("adresse", b.adresse);
  o.set("cashflow", figure_to_value(cashflow));
  o.set("code_postal", b.code_postal);
  o.set("credit_mensualite", figure_to_value(b.credit_mensualite));
  o.set("id", b.id);
  // When the index has no tenant for the property, the member holds the literal text "Vacant" in
  // place of a name.
  o.set("locataire", tenant == nullptr ? std::string("Vacant") : tenant->nom);
  o.set("nom", b.nom);
  o.set("notes", b.notes);
  o.set("prix_achat", figure_to_value(b.prix_achat));
  // Without a yield in the index the member is JSON null, not zero.
  o.set("rendement_brut", rendement ? figure_to_value(*rendement) : json::Value(nullptr));
  o.set("surface", figure_to_value(b.surface));
  o.set("type_bien", b.type_bien);
  o.set("ville", b.ville);
  return json::Value(std::move(o));
}

json::Value bien_entries(const AppState& state, const PortfolioFigures& figures,
                         const FigureIndex& index) {
  json::Array out;
  out.reserve(state.biens.size());
  for (size_t i = 0; i < state.biens.size(); ++i) {
    // cashflows is read by position, so it must hold one figure for each property, in the order of
    // state.biens.
    out.push_back(bien_entry(state.biens[i], figures.cashflows[i], index));
  }
  return json::Value(std::move(out));
}

json::Value calendar_row(const Locataire& l, const FigureIndex& index) {
  json::Array months;
  months.reserve(12);
  // Every row has all twelve months of the figures' year, whatever the tenant's dates; each cell
  // only says whether that month is marked paid in the index.
  for (std::uint32_t m = 1; m <= 12; ++m) {
    json::Object cell;
    cell.reserve(2);
    cell.set("mois", m);
    cell.set("paye", indexed_paid(index, l.id, m));
    months.emplace_back(std::move(cell));
  }
  json::Object o;
  o.reserve(5);
  o.set("bien_id", l.bien_id);
  o.set("locataire_id", l.id);
  // The amount shown is rent plus charges: 650 of rent and 50 of charges give 700.
  o.set("montant", figure_to_value(l.loyer + l.charges));
  o.set("months", std::move(months));
  o.set("nom", l.nom);
  return json::Value(std::move(o));
}

json::Value calendar(const AppState& state, const FigureIndex& index) {
  json::Array rows;
  for (const Locataire& l : state.locataires) {
    // Inactive tenants get no row, so the calendar can be shorter than state.locataires.
    if (l.actif) rows.push_back(calendar_row(l, index));
  }
  return json::Value(std::move(rows));
}

// The link settings as the page sees them: the token only as a yes or no.
json::Value sync_view(const SyncState& s) {
  json::Object o;
  o.reserve(5);
  o.set("base_url", s.base_url);
  o.set("last_error", s.last_error);
  o.set("last_ping", s.last_ping);
  o.set("last_sync", s.last_sync);
  // A token of only white space counts as absent; the token text itself is never put in the
  // object.
  o.set("token_present", !trim_white_space(s.token).empty());
  return json::Value(std::move(o));
}

json::Value unpaid_entry(const UnpaidRent& r) {
  json::Object o;
  o.reserve(5);
  o.set("bien_id", r.bien_id);
  o.set("bien_nom", r.bien_nom);
  o.set("locataire_id", r.locataire_id);
  o.set("montant", figure_to_value(r.montant));
  o.set("nom", r.nom);
  return json::Value(std::move(o));
}

json::Value today_view(FigureMonth at, const PortfolioFigures& figures) {
  json::Array unpaid;
  unpaid.reserve(figures.unpaid.size());
  for (const UnpaidRent& r : figures.unpaid) unpaid.push_back(unpaid_entry(r));
  json::Array vacants;
  vacants.reserve(figures.vacant_names.size());
  for (const std::string& name : figures.vacant_names) vacants.emplace_back(name);
  json::Object o;
  o.reserve(5);
  o.set("month", at.month);
  // The month goes out both as its number and as its French name, e.g. 3 and "mars".
  o.set("month_name", french_month_name(at.month));
  o.set("unpaid", std::move(unpaid));
  o.set("vacants", std::move(vacants));
  o.set("year", at.year);
  return json::Value(std::move(o));
}

}  // namespace

// One month for the whole object, so that `today`, the calendar, the unpaid
// rents, the reading and the summary always speak of the same one; separate
// readings of the clock could straddle a month's end and disagree.
json::Value build_workspace(const AppState& state, FigureMonth at) {
  // figures_at runs once, and every part below shares its index and figures, so none of them
  // recomputes them from the state.
  const FiguresAt computed = figures_at(state, at);
  const FigureIndex& index = computed.index;
  const PortfolioFigures& figures = computed.figures;
  json::Object ws;
  // Fifteen members, set in ascending key order.
  ws.reserve(15);
  ws.set("bailleur", bailleur_to_value(state.bailleur));
  ws.set("biens", bien_entries(state, figures, index));
  ws.set("brief", portfolio_reading_from(state, figures));
  ws.set("calendar", calendar(state, index));
  ws.set("charges", charges_to_value(state.charges));
  ws.set("chat", chat_turns_to_value(state.chat));
  ws.set("contract", kContract);
  ws.set("data_dir", data_dir());
  ws.set("locataires", locataires_to_value(state.locataires));
  ws.set("next_action", figures.next_action);
  ws.set("paiements", paiements_to_value(state.paiements));
  ws.set("portfolio", local_portfolio_from(state, figures));
  ws.set("sync", sync_view(state.sync));
  ws.set("today", today_view(at, figures));
  ws.set("version", kAppVersion);
  return json::Value(std::move(ws));
}

}  // namespace hv
