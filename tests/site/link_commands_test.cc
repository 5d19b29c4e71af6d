/*
 * Tests the link commands that tie a local AppState to a remote site: storing the link settings,
 * ping, push, pull, the brief, and the answer_call dispatch by name. Each test runs inside a
 * TempHome, so load_state reads back exactly what a command saved. A FakeSite, trusted through
 * FakeSiteTrust, answers each path with a canned reply. A CallAt or a Held clock fixes the time
 * that commands read. The checks cover what each command stamps or records in state.sync, what it
 * persists, what a pull merges from the reply, and when the brief falls back to the offline one.
 */
#include "site/link_commands.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/dispatcher.h"
#include "platform/clock.h"
#include "platform/json_writer.h"
#include "records/state_file.h"
#include "records/value_form.h"
#include "site/fake_proxy.h"
#include "site/fake_site.h"
#include "support/fixed_clock.h"
#include "support/temp_home.h"
#include "workspace/figures.h"
#include "workspace/workspace.h"

namespace hv {
namespace {

using test::fake_reply;
using test::FakeSite;
using test::FakeSiteTrust;
using test::TempHome;

// Paths the commands call on the site; each test sets the fake reply for the one it exercises.
constexpr std::string_view kPing = "/api/desktop/zelvo/ping";
constexpr std::string_view kSnapshot = "/api/desktop/zelvo/snapshot";
constexpr std::string_view kCockpit = "/api/desktop/zelvo/lorvisse/cockpit";
constexpr std::time_t k1030 = 1773570600;  // 2026-03-15 10:30 UTC
constexpr std::time_t k1145 = 1773575100;  // 2026-03-15 11:45 UTC

// A small portfolio linked to the fake site.
AppState linked_state(const FakeSite& site) {
  // The base URL points at the fake site and a token is set, so requests get past the checks that
  // run before any connection.
  AppState state;
  state.sync.base_url = site.base_url();
  state.sync.token = "tok-secret";
  state.bailleur.nom = "Marie Dupont";
  Bien bien;
  bien.id = "b1";
  bien.nom = "Studio";
  bien.prix_achat = 90000;
  bien.credit_mensualite = 300;
  state.biens.push_back(bien);
  Locataire tenant;
  tenant.id = "l1";
  tenant.bien_id = "b1";
  tenant.nom = "Ana";
  tenant.loyer = 500;
  tenant.charges = 30;
  state.locataires.push_back(tenant);
  // Each list holds one record and the chat holds one turn. A pull that empties or replaces a list
  // therefore shows in the checks, and push can be checked for leaving the chat out.
  state.paiements.push_back(Paiement{"p1", "b1", "l1", 3, 2026, 530, "paye", "2026-03-02"});
  state.charges.push_back(Charge{"c1", "b1", "taxe", "Taxe foncière", 600});
  state.chat.push_back(ChatTurn{"user", "bonjour"});
  return state;
}

TEST(link_commands_test, save_sync_trims_both_and_keeps_the_token_when_blank) {
  TempHome home;
  test::CallAt call(k1030);
  AppState state;
  state.sync.token = "old";
  state.sync.last_error = "kept";
  // The URL loses its leading spaces and trailing tab but keeps its trailing slash. The token
  // trims to nothing, so the stored token stays, and last_error is not touched by saving settings.
  Result<json::Value> workspace = save_sync(state, call, "  https://site.example/ \t", "  ");
  ASSERT_TRUE(workspace) << workspace.error();
  EXPECT_EQ(*workspace, build_workspace(state, call.month()));
  EXPECT_EQ(state.sync.base_url, "https://site.example/");
  EXPECT_EQ(state.sync.token, "old");
  EXPECT_EQ(state.sync.last_error, "kept");
  EXPECT_EQ(load_state().sync, state.sync);

  // An empty URL is stored as given, unlike a blank token. The new token loses its leading space
  // and trailing newline.
  ASSERT_TRUE(save_sync(state, call, "", " new-token\n"));
  EXPECT_EQ(state.sync.base_url, "");
  EXPECT_EQ(state.sync.token, "new-token");
  EXPECT_EQ(load_state().sync, state.sync);
}

TEST(link_commands_test, an_empty_base_url_fails_the_requests_and_gives_the_offline_brief) {
  TempHome home;
  test::CallAt call(k1030);
  AppState state;
  ASSERT_TRUE(save_sync(state, call, "", "tok"));
  // The three network commands share one signature, so one loop checks that each fails the same
  // way.
  for (auto command : {ping_site, push_snapshot, pull_snapshot}) {
    Result<json::Value> result = command(state, call);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "URL du site manquante.");
  }
  // The failure is recorded in last_error, yet fetch_brief still succeeds by building the offline
  // brief for the call's month.
  EXPECT_EQ(state.sync.last_error, "URL du site manquante.");
  Result<json::Value> brief = fetch_brief(state, call);
  ASSERT_TRUE(brief);
  EXPECT_EQ(*brief, offline_brief(state, call.month()));
}

// A certificate the client does not trust fails with the "Réseau: " prefix, whether the connection
// is direct or goes through a proxy. The text is stored in last_error and saved.
TEST(link_commands_test, a_failure_behind_a_proxy_is_recorded_as_a_network_failure) {
  TempHome home;
  test::CallAt call(k1030);
  FakeSiteTrust trust;
  FakeSite rogue(test::SiteCertificate::untrusted);
  AppState direct = linked_state(rogue);
  ASSERT_FALSE(ping_site(direct, call));
  ASSERT_TRUE(direct.sync.last_error.starts_with("Réseau: ")) << direct.sync.last_error;
  // In tunnel mode the error must equal the direct one, so the proxy hop adds nothing to the
  // message. A proxy that refuses with 407 only has to yield the network prefix.
  for (test::ProxyMode mode : {test::ProxyMode::tunnel, test::ProxyMode::refuse_407}) {
    SCOPED_TRACE(static_cast<int>(mode));
    test::FakeProxy proxy(mode);
    test::ProxyEnvironment environment(proxy);
    AppState state = linked_state(rogue);
    Result<json::Value> failed = ping_site(state, call);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Réseau: ")) << failed.error();
    if (mode == test::ProxyMode::tunnel) {
      EXPECT_EQ(failed.error(), direct.sync.last_error);
    }
    EXPECT_EQ(state.sync.last_error, failed.error());
    EXPECT_EQ(load_state().sync.last_error, failed.error());
  }
}

// Ping keeps last_ping on failure. On success it clears last_error, stamps last_ping from the call
// time, and returns the site's JSON as is, even an array.
TEST(link_commands_test, ping_records_a_failure_then_a_success) {
  TempHome home;
  FakeSiteTrust trust;
  FakeSite site;
  test::CallAt call(k1030);
  AppState state = linked_state(site);
  state.sync.last_ping = "earlier";
  site.set_reply(std::string(kPing), fake_reply(500, "boom"));
  Result<json::Value> failed = ping_site(state, call);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Site HTTP 500 Internal Server Error: boom");
  EXPECT_EQ(state.sync.last_error, failed.error());
  EXPECT_EQ(state.sync.last_ping, "earlier");
  EXPECT_EQ(load_state().sync.last_error, failed.error());

  // Moving the clock to 11:45 shows that the stamp is taken from the second call, not the first.
  call.set(k1145);
  site.set_reply(std::string(kPing), fake_reply(200, R"(["any",1])"));
  Result<json::Value> ok = ping_site(state, call);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(json::write_compact(*ok), R"(["any",1])");
  EXPECT_EQ(state.sync.last_error, "");
  EXPECT_EQ(state.sync.last_ping, "2026-03-15 11:45 UTC");
  EXPECT_EQ(load_state().sync, state.sync);
}

// A site reply may come up to the time-out after the call began: what the
// command records is dated when the reply came.
TEST(link_commands_test, a_command_that_waited_for_the_site_dates_what_it_records_after_the_reply) {
  // Each case pairs a command name with the path it calls and a pointer to the SyncState field it
  // stamps, so one loop checks all three.
  struct Case {
    const char* command;
    std::string_view path;
    std::string SyncState::*stamp;
  };
  const Case cases[] = {
      {"ping_site", kPing, &SyncState::last_ping},
      {"push_snapshot", kSnapshot, &SyncState::last_sync},
      {"pull_snapshot", kSnapshot, &SyncState::last_sync},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempHome home;
    FakeSiteTrust trust;
    FakeSite site;
    site.set_reply(std::string(c.path), fake_reply(200, "{}"));
    Held held;
    held.state = linked_state(site);
    int readings = 0;
    // The first reading gives 10:30 and every later one gives 11:45. A stamp of 11:45 therefore
    // proves the command read the clock again after the reply came.
    held.clock = [&readings] { return readings++ == 0 ? k1030 : k1145; };
    // The command is dispatched by name with an empty object as arguments, the way answer_call
    // receives it.
    Result<json::Value> answer = answer_call(held, c.command, json::Value(json::Object{}));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(held.state.sync.*c.stamp, "2026-03-15 11:45 UTC");
    EXPECT_EQ(load_state().sync.*c.stamp, "2026-03-15 11:45 UTC");
  }
}

// Both URL and token are missing here, and the token text wins, so the token is checked before the
// URL.
TEST(link_commands_test, ping_without_a_token_stores_the_token_text) {
  TempHome home;
  test::CallAt call(k1030);
  AppState state;
  Result<json::Value> result = ping_site(state, call);
  ASSERT_FALSE(result);
  EXPECT_EQ(state.sync.last_error, "Token desktop manquant. Collez-le dans Réglages.");
}

// Push posts only the five portfolio parts, with keys in sorted order. It stamps last_sync with
// the call time and clears the earlier last_error.
TEST(link_commands_test, push_sends_the_portfolio_without_link_settings_or_conversation) {
  TempHome home;
  FakeSiteTrust trust;
  FakeSite site;
  test::CallAt call(k1030);
  AppState state = linked_state(site);
  state.sync.last_error = "old failure";
  site.set_reply(std::string(kSnapshot), fake_reply(200, R"({"saved":true})"));
  Result<json::Value> result = push_snapshot(state, call);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(json::write_compact(*result), R"({"saved":true})");
  test::ReceivedRequest got = site.requests().at(0);
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, kSnapshot);
  // The keys appear alphabetically because write_compact sorts object keys, as the site_client
  // tests show with {"b":1,"a":2}.
  std::string expected =
      "{\"bailleur\":" + json::write_compact(bailleur_to_value(state.bailleur)) +
      ",\"biens\":" + json::write_compact(biens_to_value(state.biens)) +
      ",\"charges\":" + json::write_compact(charges_to_value(state.charges)) +
      ",\"locataires\":" + json::write_compact(locataires_to_value(state.locataires)) +
      ",\"paiements\":" + json::write_compact(paiements_to_value(state.paiements)) + "}";
  EXPECT_EQ(got.body, expected);
  // Neither the token nor the chat text may appear anywhere in the body sent.
  EXPECT_EQ(got.body.find("tok-secret"), std::string::npos);
  EXPECT_EQ(got.body.find("bonjour"), std::string::npos);
  EXPECT_EQ(state.sync.last_sync, "2026-03-15 10:30 UTC");
  EXPECT_EQ(state.sync.last_error, "");
  EXPECT_EQ(load_state().sync, state.sync);
}

