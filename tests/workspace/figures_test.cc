/*
 * Pins the per-property and portfolio figures derived from an AppState: monthly cashflow, gross
 * yield, vacant properties, unpaid rents for a FigureMonth, the suggested next action, and their
 * text and JSON renderings. Month-bound functions take a FigureMonth built from a fixed UTC time,
 * so the results never depend on the real clock. format_amount rounds the exact binary value half
 * to even, and that rounding shows in every reading and summary. Most cases start from one small
 * worked fixture and change a single field to isolate one rule.
 */
#include "workspace/figures.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/json_writer.h"
#include "support/fixed_clock.h"
#include "support/record_builders.h"

namespace hv {
namespace {

using test::bien;
using test::charge;
using test::payment;
using test::tenant;

// The worked example: 600 + 50 of rent, 400 of loan, 1200 a year of charges.
AppState lyon_state() {
  AppState s;
  s.bailleur.nom = "Mme Roux";
  // Cashflow is 600 + 50 of income, minus 400 of loan, minus 1200 / 12 = 100 of charges, giving
  // 150. Yield is 650 × 12 / 130000 × 100 = 6.
  s.biens = {bien("b1", "T2 Lyon", {.prix_achat = 130000, .credit_mensualite = 400})};
  s.locataires = {tenant("l1", "b1", "Durand", {.loyer = 600, .charges = 50})};
  s.charges = {charge("b1", 1200)};
  return s;
}

// Keeps only the tenant ids, in the order unpaid_this_month returns them.
std::vector<std::string> unpaid_ids(const AppState& s, FigureMonth at) {
  std::vector<std::string> ids;
  for (const UnpaidRent& r : unpaid_this_month(s, at)) ids.push_back(r.locataire_id);
  return ids;
}

// 14:05:59 prints as 14:05, so seconds are dropped rather than rounded up to the next minute.
TEST(figures_test, now_utc_text_has_minutes_and_no_seconds) {
  EXPECT_EQ(now_utc_text(utc_time(test::utc_seconds(2025, 3, 7, 14, 5, 59))),
            "2025-03-07 14:05 UTC");
}

// Month 0 falls back to janvier, while 13 and the largest uint32 fall back to the generic word
// "mois".
TEST(figures_test, french_month_names) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {0, "janvier"},   {1, "janvier"}, {2, "février"},       {8, "août"},
      {12, "décembre"}, {13, "mois"},   {4294967295u, "mois"}};
  for (const auto& [month, name] : cases) {
    SCOPED_TRACE(month);
    EXPECT_EQ(french_month_name(month), name);
  }
}

// Each case formats the double as it is actually stored. 2.675 sits just below the tie and goes
// down, while 0.125 and 0.375 are exact ties and go to the even digit. Signs survive rounding to
// zero, negative decimals act as zero, and non-finite values print as inf or nan.
TEST(figures_test, amounts_round_the_exact_double_ties_to_even) {
  struct Case {
    const char* name;
    double value;
    int decimals;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"half rounds down to even zero", 0.5, 0, "0"},
      {"one and a half rounds up to even", 1.5, 0, "2"},
      {"two and a half rounds down to even", 2.5, 0, "2"},
      {"three and a half rounds up to even", 3.5, 0, "4"},
      {"2.675 is stored below the tie", 2.675, 2, "2.67"},
      {"0.125 is an exact tie, to even", 0.125, 2, "0.12"},
      {"0.375 is an exact tie, to even", 0.375, 2, "0.38"},
      {"1234.5 to even below", 1234.5, 0, "1234"},
      {"1235.5 to even above", 1235.5, 0, "1236"},
      {"two decimals pad with zeros", 1234.5, 2, "1234.50"},
      {"650.5 owed", 650.5, 0, "650"},
      {"just above a tie rounds up", 0.5000000000000001, 0, "1"},
      {"zero", 0.0, 0, "0"},
      {"zero with decimals", 0.0, 2, "0.00"},
      {"negative", -150.0, 0, "-150"},
      {"negative tie to even", -2.5, 0, "-2"},
      {"negative rounding to zero keeps its sign", -0.4, 0, "-0"},
      {"negative zero keeps its sign", -0.0, 0, "-0"},
      {"no exponent for large values", 1e20, 0, "100000000000000000000"},
      {"no exponent for small values", 1e-7, 2, "0.00"},
      {"negative decimals count as none", 12.5, -1, "12"},
      {"infinity", std::numeric_limits<double>::infinity(), 0, "inf"},
      {"negative infinity", -std::numeric_limits<double>::infinity(), 2, "-inf"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_amount(c.value, c.decimals), c.expected);
  }
  // The largest finite double prints in full with no exponent, 309 digits long.
  EXPECT_EQ(format_amount(1.7976931348623157e308, 0).size(), 309u);
}

