/*
 * Checks the local commands that change an AppState and save it to state.json under a temporary
 * home. Each command is called with a CallAt clock fixed at kNow, so generated dates and times are
 * predictable. Each test builds a state in memory, runs one or more commands, then compares the
 * in-memory state, the returned error text and often the file read back through saved_state.
 * Refused input is expected to leave both the state and the file untouched, while a failed save
 * keeps the in-memory change.
 */
#include "workspace/local_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "records/state_text_reader.h"
#include "support/fixed_clock.h"
#include "support/record_builders.h"
#include "support/temp_home.h"

namespace hv {
namespace {

// 2026-03-15 10:30:00 UTC.
constexpr std::time_t kNow = 1773570600;

using test::bien;
using test::tenant;

// The rent of every tenant of these tests.
constexpr test::TenantRent kRent{.loyer = 600, .charges = 50};

// Checks only the shape of the id: 36 characters, hyphens at 8, 13, 18 and 23, the version digit
// '4' at 14, and nothing but lowercase hex and hyphens. The digit at 19 is not checked.
bool is_uuid_v4(const std::string& id) {
  return id.size() == 36 && id[8] == '-' && id[13] == '-' && id[14] == '4' && id[18] == '-' &&
         id[23] == '-' && id.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

// The state as it stands in "state.json" now.
AppState saved_state(const test::TempHome& home) {
  // A missing file records a failure, but parsing still goes on with an empty text so the test can
  // report everything at once.
  auto text = test::read_file(home.data_file("state.json"));
  EXPECT_TRUE(text.has_value());
  auto state = parse_app_state(text.value_or(""));
  // The error is streamed only on failure, because calling error() on a success value is not
  // allowed.
  EXPECT_TRUE(state.has_value()) << (state ? "" : state.error());
  // On failure an empty AppState is returned, so the caller's comparison fails visibly instead of
  // the test stopping here.
  return state ? std::move(state).value() : AppState{};
}

TEST(local_commands_test, save_bien_refuses_blank_names_and_changes_nothing) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  // The blank names are empty, spaces only, tab and newline, and a non-ASCII byte sequence. Each
  // must be refused with the same message.
  for (const char* nom : {"", "   ", "\t\n", "\xC2\xA0"}) {
    SCOPED_TRACE(nom);
    auto r = save_bien(state, call, bien("", nom));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Nom du bien requis");
  }
  // Nothing was appended and no file was created, so a refusal stops before any save.
  EXPECT_TRUE(state.biens.empty());
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

TEST(local_commands_test, save_bien_replaces_by_exact_id_or_appends) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  // The start holds two records with id "b1" and one whose id is only spaces. This shows that
  // matching uses the exact string and is never trimmed.
  state.biens = {bien("b1", "Un"), bien("   ", "Espaces"), bien("b1", "Doublon")};
  ASSERT_TRUE(save_bien(state, call, bien("b1", "Un bis")).has_value());
  // " b1 " differs from "b1", so it is appended at index 3 rather than replacing anything.
  ASSERT_TRUE(save_bien(state, call, bien(" b1 ", "Avec espaces")).has_value());
  // A blank id is not matched to the existing blank-id entry. It gets a fresh uuid and is
  // appended, so three saves take the size from 3 to 5.
  ASSERT_TRUE(save_bien(state, call, bien("   ", "Nouveau")).has_value());
  ASSERT_EQ(state.biens.size(), 5u);
  EXPECT_EQ(state.biens[0].nom, "Un bis");  // the first of two equal ids only
  EXPECT_EQ(state.biens[1].nom, "Espaces");
  EXPECT_EQ(state.biens[2].nom, "Doublon");
  EXPECT_EQ(state.biens[3].id, " b1 ");
  EXPECT_TRUE(is_uuid_v4(state.biens[4].id)) << state.biens[4].id;
  // The file written after the last save equals the whole in-memory state.
  EXPECT_EQ(saved_state(home), state);
}

TEST(local_commands_test, save_replaces_the_record_whole) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  Bien full = bien("b1", "T2");
  full.ville = "Sète";
  full.surface = 42;
  state.biens = {full};
  // The incoming record replaces every field, so ville and surface fall back to the builder's
  // defaults instead of being merged.
  ASSERT_TRUE(save_bien(state, call, bien("b1", "T2")).has_value());
  EXPECT_EQ(state.biens[0], bien("b1", "T2"));
}

TEST(local_commands_test, delete_bien_cascades_by_each_records_own_bien_id) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  state.biens = {bien("b1", "Un"), bien("b2", "Deux")};
  state.locataires = {tenant("t1", "b1", "A", kRent), tenant("t2", "b2", "B", kRent)};
  // Each payment's own bien_id disagrees with its tenant's property. p1 names b1 but tenant t2
  // lives on b2; p2 names b2 but tenant t1 lives on b1.
  state.paiements = {Paiement{.id = "p1", .bien_id = "b1", .locataire_id = "t2"},
                     Paiement{.id = "p2", .bien_id = "b2", .locataire_id = "t1"}};
  state.charges = {Charge{.id = "c1", .bien_id = "b1", .montant = 10},
                   Charge{.id = "c2", .bien_id = "b2", .montant = 10}};
  // Deleting b1 removes p1 even though its tenant stays, and keeps p2 even though its tenant goes.
  ASSERT_TRUE(delete_bien(state, call, "b1").has_value());
  ASSERT_EQ(state.biens.size(), 1u);
  EXPECT_EQ(state.biens[0].id, "b2");
  ASSERT_EQ(state.locataires.size(), 1u);
  EXPECT_EQ(state.locataires[0].id, "t2");
  ASSERT_EQ(state.paiements.size(), 1u);
  EXPECT_EQ(state.paiements[0].id, "p2");  // kept: its own bien_id is b2
  ASSERT_EQ(state.charges.size(), 1u);
  EXPECT_EQ(state.charges[0].id, "c2");

