#include "workspace/figure_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hv {
namespace {

Bien bien(std::string id, std::string nom, double credit, double prix) {
  Bien b;
  b.id = std::move(id);
  b.nom = std::move(nom);
  b.credit_mensualite = credit;
  b.prix_achat = prix;
  return b;
}

Locataire tenant(std::string id, std::string bien_id, std::string nom, double loyer, bool actif) {
  Locataire l;
  l.id = std::move(id);
  l.bien_id = std::move(bien_id);
  l.nom = std::move(nom);
  l.loyer = loyer;
  l.charges = 0.1;
  l.actif = actif;
  return l;
}

Paiement payment(std::string locataire_id, std::uint32_t mois, std::int32_t annee,
                 std::string statut) {
  Paiement p;
  p.locataire_id = std::move(locataire_id);
  p.mois = mois;
  p.annee = annee;
  p.statut = std::move(statut);
  return p;
}

AppState sample() {
  AppState s;
  s.biens = {bien("b1", "Premier", 100.3, 90000), bien("b1", "Doublon", 7, 1),
             bien("b2", "Vide", 0, 0)};
  s.locataires = {
      tenant("l0", "b1", "Parti", 900, false), tenant("l1", "b1", "Durand", 600.7, true),
      tenant("l2", "b1", "Second", 333.3, true), tenant("l3", "ghost", "Martin", 1, true)};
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