TEST(figures_test, cashflow_and_yield_of_the_worked_example) {
  const AppState s = lyon_state();
  EXPECT_EQ(cashflow_bien(s, "b1"), 150.0);
  EXPECT_EQ(rendement_brut_bien(s, "b1"), std::optional<double>(6.0));
}

// Without an active tenant, income drops to zero: -400 of loan minus 100 of monthly charges gives
// -500. Yield is 0 rather than absent because the price is still positive, the property becomes
// vacant, and no rent is owed.
TEST(figures_test, inactive_tenant_counts_for_nothing) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s = lyon_state();
  s.locataires[0].actif = false;
  EXPECT_EQ(cashflow_bien(s, "b1"), -500.0);
  EXPECT_EQ(rendement_brut_bien(s, "b1"), std::optional<double>(0.0));
  EXPECT_EQ(vacant_bien_names(s), std::vector<std::string>{"T2 Lyon"});
  EXPECT_TRUE(unpaid_this_month(s, at).empty());
}

// Yield needs a property with the id and a price above zero, and even 0.01 is enough.
TEST(figures_test, yield_is_absent_without_a_property_or_a_positive_price) {
  AppState s = lyon_state();
  EXPECT_EQ(rendement_brut_bien(s, "missing"), std::nullopt);
  s.biens[0].prix_achat = 0;
  EXPECT_EQ(rendement_brut_bien(s, "b1"), std::nullopt);
  s.biens[0].prix_achat = -1;
  EXPECT_EQ(rendement_brut_bien(s, "b1"), std::nullopt);
  s.biens[0].prix_achat = 0.01;
  EXPECT_TRUE(rendement_brut_bien(s, "b1").has_value());
}

// An id with no property still counts the tenants and charges filed under it: 100 of rent minus
// 120 / 12 = 10 gives 90. An id nobody uses gives 0.
TEST(figures_test, cashflow_of_an_unknown_id_counts_its_tenants_and_charges) {
  AppState s = lyon_state();
  s.locataires.push_back(tenant("l9", "ghost", "Fantôme", {.loyer = 100}));
  s.charges.push_back(charge("ghost", 120));
  EXPECT_EQ(cashflow_bien(s, "ghost"), 90.0);
  EXPECT_EQ(cashflow_bien(s, "nothing"), 0.0);
}

// Only an exact lowercase "annule" cancels a payment. Any other statut, even empty, capitalised or
// accented, settles the month, and one settling payment is enough whatever else is listed.
// Matching uses tenant id, month and year, not the payment's property.
TEST(figures_test, which_payments_settle_the_month) {
  struct Case {
    const char* name;
    std::vector<Paiement> paiements;
    bool unpaid;
  };
  const std::vector<Case> cases = {
      {"no payment", {}, true},
      {"cancelled only", {payment("l1", 3, 2025, "annule")}, true},
      {"cancelled then empty statut",
       {payment("l1", 3, 2025, "annule"), payment("l1", 3, 2025, "")},
       false},
      {"paid then cancelled",
       {payment("l1", 3, 2025, "paye"), payment("l1", 3, 2025, "annule")},
       false},
      {"capitalised Annule counts", {payment("l1", 3, 2025, "Annule")}, false},
      {"accented annulé counts", {payment("l1", 3, 2025, "annulé")}, false},
      {"last year's March", {payment("l1", 3, 2024, "paye")}, true},
      {"another month", {payment("l1", 2, 2025, "paye")}, true},
      {"another tenant", {payment("l2", 3, 2025, "paye")}, true},
      {"for another property still settles", {payment("l1", 3, 2025, "paye", "elsewhere")}, false},
  };
  // The last minute of March still counts as March 2025.
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 31, 23, 59));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = lyon_state();
    s.paiements = c.paiements;
    EXPECT_EQ(unpaid_this_month(s, at).size(), c.unpaid ? 1u : 0u);
  }
}