  // An id that no property has still removes what names it, and saves.
  ASSERT_TRUE(delete_bien(state, call, "b2").has_value());
  EXPECT_TRUE(state.biens.empty() && state.locataires.empty() && state.paiements.empty());
  // An id that matches nothing is not an error, and the state on disk still equals the one in
  // memory.
  ASSERT_TRUE(delete_bien(state, call, "ghost").has_value());
  EXPECT_EQ(saved_state(home), state);
}

TEST(local_commands_test, save_locataire_requires_name_and_property_and_activates) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  // Each pair blanks the name, the property id, or both. Spaces count as blank, and all three get
  // one shared message.
  for (auto [nom, bien_id] : {std::pair{"", "b1"}, {"Lina", "  "}, {" ", " "}}) {
    auto r = save_locataire(state, call, tenant("", bien_id, nom, kRent));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Bien et nom locataire requis");
  }
  EXPECT_TRUE(state.locataires.empty());

  // The property id names no property, so the save does not check that the property exists. The
  // empty id is replaced by a uuid.
  Locataire ended = tenant("", "b-missing", "Lina", kRent);
  ended.actif = false;
  ASSERT_TRUE(save_locataire(state, call, ended).has_value());
  ASSERT_EQ(state.locataires.size(), 1u);
  // An actif of false in the payload is overridden, because saving a tenant makes it active.
  EXPECT_TRUE(state.locataires[0].actif);
  EXPECT_TRUE(is_uuid_v4(state.locataires[0].id));
}

