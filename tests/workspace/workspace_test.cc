/*
 * Checks build_workspace, which turns an AppState and a FigureMonth into the JSON object the page
 * shows. That object holds the records, figures for each property, a payment calendar for the
 * current year, this month's unpaid rents and vacancies, a portfolio summary, a next action and a
 * brief text. The fixed cases compare exact compact JSON. A second half rebuilds every figure with
 * plain nested scans and compares them with build_workspace, local_portfolio, portfolio_reading
 * and cashflow_bien over 300 random portfolios. The amounts must therefore be added in the same
 * order as in the scans.
 */
#include "workspace/workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/json_writer.h"
#include "platform/unicode.h"
#include "records/value_form.h"
#include "support/fixed_clock.h"
#include "support/record_builders.h"
#include "support/temp_home.h"
#include "workspace/figures.h"

namespace hv {
namespace {

using test::bien;
using test::payment;
using test::tenant;

// The rent of every tenant of these tests, and of one who left.
constexpr test::TenantRent kRent{.loyer = 600, .charges = 50};
// A tenant who left, with the same amounts as kRent.
constexpr test::TenantRent kEndedRent{.loyer = 600, .charges = 50, .actif = false};

// A missing key records a failure and returns a static null, so the caller can go on and the
// returned reference stays valid.
const json::Value& member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  if (m == nullptr) ADD_FAILURE() << "no member " << key;
  static const json::Value null;
  return m == nullptr ? null : *m;
}

// The paye flag of each calendar cell of the row at index row.
std::vector<bool> paid_months(const json::Value& ws, size_t row) {
  // One flag per calendar cell, in order, for months 1 to 12.
  std::vector<bool> paid;
  for (const json::Value& cell : member(ws, "calendar").as_array()[row].find("months")->as_array())
    paid.push_back(member(cell, "paye").as_bool());
  return paid;
}

TEST(workspace_test, empty_state_gives_the_whole_expected_object) {
  test::TempHome home;
  // A fixed month, at noon UTC, so the date does not depend on the machine's time zone.
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  const std::string expected =
      R"({"bailleur":{"adresse":"","code_postal":"","email":"","nom":"","telephone":"",)"
      R"("ville":""},"biens":[],"brief":"Je lis le poste : 0 bien(s), cash-flow 0 €/mois. )"
      R"(Vacants : aucun. Loyers du mois non saisis : aucun. Je n'ai pas de carte Hoguet. )"
      R"(Le crédit, c'est Naelis Vennic (ORIAS 40417733).","calendar":[],"charges":[],)"
      R"("chat":[],"contract":"2026-08-zelvo-desktop-2","data_dir":")" +
      home.data_dir() +
      R"(","locataires":[],"next_action":"ajouter_premier_bien","paiements":[],)"
      R"("portfolio":{"bailleur":"","cashflow_mensuel":0.0,"nb_biens":0,)"
      R"("next_action":"ajouter_premier_bien","resume":"","unpaid_names":[],)"
      R"("vacant_names":[],"vacants":0},"sync":{"base_url":"https://halvemont.example",)"
      R"("last_error":"","last_ping":"","last_sync":"","token_present":false},)"
      R"("today":{"month":3,"month_name":"mars","unpaid":[],"vacants":[],"year":2025},)"
      R"("version":"0.2.0"})";
  // The expected text lists keys in alphabetical order, and the reference objects built below in
  // other orders compare equal, so the output order does not follow insertion. Money figures are
  // written with a decimal part, as in 0.0.
  EXPECT_EQ(json::write_compact(build_workspace(AppState{}, at)), expected);
}

TEST(workspace_test, token_is_only_present_or_not) {
  struct Case {
    const char* name;
    std::string token;
    bool present;
  };
  // Blank after trimming, including non-ASCII white-space sequences, means absent. Only the
  // presence flag is exposed.
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"spaces only", "   ", false},
      {"unicode white space only", "\xC2\xA0\t\xE3\x80\x80\n", false},
      {"real token", "hvtok_Secret-4821", true},
      {"real token with spaces around", "  hvtok_Secret-4821 ", true},
  };
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s;
    s.sync.token = c.token;
    const json::Value ws = build_workspace(s, at);
    EXPECT_EQ(member(member(ws, "sync"), "token_present").as_bool(), c.present);
    if (c.present) {
      // The token's text itself must never appear in the written workspace.
      EXPECT_EQ(json::write_compact(ws).find("hvtok_Secret"), std::string::npos);
    }
  }
}