// The amount owed is rent plus charges, 400.5 + 0.25 = 400.75, and a missing property is named
// "bien". A tenant of another id does not let the fixture's property off: once its own tenant is
// removed, it is vacant.
TEST(figures_test, unpaid_rent_of_a_tenant_whose_property_is_missing) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s = lyon_state();
  s.locataires.push_back(tenant("l2", "nowhere", "Martin", {.loyer = 400.5, .charges = 0.25}));
  const std::vector<UnpaidRent> unpaid = unpaid_this_month(s, at);
  ASSERT_EQ(unpaid.size(), 2u);
  EXPECT_EQ(unpaid[0], (UnpaidRent{"l1", "Durand", "b1", "T2 Lyon", 650.0}));
  EXPECT_EQ(unpaid[1], (UnpaidRent{"l2", "Martin", "nowhere", "bien", 400.75}));
  EXPECT_TRUE(vacant_bien_names(s).empty());
  s.locataires.erase(s.locataires.begin());
  EXPECT_EQ(vacant_bien_names(s), std::vector<std::string>{"T2 Lyon"});
}

// Unpaid rents keep tenant list order, not name order, and a repeated property id resolves to its
// first name.
TEST(figures_test, unpaid_rents_follow_tenant_order_with_the_first_property_name) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  s.biens = {bien("b1", "Premier"), bien("b1", "Doublon")};
  s.locataires = {tenant("z", "b1", "Zoé", {.loyer = 1}), tenant("a", "b1", "Anne", {.loyer = 2})};
  EXPECT_EQ(unpaid_ids(s, at), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(unpaid_this_month(s, at)[1].bien_nom, "Premier");
}

// Each entry sharing "b1" gets the cashflow of that id, 500 - 100 = 400 using the first loan. The
// portfolio total therefore adds it twice to reach 800, and both resume items show 400.
TEST(figures_test, properties_sharing_an_id_use_the_first_loan_and_count_twice) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  s.bailleur.nom = "Mme Roux";
  s.biens = {bien("b1", "A", {.credit_mensualite = 100}),
             bien("b1", "B", {.credit_mensualite = 999})};
  s.locataires = {tenant("l1", "b1", "Durand", {.loyer = 500})};
  s.paiements = {payment("l1", 3, 2025, "paye")};
  EXPECT_EQ(cashflow_bien(s, "b1"), 400.0);
  EXPECT_EQ(
      json::write_compact(local_portfolio(s, at)),
      R"({"bailleur":"Mme Roux","cashflow_mensuel":800.0,"nb_biens":2,)"
      R"j("next_action":"rien_de_bloquant","resume":"A (400 €/mois CF) · B (400 €/mois CF)",)j"
      R"("unpaid_names":[],"vacant_names":[],"vacants":0})");
}

// Vacancy is judged per entry with no deduplication. The inactive tenant leaves b1 vacant and b3
// has no tenant, so "Studio" appears twice, in list order.
TEST(figures_test, vacant_names_keep_list_order_and_duplicates) {
  AppState s;
  s.biens = {bien("b1", "Studio"), bien("b2", "Loué"), bien("b3", "Studio")};
  s.locataires = {tenant("old", "b1", "Parti", {.loyer = 500, .actif = false}),
                  tenant("l2", "b2", "Ici", {.loyer = 500})};
  EXPECT_EQ(vacant_bien_names(s), (std::vector<std::string>{"Studio", "Studio"}));
}

// Rules are checked in the order listed: having no property beats a missing landlord, a landlord
// name of only blank characters counts as missing, and vacancies beat unpaid rents.
TEST(figures_test, next_action_takes_the_first_rule_that_holds) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState paid = lyon_state();
  paid.paiements = {payment("l1", 3, 2025, "paye")};
  AppState no_landlord = paid;
  no_landlord.bailleur.nom = " \xC2\xA0\t";
  AppState vacant = lyon_state();
  vacant.biens.push_back(bien("b2", "Studio"));
  struct Case {
    const char* name;
    AppState state;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"no property, even without a landlord", AppState{}, "ajouter_premier_bien"},
      {"landlord of white space only", no_landlord, "renseigner_bailleur_quittances"},
      {"a vacant property before unpaid rents", vacant, "relancer_vacants"},
      {"an unpaid rent", lyon_state(), "encaisser_loyers_du_mois"},
      {"everything settled", paid, "rien_de_bloquant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(next_action(c.state, at), c.expected);
  }
}

// With no data, the reading still reports zero properties and zero cashflow, and the summary falls
// back to an empty landlord and the first-property action.
TEST(figures_test, reading_and_summary_of_an_empty_state) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  const AppState s;
  EXPECT_EQ(portfolio_reading(s, at),
            "Je lis le poste : 0 bien(s), cash-flow 0 €/mois. Vacants : aucun. Loyers du mois non "
            "saisis : aucun. Je n'ai pas de carte Hoguet. Le crédit, c'est Naelis Vennic (ORIAS "
            "40417733).");
  EXPECT_EQ(json::write_compact(local_portfolio(s, at)),
            R"({"bailleur":"","cashflow_mensuel":0.0,"nb_biens":0,)"
            R"("next_action":"ajouter_premier_bien","resume":"","unpaid_names":[],)"
            R"("vacant_names":[],"vacants":0})");
}