TEST(local_commands_test, end_locataire_dates_the_end_once) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  state.locataires = {tenant("t1", "b1", "A", kRent), tenant("t2", "b1", "B", kRent)};
  // A date_sortie made only of spaces counts as not yet set.
  state.locataires[1].date_sortie = "  ";
  ASSERT_TRUE(end_locataire(state, call, "t1").has_value());
  EXPECT_FALSE(state.locataires[0].actif);
  // The end date is the UTC day of the clock, without the time.
  EXPECT_EQ(state.locataires[0].date_sortie, "2026-03-15");
  // Moves the clock forward by 40 days of 86400 seconds, so any rewrite of a date would show a
  // different day.
  call.set(kNow + 86400 * 40);
  ASSERT_TRUE(end_locataire(state, call, "t1").has_value());
  ASSERT_TRUE(end_locataire(state, call, "t2").has_value());
  // Ending t1 again succeeds, and its first end date is kept.
  EXPECT_EQ(state.locataires[0].date_sortie, "2026-03-15");
  EXPECT_EQ(state.locataires[1].date_sortie, "2026-04-24");  // spaces only: replaced

  // Ids are compared case by case, so "T1" does not find "t1".
  auto missing = end_locataire(state, call, "T1");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "Locataire introuvable");
}

TEST(local_commands_test, mark_paid_twice_keeps_one_payment_and_its_id) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  state.locataires = {tenant("t1", "b1", "A", kRent)};
  state.locataires[0].actif = false;  // an ended tenant is paid like any other
  // Month 13 is accepted: mark_paid does not check the month's range. The amount is loyer plus
  // charges, 600 + 50 = 650, and the time is written to the minute in UTC.
  ASSERT_TRUE(mark_paid(state, call, "t1", 13, 2026).has_value());
  ASSERT_EQ(state.paiements.size(), 1u);
  const std::string id = state.paiements[0].id;
  EXPECT_TRUE(is_uuid_v4(id));
  EXPECT_EQ(state.paiements[0],
            (Paiement{id, "b1", "t1", 13, 2026, 650, "paye", "2026-03-15 10:30 UTC"}));

  // Raising loyer to 700 and moving the clock 120 seconds shows that a second call recomputes the
  // amount (750) and the time. It still keeps the single record and its id for the same tenant,
  // month and year.
  state.locataires[0].loyer = 700;
  call.set(kNow + 120);
  ASSERT_TRUE(mark_paid(state, call, "t1", 13, 2026).has_value());
  ASSERT_EQ(state.paiements.size(), 1u);
  EXPECT_EQ(state.paiements[0],
            (Paiement{id, "b1", "t1", 13, 2026, 750, "paye", "2026-03-15 10:32 UTC"}));

  auto missing = mark_paid(state, call, "nobody", 3, 2026);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "Locataire introuvable");
}

TEST(local_commands_test, mark_paid_refuses_an_amount_that_overflows) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  state.locataires = {tenant("t1", "b1", "A", kRent)};
  // Both values are the largest double, so their sum overflows to infinity. The call must be
  // refused before it adds a record or writes the file.
  state.locataires[0].loyer = std::numeric_limits<double>::max();
  state.locataires[0].charges = std::numeric_limits<double>::max();
  auto r = mark_paid(state, call, "t1", 3, 2026);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Montant du loyer trop grand");
  EXPECT_TRUE(state.paiements.empty());
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

