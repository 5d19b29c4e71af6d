/*
 * Checks that a FigureIndex built once from an AppState and a year gives bit-for-bit the same
 * figures as the reference scans in test support, which walk the whole state for each id.
 * build_figure_index runs first; the indexed_* lookups and compute_portfolio_figures then read
 * that index together with the state it was built from, so the state must not change in between.
 * Every comparison uses exact double equality, so the index has to add amounts in the same order
 * as the scans. The fixtures mix duplicate ids, missing properties, inactive tenants and
 * out-of-range payments to pin down which record wins.
 */
#include "workspace/figure_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/figure_scans.h"
#include "support/record_builders.h"

namespace hv {
namespace {

using test::bien;
using test::payment;
using test::tenant;

// Small fixture: "b1" appears twice, so the first entry's price and loan must win. "b2" has no
// tenant, l0 is inactive, l3 rents a property that does not exist, and the same charge is listed
// twice.
AppState sample() {
  AppState s;
  s.biens = {bien("b1", "Premier", {.prix_achat = 90000, .credit_mensualite = 100.3}),
             bien("b1", "Doublon", {.prix_achat = 1, .credit_mensualite = 7}), bien("b2", "Vide")};
  s.locataires = {tenant("l0", "b1", "Parti", {.loyer = 900, .charges = 0.1, .actif = false}),
                  tenant("l1", "b1", "Durand", {.loyer = 600.7, .charges = 0.1}),
                  tenant("l2", "b1", "Second", {.loyer = 333.3, .charges = 0.1}),
                  tenant("l3", "ghost", "Martin", {.loyer = 1, .charges = 0.1})};
  Charge c;
  c.bien_id = "b1";
  c.montant = 1000.01;
  s.charges = {c, c};
  return s;
}

// Besides the index, also checks that the public per-id functions agree with the scans. "ghost"
// has a tenant but no property, and "none" matches nothing at all.
TEST(figure_index_test, gives_the_same_doubles_as_the_per_id_figures) {
  const AppState s = sample();
  const FigureIndex index = build_figure_index(s, 2025);
  for (const char* id : {"b1", "b2", "ghost", "none"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(indexed_cashflow(index, id), test::scan_cashflow(s, id));
    EXPECT_EQ(indexed_rendement(index, id), test::scan_rendement(s, id));
    EXPECT_EQ(cashflow_bien(s, id), test::scan_cashflow(s, id));
    EXPECT_EQ(rendement_brut_bien(s, id), test::scan_rendement(s, id));
  }
}

// A portfolio with every awkward case mixed in: repeated property ids,
// tenants of missing properties, inactive tenants, cancelled, repeated and
// out-of-range payments, amounts whose sums depend on their order.
AppState mixed_portfolio() {
  AppState s;
  std::uint32_t seed = 12345;
  // Fixed-seed generator, so the portfolio is identical on every run; each call yields a value in
  // 0..n-1.
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Thirty properties drawn from twenty ids force repeated ids, and roughly a third of them get a
  // zero price.
  for (int i = 0; i < 30; ++i) {
    std::string id = "b" + std::to_string(next(20));
    const double credit = next(900) / 7.0;
    const double prix = next(3) == 0 ? 0.0 : 50000.0 + next(200000) / 3.0;
    s.biens.push_back(bien(id, "Bien " + std::to_string(i),
                           {.prix_achat = prix, .credit_mensualite = credit}));
  }
  // Tenant ids and property ids come from wider ranges than the property list uses. As a result
  // tenant ids repeat, many tenants point at missing properties, and about one in four tenants is
  // inactive.
  for (int i = 0; i < 60; ++i) {
    std::string id = "l" + std::to_string(next(50));
    std::string bien_id = "b" + std::to_string(next(40));
    const double loyer = next(150000) / 100.0;
    const bool actif = next(4) != 0;
    const double charges = next(20000) / 100.0;
    s.locataires.push_back(tenant(id, bien_id, "Locataire " + std::to_string(i),
                                  {.loyer = loyer, .charges = charges, .actif = actif}));
  }
  const char* statuts[] = {"paye", "annule", "", "Annule"};
  // Payments also name tenant ids that were never drawn. Months run from 0 to 13, so some fall
  // outside 1..12, across two years, with statuts that include an empty and a capitalised one.
  for (int i = 0; i < 400; ++i) {
    s.paiements.push_back(payment("l" + std::to_string(next(55)), next(14),
                                  2024 + static_cast<std::int32_t>(next(2)), statuts[next(4)]));
  }
  for (int i = 0; i < 40; ++i) {
    Charge c;
    c.bien_id = "b" + std::to_string(next(25));
    c.montant = next(500000) / 100.0;
    s.charges.push_back(c);
  }
  return s;
}

TEST(figure_index_test, agrees_with_the_plain_scans_on_a_mixed_portfolio) {
  const AppState s = mixed_portfolio();
  // The portfolio holds vacant properties, and rents both paid and unpaid.
  ASSERT_FALSE(test::scan_vacant_names(s).empty());
  // No payment is dated 1999, so that month lists every active tenant; a smaller count for March
  // 2025 proves that some of its rents are settled.
  const size_t unpaid_in_march = test::scan_unpaid(s, FigureMonth{3, 2025}).size();
  ASSERT_GT(unpaid_in_march, 0u);
  ASSERT_LT(unpaid_in_march, test::scan_unpaid(s, FigureMonth{3, 1999}).size());
  for (std::int32_t year : {2024, 2025}) {
    const FigureIndex index = build_figure_index(s, year);
    // Ids up to b41 include some that no property or tenant uses, and those must give the same
    // empty figures.
    for (int i = 0; i < 42; ++i) {
      const std::string id = "b" + std::to_string(i);
      SCOPED_TRACE(id);
      EXPECT_EQ(indexed_cashflow(index, id), test::scan_cashflow(s, id));
      EXPECT_EQ(indexed_rendement(index, id), test::scan_rendement(s, id));
    }
    EXPECT_EQ(indexed_vacant_names(s, index), test::scan_vacant_names(s));
    for (std::uint32_t month = 1; month <= 12; ++month) {
      SCOPED_TRACE(month);
      const FigureMonth at{month, year};
      // One call yields unpaid rents, vacant names and one cashflow per property entry, duplicates
      // included, in list order.
      const PortfolioFigures f = compute_portfolio_figures(s, index, at);
      EXPECT_EQ(f.unpaid, test::scan_unpaid(s, at));
      EXPECT_EQ(f.vacant_names, test::scan_vacant_names(s));
      ASSERT_EQ(f.cashflows.size(), s.biens.size());
      for (size_t i = 0; i < s.biens.size(); ++i) {
        EXPECT_EQ(f.cashflows[i], test::scan_cashflow(s, s.biens[i].id));
      }
    }
  }
}

// The index keeps the first property per id and the first active tenant per property; l0 comes
// first but is inactive, so Durand wins.
TEST(figure_index_test, first_property_and_first_active_tenant_win) {
  const AppState s = sample();
  const FigureIndex index = build_figure_index(s, 2025);
  EXPECT_EQ(index.first_bien.at("b1")->nom, "Premier");
  ASSERT_NE(indexed_first_tenant(index, "b1"), nullptr);
  EXPECT_EQ(indexed_first_tenant(index, "b1")->nom, "Durand");
  EXPECT_EQ(indexed_first_tenant(index, "b2"), nullptr);
  EXPECT_EQ(indexed_vacant_names(s, index), std::vector<std::string>{"Vide"});
}

// Month 1 has only a cancelled payment and month 2 has a cancelled and a paid one. Month 3 is of
// the wrong year, 0 and 13 are out of range, and the empty statut of month 12 counts as paid,
// which leaves exactly 2 and 12.
TEST(figure_index_test, paid_months_hold_counting_payments_of_the_year_only) {
  AppState s = sample();
  s.paiements = {payment("l1", 1, 2025, "annule"), payment("l1", 2, 2025, "annule"),
                 payment("l1", 2, 2025, "paye"),   payment("l1", 3, 2024, "paye"),
                 payment("l1", 0, 2025, "paye"),   payment("l1", 13, 2025, "paye"),
                 payment("l1", 12, 2025, "")};
  const FigureIndex index = build_figure_index(s, 2025);
  std::vector<std::uint32_t> paid;
  for (std::uint32_t m = 0; m <= 13; ++m) {
    if (indexed_paid(index, "l1", m)) paid.push_back(m);
  }
  EXPECT_EQ(paid, (std::vector<std::uint32_t>{2, 12}));
  EXPECT_FALSE(indexed_paid(index, "l2", 2));
}

// Only l2 paid for May, so l1 and the tenant of the missing property stay unpaid, the latter under
// the fallback name "bien", and l0 is skipped as inactive. The total is summed left to right from
// zero, and the vacant "b2" decides next_action.
TEST(figure_index_test, shared_figures_list_unpaid_rents_in_tenant_order) {
  AppState s = sample();
  s.bailleur.nom = "Mme Roux";
  s.paiements = {payment("l2", 5, 2025, "paye")};
  const FigureIndex index = build_figure_index(s, 2025);
  const PortfolioFigures f = compute_portfolio_figures(s, index, FigureMonth{5, 2025});
  ASSERT_EQ(f.unpaid.size(), 2u);
  EXPECT_EQ(f.unpaid[0].locataire_id, "l1");
  EXPECT_EQ(f.unpaid[1].bien_nom, "bien");
  EXPECT_EQ(f.cashflows.size(), 3u);
  EXPECT_EQ(f.cashflow_total, (0.0 + f.cashflows[0] + f.cashflows[1]) + f.cashflows[2]);
  EXPECT_EQ(f.next_action, "relancer_vacants");
}

}  // namespace
}  // namespace hv