// A refused push records the error text and leaves the previous last_sync stamp in place.
TEST(link_commands_test, push_failure_goes_into_last_error) {
  TempHome home;
  test::CallAt call(k1030);
  FakeSiteTrust trust;
  FakeSite site;
  AppState state = linked_state(site);
  state.sync.last_sync = "before";
  site.set_reply(std::string(kSnapshot), fake_reply(403, "non"));
  Result<json::Value> result = push_snapshot(state, call);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Site HTTP 403 Forbidden: non");
  EXPECT_EQ(state.sync.last_error, result.error());
  EXPECT_EQ(state.sync.last_sync, "before");
  EXPECT_EQ(load_state().sync.last_error, result.error());
}

// What a pull leaves, for one named reply.
struct PullCase {
  // Each flag states the expected outcome of one reply; a locataires list that is not emptied is
  // checked for its first id instead.
  const char* name;
  std::string reply;
  bool biens_replaced;
  bool locataires_emptied;
  bool locataires_replaced;
  bool paiements_emptied;
  bool bailleur_replaced;
};

TEST(link_commands_test, pull_applies_each_readable_part_on_its_own) {
  FakeSiteTrust trust;
  FakeSite site;
  test::CallAt call(k1030);
  const std::string bien = R"({"id":"b9","nom":"Loft"})";
  const std::string tenant = R"({"id":"l9","bien_id":"b9","nom":"Zoé"})";
  // An "empty" key other than literal true does not stop the pull. A tenant entry without nom
  // leaves the earlier tenants. A landlord whose nom is blank is not applied. A paiements value
  // that is not a list keeps the earlier payments.
  const PullCase cases[] = {
      {"empty lists", R"({"biens":[],"locataires":[]})", false, true, false, true, false},
      {"null", "null", false, true, false, true, false},
      {"array", "[1,2]", false, true, false, true, false},
      {"empty not true", R"({"empty":"yes","biens":[)" + bien + "]}", true, true, false, true,
       false},
      {"tenant without nom", R"({"biens":[)" + bien + R"(],"locataires":[{"id":"x"}]})", true,
       false, false, true, false},
      {"blank landlord", R"({"locataires":[)" + tenant + R"(],"bailleur":{"nom":"  "}})", false,
       false, true, true, false},
      {"landlord and lists",
       R"({"locataires":[)" + tenant + R"(],"paiements":"bad","bailleur":{"nom":"Jean"}})", false,
       false, true, false, true},
  };
  for (const PullCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    AppState state = linked_state(site);
    // The copy is taken before last_error is set, so the token and chat checks compare against the
    // linked values.
    const AppState before = state;
    state.sync.last_error = "untouched";
    site.set_reply(std::string(kSnapshot), fake_reply(200, c.reply));
    Result<json::Value> result = pull_snapshot(state, call);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, build_workspace(state, call.month()));
    EXPECT_EQ(state.biens.at(0).id, c.biens_replaced ? "b9" : "b1");
    if (c.locataires_emptied) {
      EXPECT_TRUE(state.locataires.empty());
    } else {
      EXPECT_EQ(state.locataires.at(0).id, c.locataires_replaced ? "l9" : "l1");
    }
    EXPECT_EQ(state.paiements.empty(), c.paiements_emptied);
    // Charges end empty for every reply in this table.
    EXPECT_TRUE(state.charges.empty());
    EXPECT_EQ(state.bailleur.nom, c.bailleur_replaced ? "Jean" : "Marie Dupont");
    EXPECT_EQ(state.sync.last_sync, "2026-03-15 10:30 UTC");
    // A successful pull leaves last_error as it was, unlike ping and push, which clear it on
    // success.
    EXPECT_EQ(state.sync.last_error, "untouched");
    EXPECT_EQ(state.sync.token, before.sync.token);
    EXPECT_EQ(state.chat, before.chat);
    // The whole merged state is saved, so the file read back must equal the state in memory.
    EXPECT_EQ(load_state(), state);
  }
}