TEST(local_commands_test, save_paiement_upserts_by_tenant_month_and_year) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  // The first save keeps the given id p1 and fills an empty statut with "paye" and an empty date
  // with the clock's time.
  ASSERT_TRUE(
      save_paiement(
          state, call,
          Paiement{.id = "p1", .locataire_id = "t1", .mois = 3, .annee = 2026, .montant = 650})
          .has_value());
  EXPECT_EQ(state.paiements[0].statut, "paye");
  EXPECT_EQ(state.paiements[0].date_paiement, "2026-03-15 10:30 UTC");

  // Same triple: p1 is updated, keeps its id; no p9 appears.
  ASSERT_TRUE(save_paiement(state, call,
                            Paiement{.id = "p9",
                                     .bien_id = "b2",
                                     .locataire_id = "t1",
                                     .mois = 3,
                                     .annee = 2026,
                                     .montant = 1,
                                     .statut = "annule",
                                     .date_paiement = "hier"})
                  .has_value());
  // The tenant, month and year match p1, so p1 takes every given field, including the supplied
  // statut and date, but keeps its own id. No defaults are applied.
  ASSERT_EQ(state.paiements.size(), 1u);
  EXPECT_EQ(state.paiements[0], (Paiement{"p1", "b2", "t1", 3, 2026, 1, "annule", "hier"}));

  // A new triple keeps the given id.
  ASSERT_TRUE(save_paiement(state, call,
                            Paiement{.id = "p9", .locataire_id = "t1", .mois = 4, .annee = 2026})
                  .has_value());
  // A new triple is appended with the id it was given.
  ASSERT_EQ(state.paiements.size(), 2u);
  EXPECT_EQ(state.paiements[1].id, "p9");
}

TEST(local_commands_test, charges_are_appended_and_deleted_by_id) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  // Zero and negative amounts are refused alike, so an amount must be above zero.
  for (double montant : {0.0, -5.0}) {
    auto r = save_charge(state, call, Charge{.montant = montant});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Montant de charge requis");
  }
  // Charges are appended, never upserted, so both records with id "c1" stay. The blank id " " gets
  // a uuid.
  ASSERT_TRUE(save_charge(state, call, Charge{.id = "c1", .montant = 0.01}).has_value());
  ASSERT_TRUE(save_charge(state, call, Charge{.id = "c1", .montant = 1200}).has_value());
  ASSERT_TRUE(save_charge(state, call, Charge{.id = " ", .montant = 3}).has_value());
  ASSERT_EQ(state.charges.size(), 3u);
  EXPECT_TRUE(is_uuid_v4(state.charges[2].id));
  // Deleting by id removes every record with that id, which takes the list from 3 to 1.
  ASSERT_TRUE(delete_charge(state, call, "c1").has_value());
  ASSERT_EQ(state.charges.size(), 1u);
  // Deleting an unknown payment id succeeds, and the file still matches the state.
  ASSERT_TRUE(delete_paiement(state, call, "nothing").has_value());
  EXPECT_EQ(saved_state(home), state);
}

TEST(local_commands_test, save_bailleur_takes_the_payload_as_is) {
  test::TempHome home;
  test::CallAt call(kNow);
  AppState state;
  state.bailleur.nom = "Ancien";
  state.bailleur.ville = "Lyon";
  // The landlord is replaced whole, with no trimming and no required name. The empty nom and the
  // padded email are kept, and the old ville is dropped.
  ASSERT_TRUE(save_bailleur(state, call, Bailleur{.nom = "", .email = " a@b "}).has_value());
  EXPECT_EQ(state.bailleur, (Bailleur{.nom = "", .email = " a@b "}));
}

TEST(local_commands_test, a_failed_save_returns_its_text_and_keeps_the_change) {
  test::TempHome home;
  test::CallAt call(kNow);
  // The data folder cannot be made: a file stands where it should be.
  test::write_file(home.data_dir(), "not a folder");
  AppState state;
  auto r = save_bien(state, call, bien("b1", "T2"));
  ASSERT_FALSE(r.has_value());
  // rfind from position 0 tests for a prefix: the message starts with "Dossier local: " followed
  // by the system's text.
  EXPECT_EQ(r.error().rfind("Dossier local: ", 0), 0u) << r.error();
  // The bien stays appended in memory even though the save failed.
  ASSERT_EQ(state.biens.size(), 1u);
  // The workspace is built from the in-memory state, so the unsaved change still shows.
  auto ws = load_workspace(state, call);
  ASSERT_TRUE(ws.has_value());
  const json::Value* biens = ws->find("biens");
  ASSERT_TRUE(biens != nullptr && biens->is_array());
  EXPECT_EQ(biens->as_array().size(), 1u);
}

}  // namespace
}  // namespace hv
