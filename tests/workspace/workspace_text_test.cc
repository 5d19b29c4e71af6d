/*
 * Checks that workspace_text writes byte for byte the same compact JSON as serializing the value
 * tree from build_workspace. It runs this check on generated portfolios and on a small hand-built
 * state bent into many odd shapes. It also checks that workspace_answer, load_workspace and the
 * dispatcher's two answer paths return the form each call asks for. It checks that a shell reply,
 * built from compact text, matches the reply built from the value tree, and that both leave the
 * state equal.
 */
#include "workspace/workspace_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "app/dispatcher.h"
#include "platform/json_writer.h"
#include "support/fixed_clock.h"
#include "support/portfolio_generator.h"
#include "support/temp_home.h"
#include "workspace/local_commands.h"
#include "workspace/workspace.h"

namespace hv {
namespace {

using Limits = std::numeric_limits<double>;

// Reference output: the tree built for the same state and month, written compactly; every
// comparison below is against this.
std::string tree_text(const AppState& s, FigureMonth at) {
  return json::write_compact(build_workspace(s, at));
}

TEST(workspace_text_test, writes_the_generated_portfolios_as_the_value_tree_does) {
  // One fixed month feeds both writers, so any figures that depend on the month agree.
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  // Two sizes of generated portfolio; SCOPED_TRACE tags any failure with the scale.
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const AppState s = test::make_portfolio(scale);
    EXPECT_EQ(workspace_text(s, at), tree_text(s, at));
  }
}

// A state with one record of each kind and both a paid and an unpaid month,
// which each case below bends.
AppState small_state() {
  AppState s;
  // The token carries surrounding spaces; the last three sync fields start empty.
  s.sync = SyncState{"https://site.example/", " tok ", "2025-03-01 10:00 UTC", "", ""};
  s.bailleur = Bailleur{"Mme Durand", "1 rue Haute", "75001", "Paris", "d@x.fr", "0102"};
  // b2 has empty address fields and zero numbers, next to b1's filled ones.
  s.biens = {Bien{"b1", "Studio", "appartement", "2 rue Basse", "Lyon", "69001", 25.5, 120000.0,
                  450.0, "notes"},
             Bien{"b2", "Garage", "garage", "", "", "", 0.0, 0.0, 0.0, ""}};
  s.locataires = {
      Locataire{"t1", "b1", "Alice", "a@x.fr", "06", 600.0, 50.0, 1200.0, "2024-01-01", "", true},
      Locataire{"t2", "b1", "Bob", "", "", 500.0, 0.0, 0.0, "", "2024-12-31", false},
      Locataire{"t3", "ghost", "Chloé", "", "", 300.0, 10.0, 0.0, "", "", true}};
  s.paiements = {Paiement{"p1", "b1", "t1", 2, 2025, 650.0, "paye", "2025-02-03"},
                 Paiement{"p2", "b1", "t1", 3, 2025, 650.0, "paye", "2025-03-03"}};
  s.charges = {Charge{"c1", "b1", "copro", "Charges", 1200.0}};
  s.chat = {ChatTurn{"user", "Bonjour"}, ChatTurn{"lorvisse", "Bonjour !"}};
  return s;
}

TEST(workspace_text_test, writes_odd_values_as_the_value_tree_does) {
  const FigureMonth at = test::month_at(test::utc_seconds(2025, 3, 7, 12));
  struct Case {
    const char* name;
    std::function<void(AppState&)> bend;
  };
  // Built with an explicit length of 7 so the embedded NUL and the "end" after it are kept.
  const std::string controls("\x01\x1f\x7f\0end", 7);
  // Each lambda edits a fresh copy of small_state; "empty state" replaces it whole.
  const Case cases[] = {
      {"as it is", [](AppState&) {}},
      {"empty state", [](AppState& s) { s = AppState{}; }},
      {"empty texts",
       [](AppState& s) {
         s.bailleur = Bailleur{};
         s.biens[0] = Bien{};
         s.locataires[0].nom = "";
         s.locataires[0].id = "";
         s.chat = {ChatTurn{}};
         s.sync = SyncState{};
       }},
      {"escapes",
       [](AppState& s) {
         // Covers the quote, backslash, slash and the short escapes, plus a closing script tag.
         s.biens[0].nom = "\"quoted\" \\ back/slash \b\f\n\r\t";
         s.locataires[0].nom = "tab\there";
         s.charges[0].libelle = "</script>";
         s.sync.last_error = "line\nfeed";
       }},
      {"control characters",
       [&](AppState& s) {
         // The lambda captures controls by reference, which is alive for the whole loop.
         s.biens[0].notes = controls;
         s.chat[0].text = controls;
         s.bailleur.nom = controls;
       }},
      {"non-ASCII",
       [](AppState& s) {
         // Multi-byte UTF-8 text beside bytes that can never appear in UTF-8, so both writers must
         // treat invalid input alike.
         s.biens[1].nom = "Maison \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\xA0";
         s.locataires[0].nom = "Zo\xC3\xAB";
         s.bailleur.ville = "\xFF\xFE not UTF-8";
       }},
      {"huge, tiny and negative doubles",
       [](AppState& s) {
         // Covers the largest double, the smallest subnormal, a tiny negative and a large round
         // value; 0.1 and 0.2 have no exact binary form, so both writers must choose the same
         // digits.
         s.biens[0].prix_achat = Limits::max();
         s.biens[0].surface = Limits::denorm_min();
         s.biens[0].credit_mensualite = -1e-7;
         s.biens[1].prix_achat = 1e16;
         s.locataires[0].loyer = 0.1;
         s.locataires[0].charges = 0.2;
         s.charges[0].montant = -123456.789;
         s.paiements[0].montant = 1e-5;
       }},
      {"negative zero",
       [](AppState& s) {
         // Negative zero compares equal to zero, so only the written text shows whether both
         // writers keep or drop the sign the same way.
         s.biens[0].surface = -0.0;
         s.locataires[0].loyer = -0.0;
         s.locataires[0].charges = -0.0;
       }},
      {"non-finite numbers",
       [](AppState& s) {
         // Whatever each writer emits for NaN and infinities, the two outputs must match.
         s.biens[0].prix_achat = Limits::quiet_NaN();
         s.biens[1].surface = Limits::infinity();
         s.locataires[0].loyer = -Limits::infinity();
         s.charges[0].montant = Limits::quiet_NaN();
       }},
      {"integers at their limits",
       [](AppState& s) {
         // Integer fields at their type limits, including a month of 0, test both writers' integer
         // formatting.
         s.paiements[0].mois = std::numeric_limits<std::uint32_t>::max();
         s.paiements[0].annee = std::numeric_limits<std::int32_t>::min();
         s.paiements[1].mois = 0;
         s.paiements[1].annee = std::numeric_limits<std::int32_t>::max();
       }},
      {"missing properties and tenants",
       [](AppState& s) {
         // With biens emptied, every tenant points at a property that is not there.
         s.biens.clear();
         s.locataires[0].bien_id = "nowhere";
       }},
      {"no active tenant",
       [](AppState& s) {
         for (Locataire& l : s.locataires) l.actif = false;
       }},
      {"blank token", [](AppState& s) { s.sync.token = " \t\n"; }},
  };
  // A new small_state per case keeps one case's edits out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = small_state();
    c.bend(s);
    EXPECT_EQ(workspace_text(s, at), tree_text(s, at));
  }
}