// Two properties (one let, one vacant) and a tenant of a missing property.
AppState mixed_state() {
  // Studio has a 300 loan and only an inactive tenant, so it is vacant at -300; with b1's 150 the
  // total is -150. The landlord name keeps its padding.
  AppState s = lyon_state();
  s.bailleur.nom = "  Mme Roux ";
  s.biens.push_back(bien("b2", "Studio", {.credit_mensualite = 300}));
  s.locataires.push_back(tenant("l2", "nowhere", "Martin", {.loyer = 400.5}));
  s.locataires.push_back(tenant("l3", "b2", "Parti", {.loyer = 700, .actif = false}));
  return s;
}

// Martin owes 400.5, an exact tie, which formats to the even 400.
TEST(figures_test, reading_of_a_mixed_portfolio) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  EXPECT_EQ(portfolio_reading(mixed_state(), at),
            "Je lis le poste : 2 bien(s), cash-flow -150 €/mois. Vacants : Studio. Loyers du mois "
            "non saisis : Durand (650 €), Martin (400 €). Je n'ai pas de carte Hoguet. Le crédit, "
            "c'est Naelis Vennic (ORIAS 40417733).");
}

// The landlord name is written untrimmed, and the tenant of the missing property adds nothing to
// nb_biens.
TEST(figures_test, summary_of_a_mixed_portfolio_keeps_the_landlord_as_stored) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  EXPECT_EQ(json::write_compact(local_portfolio(mixed_state(), at)),
            R"({"bailleur":"  Mme Roux ","cashflow_mensuel":-150.0,"nb_biens":2,)"
            R"("next_action":"relancer_vacants",)"
            R"j("resume":"T2 Lyon (150 €/mois CF) · Studio (-300 €/mois CF)",)j"
            R"("unpaid_names":["Durand","Martin"],"vacant_names":["Studio"],"vacants":1})");
}

// A negative loan makes each cashflow +1.7e308, and their sum overflows to infinity. The JSON
// summary writes that total as null, the per-property items stay finite, and the reading prints
// inf.
TEST(figures_test, summary_writes_an_overflowing_cashflow_as_null) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  AppState s;
  s.bailleur.nom = "Mme Roux";
  s.biens = {bien("b1", "A", {.credit_mensualite = -1.7e308}),
             bien("b2", "B", {.credit_mensualite = -1.7e308})};
  const json::Value summary = local_portfolio(s, at);
  EXPECT_TRUE(summary.find("cashflow_mensuel")->is_null());
  const std::string each = format_amount(1.7e308, 0);
  EXPECT_EQ(summary.find("resume")->as_string(),
            "A (" + each + " €/mois CF) · B (" + each + " €/mois CF)");
  EXPECT_NE(portfolio_reading(s, at).find("cash-flow inf €/mois"), std::string::npos);
}

// 650.5 is a tie and rounds to 650, and names keep the order of the given list.
TEST(figures_test, item_texts) {
  const AppState s = lyon_state();
  EXPECT_EQ(resume_line(s, s.biens[0]), "T2 Lyon (150 €/mois CF)");
  EXPECT_EQ(unpaid_reading_item(UnpaidRent{"l1", "Durand", "b1", "T2", 650.5}), "Durand (650 €)");
  EXPECT_EQ(
      unpaid_tenant_names({UnpaidRent{"a", "Zoé", "", "", 0}, UnpaidRent{"b", "Ali", "", "", 0}}),
      (std::vector<std::string>{"Zoé", "Ali"}));
  EXPECT_TRUE(unpaid_tenant_names({}).empty());
}

// A December 2024 payment settles the last second of 2024 but not the first second of 2025, so the
// month comes from the clock time.
TEST(figures_test, month_bound_figures_follow_the_clock) {
  AppState s = lyon_state();
  s.paiements = {payment("l1", 12, 2024, "paye")};
  EXPECT_TRUE(
      unpaid_this_month(s, test::month_at(test::utc_seconds(2024, 12, 31, 23, 59, 59))).empty());
  EXPECT_EQ(unpaid_ids(s, test::month_at(test::utc_seconds(2025, 1, 1, 0, 0, 0))),
            std::vector<std::string>{"l1"});
}

}  // namespace
}  // namespace hv