TEST(workspace_test, vacant_property_entry_and_its_yield) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  // b1 has a price but no tenant, so its yield is 0.0. b2 has a price of 0, so its yield is null.
  // Vacant names follow property order.
  s.biens = {bien("b1", "Studio", {.prix_achat = 100000}), bien("b2", "Garage")};
  const json::Value ws = build_workspace(s, at);
  const json::Array& biens = member(ws, "biens").as_array();
  ASSERT_EQ(biens.size(), 2u);
  EXPECT_EQ(member(biens[0], "locataire").as_string(), "Vacant");
  EXPECT_EQ(json::write_compact(member(biens[0], "rendement_brut")), "0.0");
  EXPECT_TRUE(member(biens[1], "rendement_brut").is_null());
  EXPECT_EQ(json::write_compact(member(member(ws, "today"), "vacants")), R"(["Studio","Garage"])");
}

TEST(workspace_test, property_entry_of_a_let_property) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  s.biens = {bien("b1", "T2 Lyon", {.prix_achat = 130000})};
  s.biens[0].credit_mensualite = 400;
  s.biens[0].surface = 42.5;
  // l0 has left, so the shown tenant is the first active one. Cashflow is 2 × 650 − 400 = 900. The
  // yield is 1300 × 12 / 130000 × 100 = 12.0.
  s.locataires = {tenant("l0", "b1", "Ancien", kEndedRent), tenant("l1", "b1", "Durand", kRent),
                  tenant("l2", "b1", "Second", kRent)};
  const json::Value ws = build_workspace(s, at);
  EXPECT_EQ(json::write_compact(member(ws, "biens")),
            R"([{"adresse":"","cashflow":900.0,"code_postal":"","credit_mensualite":400.0,)"
            R"("id":"b1","locataire":"Durand","nom":"T2 Lyon","notes":"","prix_achat":130000.0,)"
            R"("rendement_brut":12.0,"surface":42.5,"type_bien":"","ville":""}])");
}

TEST(workspace_test, non_finite_figures_are_null) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  s.biens = {bien("b1", "T2", {.prix_achat = 1000})};
  // An infinite surface, and rents whose sum overflows to infinity, must turn into null wherever
  // they are shown.
  s.biens[0].surface = std::numeric_limits<double>::infinity();
  s.locataires = {tenant("l1", "b1", "Durand", kRent)};
  s.locataires[0].loyer = 1.7e308;
  s.locataires[0].charges = 1.7e308;
  const json::Value ws = build_workspace(s, at);
  const json::Value& entry = member(ws, "biens").as_array()[0];
  EXPECT_TRUE(member(entry, "surface").is_null());
  EXPECT_TRUE(member(entry, "cashflow").is_null());
  EXPECT_TRUE(member(entry, "rendement_brut").is_null());
  EXPECT_TRUE(member(member(ws, "calendar").as_array()[0], "montant").is_null());
  EXPECT_TRUE(member(member(member(ws, "today"), "unpaid").as_array()[0], "montant").is_null());
}

TEST(workspace_test, inactive_tenant_has_no_calendar_row_and_occupies_nothing) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  s.biens = {bien("b1", "Studio")};
  s.locataires = {tenant("l1", "b1", "Parti", kEndedRent)};
  const json::Value ws = build_workspace(s, at);
  // A tenant who left is still listed with the tenants, but has no calendar row, occupies no
  // property and owes nothing.
  EXPECT_EQ(member(ws, "locataires").as_array().size(), 1u);
  EXPECT_TRUE(member(ws, "calendar").as_array().empty());
  EXPECT_EQ(member(member(ws, "biens").as_array()[0], "locataire").as_string(), "Vacant");
  EXPECT_TRUE(member(member(ws, "today"), "unpaid").as_array().empty());
}

