/*
 * Checks the assistant's local answers and its ask path. local_answer picks a reply from keyword
 * groups over a portfolio and a FigureMonth. ask_lorvisse trims the message, answers either
 * locally or through the site's chat endpoint, appends both turns, and saves the state. The site
 * tests use a FakeSite behind FakeSiteTrust and a TempHome, so load_state shows what was written.
 * The CallAt and month_at helpers pin the month that all figures are computed for.
 */
#include "site/assistant.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/dispatcher.h"
#include "platform/clock.h"
#include "platform/json_writer.h"
#include "records/state_file.h"
#include "site/fake_site.h"
#include "support/fixed_clock.h"
#include "support/record_builders.h"
#include "support/temp_home.h"
#include "workspace/figures.h"
#include "workspace/workspace.h"

namespace hv {
namespace {

using test::fake_reply;
using test::FakeSite;
using test::FakeSiteTrust;
using test::TempHome;

// The chat path the fake site answers on and the request must target.
constexpr std::string_view kChat = "/api/desktop/zelvo/lorvisse/chat";
// One fixed instant, so every FigureMonth and CallAt in these tests fall in the same month.
constexpr std::time_t kMarch15 = 1773570600;  // 2026-03-15 10:30 UTC

// Compared byte for byte with the identity answer, so any change to its wording breaks these
// tests.
const std::string kIdentity =
    "Non. Lorvisse n'a pas de carte T Hoguet. Elle est l'agente IA immobilière de Halvemont : "
    "estimation, lecture de dossier locatif, quittances pédagogiques. Le courtage crédit, c'est "
    "Naelis Vennic — VENNIC COURTAGE, SIREN 587302214, ORIAS 40417733 (MIOBSP + MIA).";

using test::bien;
using test::tenant;

// One let property with this month's rent unpaid, and two vacant ones, one
// with no purchase price.
AppState portfolio() {
  // Ana's 1000 rent plus 50 charges is the 1050 that the answers show. b2 has no price, and b3 has
  // a price but no tenant.
  AppState state;
  state.biens = {bien("b1", "Studio", {.prix_achat = 100000}), bien("b2", "Garage"),
                 bien("b3", "Loft", {.prix_achat = 50000})};
  state.locataires = {tenant("l-Ana", "b1", "Ana", {.loyer = 1000, .charges = 50})};
  return state;
}

// Studio's gross yield is 1050 × 12 = 12600 over 100000, giving 12.6 %. Loft has 0 rent over
// 50000, giving 0.0 %. Garage has no price, so no yield is shown.
TEST(assistant_test, answers_the_four_prompt_buttons) {
  const FigureMonth at = test::month_at(kMarch15);
  const AppState state = portfolio();
  struct Case {
    const char* question;
    std::string answer;
  };
  const Case cases[] = {
      {"As-tu une carte Hoguet ?", kIdentity},
      {"Quels biens sont vacants ?",
       "Vacants : Garage, Loft. Prochaine action : relancer ou mettre le bien en location. Je ne "
       "signe pas de mandat Hoguet."},
      {"Quels loyers manquent ce mois-ci ?",
       "Loyers non saisis ce mois : Ana / Studio (1050 €). Un clic « Encaisser » sur le "
       "portefeuille les marque payés, puis quittance HTML dans exports/."},
      {"Lis mon portefeuille et dis-moi la prochaine action.",
       portfolio_reading(state, at) +
           "\n- Studio : 1050 €/mois · brut 12.6 %\n- Garage : 0 €/mois\n- Loft : 0 €/mois · brut "
           "0.0 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(local_answer(state, at, c.question), c.answer);
  }
}

// Matching is on substrings in a fixed order. "carte … loyer" hits identity before rent, "vide …
// loyer" hits vacancy before rent, and "évidemment" contains "vide". Uppercase accented letters
// match too, and text with no match, including an empty string, gets the portfolio reading.
TEST(assistant_test, first_matching_keyword_group_wins_whatever_the_case) {
  const FigureMonth at = test::month_at(kMarch15);
  const AppState state = portfolio();
  // The vacancy answer obtained through its plain keyword, reused as the expected text.
  const std::string vacancy = local_answer(state, at, "vacant");
  struct Case {
    const char* question;
    std::string answer;
  };
  const Case cases[] = {
      {"CARTE T ?", kIdentity},
      {"carte professionnelle et loyer", kIdentity},
      {"un bien vide, un loyer", vacancy},
      {"évidemment", vacancy},
      {"ÉVIDEMMENT", vacancy},
      {"INOCCUPÉ", vacancy},
      {"impayés", local_answer(state, at, "loyer")},
      {"Cash", local_answer(state, at, "brief")},
      {"bonjour", portfolio_reading(state, at)},
      {"", portfolio_reading(state, at)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(local_answer(state, at, c.question), c.answer);
  }
}

// With no records, each group has a fixed answer. The rent answer and the brief do not fail on an
// empty state.
TEST(assistant_test, gives_the_empty_forms_of_each_answer) {
  const FigureMonth at = test::month_at(kMarch15);
  AppState state;
  EXPECT_EQ(local_answer(state, at, "brief"), portfolio_reading(state, at));
  EXPECT_EQ(local_answer(state, at, "vide"), "Aucun vacant sur ce poste.");
  EXPECT_EQ(local_answer(state, at, "loyer"), all_rents_entered_answer());
  EXPECT_EQ(all_rents_entered_answer(),
            "Tous les locataires actifs ont un loyer saisi pour ce mois. Vous pouvez éditer une "
            "quittance depuis Loyers.");
}

// Both properties with id b1 get Ana's 1050, and both use the first price of 100000 (12.6 %). The
// second price of 50000 would have given 25.2 %.
TEST(assistant_test, same_id_properties_share_figures_and_the_first_price) {
  const FigureMonth at = test::month_at(kMarch15);
  AppState state;
  state.biens = {bien("b1", "A", {.prix_achat = 100000}), bien("b1", "B", {.prix_achat = 50000})};
  state.locataires = {tenant("l-Ana", "b1", "Ana", {.loyer = 1000, .charges = 50})};
  EXPECT_EQ(local_answer(state, at, "rendement"),
            portfolio_reading(state, at) +
                "\n- A : 1050 €/mois · brut 12.6 %\n- B : 1050 €/mois · brut 12.6 %");
}

// Halves round to even: 350.5 gives 350 and 351.5 gives 352.
TEST(assistant_test, unpaid_items_round_ties_to_even) {
  std::vector<UnpaidRent> rents = {{"l1", "Ana", "b1", "Studio", 350.5},
                                   {"l2", "Léo", "b2", "bien", 351.5}};
  EXPECT_EQ(unpaid_answer_items(rents),
            (std::vector<std::string>{"Ana / Studio (350 €)", "Léo / bien (352 €)"}));
}

// A tab and a non-breaking space count as blank. The call fails before touching chat or writing
// any state file.
TEST(assistant_test, refuses_a_blank_message_and_changes_nothing) {
  TempHome home;
  test::CallAt call(kMarch15);
  AppState state = portfolio();
  state.chat = {ChatTurn{"user", "a"}};
  const AppState before = state;
  Result<json::Value> result = ask_lorvisse(state, call, " \t\u00a0");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Message vide");
  EXPECT_EQ(state, before);
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

// A token of only spaces counts as none, so the answer is local. The question is stored trimmed,
// last_error is left as it was, and both turns reach the saved file.
TEST(assistant_test, answers_locally_without_a_token_and_saves_both_turns) {
  TempHome home;
  test::CallAt call(kMarch15);
  AppState state = portfolio();
  state.sync.token = "  ";
  state.sync.last_error = "kept";
  Result<json::Value> result = ask_lorvisse(state, call, "  Quels biens sont vacants ?\n");
  ASSERT_TRUE(result) << result.error();
  const std::string answer = local_answer(state, call.month(), "Quels biens sont vacants ?");
  ASSERT_EQ(state.chat.size(), 2u);
  EXPECT_EQ(state.chat[0], (ChatTurn{"user", "Quels biens sont vacants ?"}));
  EXPECT_EQ(state.chat[1], (ChatTurn{"lorvisse", answer}));
  EXPECT_EQ(state.sync.last_error, "kept");
  json::Object expected{{"response", answer}, {"workspace", build_workspace(state, call.month())}};
  EXPECT_EQ(*result, json::Value(expected));
  EXPECT_EQ(load_state().chat, state.chat);
}

std::vector<ChatTurn> numbered_turns(int n) {
  std::vector<ChatTurn> turns;
  for (int i = 0; i < n; ++i) turns.push_back(ChatTurn{"user", std::to_string(i)});
  return turns;
}

// With the new question, 80 turns are kept before the answer. With 81 stored, turns 2 to 80
// remain, so front is 81 − 79 = 2. With 79 stored, nothing is dropped.
TEST(assistant_test, keeps_eighty_turns_before_the_answer) {
  TempHome home;
  test::CallAt call(kMarch15);
  for (int stored : {79, 80, 81}) {
    SCOPED_TRACE(stored);
    AppState state;
    state.chat = numbered_turns(stored);
    ASSERT_TRUE(ask_lorvisse(state, call, "bonjour"));
    ASSERT_EQ(state.chat.size(), 81u);
    EXPECT_EQ(state.chat.front().text, std::to_string(stored == 79 ? 0 : stored - 79));
    EXPECT_EQ(state.chat[79], (ChatTurn{"user", "bonjour"}));
    EXPECT_EQ(state.chat[80].role, "lorvisse");
  }
}

// The token is sent trimmed and the message trimmed. The body carries only context, message,
// portfolio and session_id; the earlier chat turn is not sent.
TEST(assistant_test, asks_the_site_with_the_question_and_portfolio_alone) {
  TempHome home;
  FakeSiteTrust trust;
  FakeSite site;
  test::CallAt call(kMarch15);
  AppState state = portfolio();
  state.sync.base_url = site.base_url();
  state.sync.token = " tok-secret ";
  state.sync.last_error = "kept";
  state.chat = {ChatTurn{"user", "ancienne question"}};
  site.set_reply(std::string(kChat), fake_reply(200, R"({"response":"Réponse du site"})"));
  Result<json::Value> result = ask_lorvisse(state, call, " Bonjour ");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result->find("response"), json::Value("Réponse du site"));
  EXPECT_EQ(state.chat.back(), (ChatTurn{"lorvisse", "Réponse du site"}));
  EXPECT_EQ(state.sync.last_error, "kept");
  test::ReceivedRequest got = site.requests().at(0);
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, kChat);
  EXPECT_EQ(got.header("X-Halvem-Desktop-Token"), "tok-secret");
  EXPECT_EQ(got.body,
            R"({"context":{"title":"Halvemont Desktop","url":"/desktop"},"message":"Bonjour",)"
            R"("portfolio":)" +
                json::write_compact(local_portfolio(state, call.month())) +
                R"(,"session_id":"desktop-zelvo"})");
}

// The site may answer up to its time-out after the question: the workspace
// that comes back is that of the month when the answer came.
TEST(assistant_test, the_workspace_after_a_site_answer_is_that_of_the_answer_time) {
  TempHome home;
  FakeSiteTrust trust;
  FakeSite site;
  site.set_reply(std::string(kChat), fake_reply(200, R"({"response":"ok"})"));
  Held held;
  held.state = portfolio();
  held.state.sync.base_url = site.base_url();
  held.state.sync.token = "tok-secret";
  int readings = 0;
  // The first reading is one second before a month boundary and every later one is one second
  // after it. Month 11 in the result shows the workspace uses a reading taken after the site
  // answered.
  held.clock = [&readings] {
    return readings++ == 0 ? test::utc_seconds(2025, 10, 31, 23, 59, 59)
                           : test::utc_seconds(2025, 11, 1, 0, 0, 1);
  };
  json::Object args;
  args.set("message", "Bonjour");
  Result<json::Value> result = answer_call(held, "ask_lorvisse", json::Value(std::move(args)));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result->find("workspace")->find("today")->find("month"), json::Value(11));
}

// Only a string under "response" counts, and an empty string is kept as an empty answer. A number,
// another key, an array or a bare string fall back to the fixed text, and none of them sets
// last_error.
TEST(assistant_test, reads_only_a_text_under_response) {
  TempHome home;
  test::CallAt call(kMarch15);
  FakeSiteTrust trust;
  FakeSite site;
  struct Case {
    const char* reply;
    const char* answer;
  };
  const Case cases[] = {
      {R"({"response":""})", ""},
      {R"({"response":42})", "Lorvisse n'a rien renvoyé."},
      {R"({"answer":"x"})", "Lorvisse n'a rien renvoyé."},
      {R"(["response"])", "Lorvisse n'a rien renvoyé."},
      {R"("response")", "Lorvisse n'a rien renvoyé."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // A fresh state for each reply, so chat.back() is always this case's answer.
    AppState state;
    state.sync.base_url = site.base_url();
    state.sync.token = "tok";
    site.set_reply(std::string(kChat), fake_reply(200, c.reply));
    ASSERT_TRUE(ask_lorvisse(state, call, "question"));
    EXPECT_EQ(state.chat.back(), (ChatTurn{"lorvisse", c.answer}));
    EXPECT_EQ(state.sync.last_error, "");
  }
}

// A server error and a missing base URL both end in a successful call with the local answer. The
// error text lands in last_error and is saved with the state.
TEST(assistant_test, a_site_failure_goes_into_last_error_and_the_answer_is_local) {
  TempHome home;
  FakeSiteTrust trust;
  FakeSite site;
  test::CallAt call(kMarch15);
  site.set_reply(std::string(kChat), fake_reply(500, "panne"));
  struct Case {
    const char* name;
    std::string base_url;
    std::string error;
  };
  const Case cases[] = {
      {"site error", site.base_url(), "Site HTTP 500 Internal Server Error: panne"},
      {"no base URL", "", "URL du site manquante."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState state = portfolio();
    state.sync.base_url = c.base_url;
    state.sync.token = "tok";
    Result<json::Value> result = ask_lorvisse(state, call, "vacant ?");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(state.sync.last_error, c.error);
    EXPECT_EQ(*result->find("response"),
              json::Value(local_answer(state, call.month(), "vacant ?")));
    EXPECT_EQ(load_state().sync.last_error, c.error);
  }
}

}  // namespace
}  // namespace hv