// A reply with "empty":true stops the pull before any merge. Even its biens list is ignored.
TEST(link_commands_test, pull_with_empty_true_changes_and_saves_nothing) {
  TempHome home;
  test::CallAt call(k1030);
  FakeSiteTrust trust;
  FakeSite site;
  AppState state = linked_state(site);
  state.sync.last_sync = "before";
  const AppState before = state;
  site.set_reply(std::string(kSnapshot),
                 fake_reply(200, R"({"empty":true,"biens":[{"id":"b9","nom":"Loft"}]})"));
  Result<json::Value> result = pull_snapshot(state, call);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(state, before);
  // No state file exists afterwards, so nothing was saved.
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

// A failed pull neither records the error in last_error nor saves, unlike ping and push.
TEST(link_commands_test, pull_failure_changes_nothing) {
  TempHome home;
  test::CallAt call(k1030);
  FakeSiteTrust trust;
  FakeSite site;
  AppState state = linked_state(site);
  state.sync.last_error = "previous";
  const AppState before = state;
  site.set_reply(std::string(kSnapshot), fake_reply(500, "down"));
  Result<json::Value> result = pull_snapshot(state, call);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Site HTTP 500 Internal Server Error: down");
  EXPECT_EQ(state, before);
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

// With a site reply, fetch_brief returns the site's value unchanged, here a bare string.
TEST(link_commands_test, fetch_brief_passes_the_site_value_or_falls_back_offline) {
  TempHome home;
  test::CallAt call(k1030);
  FakeSiteTrust trust;
  FakeSite site;
  AppState state = linked_state(site);
  site.set_reply(std::string(kCockpit), fake_reply(200, R"("brief")"));
  Result<json::Value> online = fetch_brief(state, call);
  ASSERT_TRUE(online);
  EXPECT_EQ(*online, json::Value("brief"));

  // A token of one space counts as blank, so the brief is built offline from next_action and
  // portfolio_reading for the call's month.
  state.sync.token = " ";
  const AppState before = state;
  Result<json::Value> offline = fetch_brief(state, call);
  ASSERT_TRUE(offline);
  // The keys are written in sorted order to match write_compact.
  std::string expected = "{\"next_action\":";
  json::append_string(expected, next_action(state, call.month()));
  expected += ",\"offline\":true,\"success\":true,\"summary\":";
  json::append_string(expected, portfolio_reading(state, call.month()));
  expected += "}";
  EXPECT_EQ(json::write_compact(*offline), expected);
  // The offline brief changes nothing and writes no state file.
  EXPECT_EQ(state, before);
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

TEST(link_commands_test, offline_brief_speaks_of_one_month_across_a_month_end) {
  // The first reading of the clock falls on the last second of October, every
  // later one in November: a brief that read it twice would mix both months.
  TempHome home;
  int readings = 0;
  Held held;
  held.clock = [&readings] {
    return readings++ == 0 ? test::utc_seconds(2025, 10, 31, 23, 59, 59)
                           : test::utc_seconds(2025, 11, 1, 0, 0, 1);
  };
  AppState& state = held.state;
  state.sync = SyncState{};  // no site: the brief is the offline one
  state.bailleur.nom = "Marie Dupont";
  state.biens.push_back(Bien{"b1", "Studio"});
  Locataire tenant;
  tenant.id = "l1";
  tenant.bien_id = "b1";
  tenant.nom = "Ana";
  tenant.loyer = 500;
  state.locataires.push_back(tenant);
  // The one payment is for October 2025, the month of the clock's first reading.
  state.paiements.push_back(Paiement{"p1", "b1", "l1", 10, 2025, 500, "paye", ""});
  Result<json::Value> answer = answer_call(held, "fetch_brief", json::Value(json::Object{}));
  ASSERT_TRUE(answer) << answer.error();
  const json::Value& brief = *answer;
  // A single reading proves the brief took the month once. The October payment then leaves no rent
  // unentered, which gives the rien_de_bloquant action and the "aucun" summary.
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(*brief.find("offline"), json::Value(true));
  EXPECT_EQ(*brief.find("next_action"), json::Value("rien_de_bloquant"));
  EXPECT_NE(brief.find("summary")->as_string().find("Loyers du mois non saisis : aucun."),
            std::string::npos)
      << brief.find("summary")->as_string();
}

}  // namespace
}  // namespace hv
