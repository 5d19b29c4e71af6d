#include "workspace/figure_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/record_builders.h"

namespace hv {
namespace {

using test::bien;
using test::payment;
using test::tenant;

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

TEST(figure_index_test, gives_the_same_doubles_as_the_per_id_figures) {
  const AppState s = sample();
  const FigureIndex index = build_figure_index(s, 2025);
  for (const char* id : {"b1", "b2", "ghost", "none"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(indexed_cashflow(index, id), cashflow_bien(s, id));
    EXPECT_EQ(indexed_rendement(index, id), rendement_brut_bien(s, id));
  }
}

TEST(figure_index_test, first_property_and_first_active_tenant_win) {
  const AppState s = sample();
  const FigureIndex index = build_figure_index(s, 2025);
  EXPECT_EQ(index.first_bien.at("b1")->nom, "Premier");
  ASSERT_NE(indexed_first_tenant(index, "b1"), nullptr);
  EXPECT_EQ(indexed_first_tenant(index, "b1")->nom, "Durand");
  EXPECT_EQ(indexed_first_tenant(index, "b2"), nullptr);
  EXPECT_EQ(indexed_vacant_names(s, index), std::vector<std::string>{"Vide"});
}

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