TEST(workspace_test, calendar_cells_of_the_current_year) {
  struct Case {
    const char* name;
    std::vector<Paiement> paiements;
    std::vector<int> paid;  // months shown as paid
  };
  // A payment counts as paid unless its statut is exactly "annule", so an empty or odd statut
  // counts. Months outside 1 to 12 and other years show in no cell. The paiements list still holds
  // every payment.
  const std::vector<Case> cases = {
      {"cancelled and paid March",
       {payment("l1", 3, 2025, "annule"), payment("l1", 3, 2025, "paye")},
       {3}},
      {"cancelled March only", {payment("l1", 3, 2025, "annule")}, {}},
      {"month 13 shows nowhere", {payment("l1", 13, 2025, "paye")}, {}},
      {"month 0 shows nowhere", {payment("l1", 0, 2025, "paye")}, {}},
      {"December and January", {payment("l1", 12, 2025, ""), payment("l1", 1, 2025, "x")}, {1, 12}},
      {"other years show nowhere",
       {payment("l1", 5, 2024, "paye"), payment("l1", 6, 2026, "")},
       {}},
      {"another tenant's payment", {payment("l2", 4, 2025, "paye")}, {}},
  };
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s;
    s.locataires = {tenant("l1", "b1", "Durand", kRent)};
    s.paiements = c.paiements;
    const json::Value ws = build_workspace(s, at);
    std::vector<bool> expected(12, false);
    // Month m maps to index m − 1.
    for (int m : c.paid) expected[static_cast<size_t>(m - 1)] = true;
    EXPECT_EQ(paid_months(ws, 0), expected);
    EXPECT_EQ(member(ws, "paiements").as_array().size(), c.paiements.size());
  }
}

TEST(workspace_test, calendar_row_and_unpaid_entry_of_a_tenant_without_property) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  // The tenant's property does not exist. The calendar row is still built, and the unpaid entry
  // uses the fallback name "bien".
  s.locataires = {tenant("l1", "nowhere", "Martin", kRent)};
  const json::Value ws = build_workspace(s, at);
  const std::string row = json::write_compact(member(ws, "calendar").as_array()[0]);
  // In key order, "months" follows "montant", so the prefix holds every scalar field except "nom".
  EXPECT_EQ(row.substr(0, row.find("\"months\"")),
            R"({"bien_id":"nowhere","locataire_id":"l1","montant":650.0,)");
  EXPECT_NE(row.find(R"([{"mois":1,"paye":false},{"mois":2,"paye":false},)"), std::string::npos);
  EXPECT_EQ(json::write_compact(member(member(ws, "today"), "unpaid")),
            R"([{"bien_id":"nowhere","bien_nom":"bien","locataire_id":"l1","montant":650.0,)"
            R"("nom":"Martin"}])");
}

TEST(workspace_test, today_names_the_current_utc_month) {
  // A late day of month 8, checked by its month number, its French name and an unchanged year.
  const FigureMonth at = test::month_at(test::utc_seconds(2026, 8, 31, 12));
  const json::Value ws = build_workspace(AppState{}, at);
  EXPECT_EQ(json::write_compact(member(ws, "today")),
            R"({"month":8,"month_name":"août","unpaid":[],"vacants":[],"year":2026})");
}

// ---------------------------------------------------------------------------
// A plain reference: every figure computed by the nested scans described for
// the workspace, one scan per property, per tenant and per month.

double ref_cashflow(const AppState& s, const std::string& id) {
  // Sums loyer plus charges of each active tenant on this property.
  double a = 0;
  for (const Locataire& l : s.locataires)
    if (l.actif && l.bien_id == id) a += l.loyer + l.charges;
  double b = 0;
  // Only the first property with this id gives the loan payment, so duplicate ids share it.
  for (const Bien& x : s.biens)
    if (x.id == id) {
      b = x.credit_mensualite;
      break;
    }
  double c = 0;
  // Each charge is divided by 12 before it is added, and the result is (a − b) − c. This exact
  // order fixes the last bits that the indexed code must reproduce.
  for (const Charge& ch : s.charges)
    if (ch.bien_id == id) c += ch.montant / 12;
  return (a - b) - c;
}