TEST(workspace_text_test, answers_the_form_asked_for) {
  const std::time_t now = test::utc_seconds(2025, 3, 7, 12);
  const FigureMonth at = test::month_at(now);
  const AppState s = small_state();
  // A CallAt without a form yields the value tree itself.
  EXPECT_EQ(workspace_answer(s, test::CallAt(now)), build_workspace(s, at));
  const json::Value answer = workspace_answer(s, test::CallAt(now, AnswerForm::compact_text));
  // Asking for compact_text yields a text-holding value, whose compact writing must equal the
  // tree's bytes.
  ASSERT_TRUE(answer.is_compact_text());
  EXPECT_EQ(json::write_compact(answer), tree_text(s, at));
}

// The form belongs to each call: calls of both forms taken in turns on one
// thread, each while the other's context is alive, each get their own, and
// so do the shell's and the value callers' calls of one Held.
TEST(workspace_text_test, calls_of_both_forms_on_one_thread_keep_their_own) {
  AppState s = small_state();
  const std::time_t now = test::utc_seconds(2025, 3, 7, 12);
  const test::CallAt as_text(now, AnswerForm::compact_text);
  const test::CallAt as_tree(now, AnswerForm::tree);
  Held held;
  held.clock = test::fixed_clock(now);
  held.state = s;
  const json::Value no_args = json::Object{};
  // Two rounds check that nothing left from the first round's calls changes the form of the second
  // round's answers.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Result<json::Value> text = load_workspace(s, as_text);
    Result<json::Value> tree = load_workspace(s, as_tree);
    ASSERT_TRUE(text.has_value() && tree.has_value());
    EXPECT_TRUE(text->is_compact_text());
    EXPECT_TRUE(tree->is_object());
    EXPECT_EQ(json::write_compact(*text), json::write_compact(*tree));

    // The dispatcher's reply path must answer in compact text and the value path with an object,
    // for the same Held.
    Result<json::Value> for_reply = answer_call_for_reply(held, "load_workspace", no_args);
    Result<json::Value> for_value = answer_call(held, "load_workspace", no_args);
    ASSERT_TRUE(for_reply.has_value() && for_value.has_value());
    EXPECT_TRUE(for_reply->is_compact_text());
    EXPECT_TRUE(for_value->is_object());
    EXPECT_EQ(json::write_compact(*for_reply), json::write_compact(*text));
  }
}

TEST(workspace_text_test, a_shell_reply_has_the_bytes_of_the_value_reply) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(test::utc_seconds(2025, 3, 7, 12));
  Held held;
  held.clock = clock;
  held.state = small_state();
  // Local answering keeps ask_lorvisse from depending on a remote site.
  held.state.sync = SyncState{};  // the assistant answers locally
  struct Case {
    const char* command;
    json::Value args;
  };
  // delete_bien passes a number where the others pass string ids, so that input's reply is
  // compared as well.
  const Case cases[] = {
      {"load_workspace", json::Object{}},
      {"delete_charge", json::Object{{"id", "c1"}}},
      {"ask_lorvisse", json::Object{{"message", "Bonjour"}}},
      {"delete_bien", json::Object{{"id", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The twin starts with an equal state, so a deleting command runs once on each side and the
    // states can be compared afterwards.
    Held twin;
    twin.clock = clock;
    twin.state = held.state;
    const std::string as_text =
        json::write_compact(reply_envelope(answer_call_for_reply(held, c.command, c.args)));
    const std::string as_value =
        json::write_compact(reply_envelope(answer_call(twin, c.command, c.args)));
    EXPECT_EQ(as_text, as_value);
    // Both paths must change the state the same way, not just reply alike.
    EXPECT_EQ(held.state, twin.state);
  }
}

}  // namespace
}  // namespace hv