// Infinity and NaN become null, the rule that every shown figure follows.
json::Value ref_number(double d) { return std::isfinite(d) ? json::Value(d) : json::Value(); }

json::Value ref_rendement(const AppState& s, const std::string& id) {
  for (const Bien& x : s.biens) {
    if (x.id != id) continue;
    // A price of zero or below gives null, and so does an id that no property has.
    if (x.prix_achat <= 0) return json::Value();
    double sum = 0;
    for (const Locataire& l : s.locataires)
      if (l.actif && l.bien_id == id) sum += (l.loyer + l.charges) * 12;
    return ref_number(sum / x.prix_achat * 100);
  }
  return json::Value();
}

// The first active tenant in list order occupies the property.
const Locataire* ref_first_tenant(const AppState& s, const std::string& bien_id) {
  for (const Locataire& l : s.locataires)
    if (l.actif && l.bien_id == bien_id) return &l;
  return nullptr;
}

bool ref_paid(const AppState& s, const std::string& locataire_id, std::uint32_t m, int year) {
  for (const Paiement& p : s.paiements) {
    if (p.locataire_id != locataire_id || p.mois != m || p.annee != year) continue;
    // Only the exact text "annule" cancels, so "Annule" and "annulé" count as paid.
    if (p.statut == "annule") continue;
    return true;
  }
  return false;
}

std::vector<UnpaidRent> ref_unpaid(const AppState& s, std::uint32_t month, int year) {
  std::vector<UnpaidRent> out;
  for (const Locataire& l : s.locataires) {
    if (!l.actif || ref_paid(s, l.id, month, year)) continue;
    // The fallback name used when no property has the tenant's bien id.
    std::string bien_nom = "bien";
    for (const Bien& b : s.biens)
      if (b.id == l.bien_id) {
        bien_nom = b.nom;
        break;
      }
    // The amount owed is loyer plus charges, unrounded.
    out.push_back({l.id, l.nom, l.bien_id, bien_nom, l.loyer + l.charges});
  }
  return out;
}

std::vector<std::string> ref_vacant(const AppState& s) {
  std::vector<std::string> out;
  // One name per property entry with no active tenant, so duplicate ids can each be listed.
  for (const Bien& b : s.biens)
    if (ref_first_tenant(s, b.id) == nullptr) out.push_back(b.nom);
  return out;
}

std::string ref_join(const std::vector<std::string>& v, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

std::string ref_next_action(const AppState& s, std::uint32_t month, int year) {
  // The first rule that holds wins: no property, then a blank landlord name, then vacancies, then
  // unpaid rents.
  if (s.biens.empty()) return "ajouter_premier_bien";
  if (is_blank(s.bailleur.nom)) return "renseigner_bailleur_quittances";
  if (!ref_vacant(s).empty()) return "relancer_vacants";
  if (!ref_unpaid(s, month, year).empty()) return "encaisser_loyers_du_mois";
  return "rien_de_bloquant";
}

double ref_total(const AppState& s) {
  double cf = 0;
  // Sums over property entries, so a repeated id adds its cashflow once per entry.
  for (const Bien& b : s.biens) cf += ref_cashflow(s, b.id);
  return cf;
}

std::string ref_reading(const AppState& s, std::uint32_t month, int year) {
  std::vector<std::string> unpaid;
  for (const UnpaidRent& r : ref_unpaid(s, month, year))
    unpaid.push_back(r.nom + " (" + format_amount(r.montant, 0) + " €)");
  const std::vector<std::string> vacant = ref_vacant(s);
  return "Je lis le poste : " + std::to_string(s.biens.size()) + " bien(s), cash-flow " +
         format_amount(ref_total(s), 0) +
         " €/mois. Vacants : " + (vacant.empty() ? "aucun" : ref_join(vacant, ", ")) +
         ". Loyers du mois non saisis : " + (unpaid.empty() ? "aucun" : ref_join(unpaid, ", ")) +
         ". Je n'ai pas de carte Hoguet. Le crédit, c'est Naelis Vennic (ORIAS 40417733).";
}

json::Array ref_strings(const std::vector<std::string>& v) {
  return json::Array(v.begin(), v.end());
}

json::Value ref_portfolio(const AppState& s, std::uint32_t month, int year) {
  std::vector<std::string> resume;
  for (const Bien& b : s.biens)
    resume.push_back(b.nom + " (" + format_amount(ref_cashflow(s, b.id), 0) + " €/mois CF)");
  std::vector<std::string> names;
  for (const UnpaidRent& r : ref_unpaid(s, month, year)) names.push_back(r.nom);
  // Built in an arbitrary key order, since the writer's output does not depend on it.
  return json::Object{{"vacants", ref_vacant(s).size()},
                      {"vacant_names", ref_strings(ref_vacant(s))},
                      {"unpaid_names", ref_strings(names)},
                      {"resume", ref_join(resume, " · ")},
                      {"next_action", ref_next_action(s, month, year)},
                      {"nb_biens", s.biens.size()},
                      {"cashflow_mensuel", ref_number(ref_total(s))},
                      {"bailleur", s.bailleur.nom}};
}

json::Value ref_bien(const AppState& s, const Bien& b) {
  // The shown tenant is the first active one, or "Vacant".
  const Locataire* l = ref_first_tenant(s, b.id);
  return json::Object{{"ville", b.ville},
                      {"type_bien", b.type_bien},
                      {"surface", ref_number(b.surface)},
                      {"rendement_brut", ref_rendement(s, b.id)},
                      {"prix_achat", ref_number(b.prix_achat)},
                      {"notes", b.notes},
                      {"nom", b.nom},
                      {"locataire", l ? l->nom : "Vacant"},
                      {"id", b.id},
                      {"credit_mensualite", ref_number(b.credit_mensualite)},
                      {"code_postal", b.code_postal},
                      {"cashflow", ref_number(ref_cashflow(s, b.id))},
                      {"adresse", b.adresse}};
}

json::Value ref_calendar(const AppState& s, int year) {
  json::Array rows;
  for (const Locataire& l : s.locataires) {
    if (!l.actif) continue;
    json::Array months;
    for (std::uint32_t m = 1; m <= 12; ++m)
      months.push_back(json::Object{{"paye", ref_paid(s, l.id, m, year)}, {"mois", m}});
    rows.push_back(json::Object{{"nom", l.nom},
                                {"months", months},
                                {"montant", ref_number(l.loyer + l.charges)},
                                {"locataire_id", l.id},
                                {"bien_id", l.bien_id}});
  }
  return rows;
}

json::Value ref_today(const AppState& s, std::uint32_t month, int year) {
  json::Array unpaid;
  for (const UnpaidRent& r : ref_unpaid(s, month, year))
    unpaid.push_back(json::Object{{"nom", r.nom},
                                  {"montant", ref_number(r.montant)},
                                  {"locataire_id", r.locataire_id},
                                  {"bien_nom", r.bien_nom},
                                  {"bien_id", r.bien_id}});
  return json::Object{{"year", year},
                      {"vacants", ref_strings(ref_vacant(s))},
                      {"unpaid", unpaid},
                      {"month_name", french_month_name(month)},
                      {"month", month}};
}

json::Value ref_workspace(const AppState& s, const std::string& dir, std::uint32_t month,
                          int year) {
  json::Array biens;
  for (const Bien& b : s.biens) biens.push_back(ref_bien(s, b));
  // The record lists go through the same *_to_value writers as the real code, so only the computed
  // parts are rebuilt here.
  return json::Object{{"version", "0.2.0"},
                      {"today", ref_today(s, month, year)},
                      {"sync", json::Object{{"token_present", !is_blank(s.sync.token)},
                                            {"last_sync", s.sync.last_sync},
                                            {"last_ping", s.sync.last_ping},
                                            {"last_error", s.sync.last_error},
                                            {"base_url", s.sync.base_url}}},
                      {"portfolio", ref_portfolio(s, month, year)},
                      {"paiements", paiements_to_value(s.paiements)},
                      {"next_action", ref_next_action(s, month, year)},
                      {"locataires", locataires_to_value(s.locataires)},
                      {"data_dir", dir},
                      {"contract", "2026-08-zelvo-desktop-2"},
                      {"chat", chat_turns_to_value(s.chat)},
                      {"charges", charges_to_value(s.charges)},
                      {"calendar", ref_calendar(s, year)},
                      {"brief", ref_reading(s, month, year)},
                      {"biens", biens},
                      {"bailleur", bailleur_to_value(s.bailleur)}};
}

// A small portfolio with repeated ids, missing properties, cancelled and
// odd-month payments and inactive tenants, amounts with cents so that the
// order of additions shows in the last bits.
AppState random_portfolio(std::mt19937& rng) {
  // A value in [0, n) taken by modulo from the generator.
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Whole cents plus 0.1, so no amount is ever zero and sums carry fractions whose rounding
  // depends on the order of additions.
  auto amount = [&](int hi) { return static_cast<double>(pick(hi * 100)) / 100.0 + 0.1; };
  // Near misses of "annule" that must still count as paid.
  const std::vector<std::string> statuts = {"annule", "", "paye", "Annule", "annulé"};
  AppState s;
  s.bailleur.nom =
      std::vector<std::string>{"Mme Roux", " \xC2\xA0", ""}[static_cast<size_t>(pick(3))];
  s.sync.token = pick(2) ? "tok" : " ";
  const int nb_biens = pick(7);
  for (int i = 0; i < nb_biens; ++i) {
    // Property ids come from b0 to b4 across up to six entries, so they repeat. Tenants point at
    // b0 to b6, so some point at no property.
    Bien b = bien("b" + std::to_string(pick(5)), "Bien " + std::to_string(i));
    b.prix_achat = pick(4) == 0 ? 0 : amount(200000);
    b.credit_mensualite = amount(900);
    s.biens.push_back(b);
  }
  for (int i = 0, n = pick(12); i < n; ++i) {
    Locataire l = tenant("l" + std::to_string(pick(8)), "b" + std::to_string(pick(7)),
                         "Loc " + std::to_string(i), {.actif = pick(4) != 0});
    l.loyer = amount(1500);
    l.charges = amount(150);
    s.locataires.push_back(l);
  }
  for (int i = 0, n = pick(60); i < n; ++i) {
    // Tenant ids l0 to l8 against tenants l0 to l7, so some payments name nobody. Months run from
    // 0 to 13 and years from 2024 to 2026.
    s.paiements.push_back(payment("l" + std::to_string(pick(9)),
                                  static_cast<std::uint32_t>(pick(14)), 2024 + pick(3),
                                  statuts[static_cast<size_t>(pick(5))]));
  }
  for (int i = 0, n = pick(10); i < n; ++i) {
    Charge c;
    c.bien_id = "b" + std::to_string(pick(7));
    c.montant = amount(3000);
    s.charges.push_back(c);
  }
  return s;
}

TEST(workspace_test, indexed_figures_equal_the_plain_nested_scans) {
  test::TempHome home;
  // A fixed seed, so every run draws the same 300 portfolios.
  std::mt19937 rng(20250307);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Cycles through months 1 to 12 of 2025, matching the FigureMonth that is passed in.
    const int month = 1 + round % 12;
    const FigureMonth at = test::month_at(test::utc_seconds(2025, month, 15, 12));
    const AppState s = random_portfolio(rng);
    const std::string expected = json::write_compact(
        ref_workspace(s, home.data_dir(), static_cast<std::uint32_t>(month), 2025));
    EXPECT_EQ(json::write_compact(build_workspace(s, at)), expected);
    EXPECT_EQ(json::write_compact(local_portfolio(s, at)),
              json::write_compact(ref_portfolio(s, static_cast<std::uint32_t>(month), 2025)));
    EXPECT_EQ(portfolio_reading(s, at), ref_reading(s, static_cast<std::uint32_t>(month), 2025));
    for (const Bien& b : s.biens) {
      // Each property's cashflow, compared after the same null rule for non-finite values.
      EXPECT_EQ(json::write_compact(figure_to_value(cashflow_bien(s, b.id))),
                json::write_compact(ref_number(ref_cashflow(s, b.id))));
    }
  }
}

}  // namespace
}  // namespace hv
