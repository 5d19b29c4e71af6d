/*
 * Tests the bridge that answers the page's command messages. The first tests call
 * answer_bridge_message directly with a page address and the raw message text, and compare the
 * JSON envelope it returns as exact text. The later tests drive the live window, where page script
 * calls invoke and gets either a resolved value or a plain string rejection. A message from any
 * address other than the embedded page is refused before its command is looked up. The window
 * tests also check text outside ASCII in both directions, a click that records a payment and
 * redraws the page, and a bridge object the page cannot replace.
 */
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include "platform/json_reader.h"
#include "support/portfolio_generator.h"
#include "support/temp_home.h"
#include "window/window_driver.h"

namespace hv {
namespace {

// The one page address the bridge answers for; every case meant to pass the origin check uses it.
constexpr const char* kPage = "halvemont://app/index.html";
// Script body for call_js and poll_js; the status text comes back JSON-encoded, so expected values
// go through json_text.
constexpr const char* kStatusText = "return document.getElementById('status').textContent;";

std::string answer(Held& held, const char* page_uri, const char* message) {
  return answer_bridge_message(held, page_uri, message);
}

// Every message in the table ends in an error envelope, so the one Held shared by all cases never
// changes between them.
TEST(bridge_test, answers_messages_with_an_envelope) {
  // A fresh temporary HOME keeps anything a command might touch out of real data.
  test::TempHome home;
  Held held;
  struct Case {
    const char* name;
    const char* page_uri;
    const char* message;
    const char* envelope;
  };
  // Lookup is exact in case, and it runs before args are checked, since the "Load_workspace"
  // message has no args yet still gets "not found". The "another site" row sends an unknown
  // command but gets the refusal, which shows that the origin check comes first. An empty page
  // address is refused too.
  const Case cases[] = {
      {"unknown command", kPage, R"({"cmd":"nope","args":{}})",
       R"({"err":"Command nope not found"})"},
      {"name in another case", kPage, R"({"cmd":"Load_workspace"})",
       R"({"err":"Command Load_workspace not found"})"},
      {"missing argument", kPage, R"({"cmd":"delete_bien","args":{}})",
       R"({"err":"invalid args `id` for command `delete_bien`: command delete_bien missing required key id"})"},
      {"args not an object", kPage, R"({"cmd":"load_workspace","args":[1]})",
       R"({"err":"invalid call: args must be an object"})"},
      {"args null", kPage, R"({"cmd":"load_workspace","args":null})",
       R"({"err":"invalid call: args must be an object"})"},
      {"cmd not a text", kPage, R"({"cmd":7})",
       R"({"err":"invalid call: expected {\"cmd\": NAME, \"args\": {...}}"})"},
      {"not an object", kPage, R"("load_workspace")",
       R"({"err":"invalid call: expected {\"cmd\": NAME, \"args\": {...}}"})"},
      {"not JSON", kPage, "{",
       R"({"err":"invalid call: expected {\"cmd\": NAME, \"args\": {...}}"})"},
      {"another site", "https://example.invalid/", R"({"cmd":"nope"})",
       R"({"err":"refused: calls are answered only for the embedded page"})"},
      {"our scheme, another host", "halvemont://evil/index.html", R"({"cmd":"nope"})",
       R"({"err":"refused: calls are answered only for the embedded page"})"},
      {"no page yet", "", R"({"cmd":"nope"})",
       R"({"err":"refused: calls are answered only for the embedded page"})"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure below with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answer(held, c.page_uri, c.message), c.envelope);
  }
}

// The answer is ignored here; only the side effect of the command counts.
TEST(bridge_test, refused_page_never_reaches_the_commands) {
  test::TempHome home;
  Held held;
  // open_data_dir would create the data folder; from a foreign page it must
  // not run at all.
  answer(held, "https://example.invalid/", R"({"cmd":"open_data_dir"})");
  EXPECT_FALSE(test::path_exists(home.data_dir()));
}

// Through invoke, a rejection is a plain string, not an Error object; "kind" records typeof to
// prove it. Args pass through JSON.stringify first, so functions are dropped and a BigInt throws
// in the page with the engine's own message. Omitted args are treated as an empty object, so "args
// omitted" reaches command lookup.
TEST(bridge_test, page_gets_results_and_plain_string_rejections) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  struct Case {
    const char* name;
    const char* call;
    std::string expected;
  };
  const Case cases[] = {
      {"unknown command", "invoke('nope', {})",
       R"({"kind":"string","rejected":"Command nope not found"})"},
      {"args omitted", "invoke('nope')",
       R"({"kind":"string","rejected":"Command nope not found"})"},
      {"result of a command", "invoke('load_workspace').then((w) => w.version)",
       R"({"resolved":"0.2.0"})"},
      {"data folder of the run", "invoke('load_workspace').then((w) => w.data_dir)",
       R"({"resolved":)" + test::json_text(open->home.data_dir()) + "}"},
      {"functions in args are dropped as in JSON", "invoke('nope', { f: () => 1 })",
       R"({"kind":"string","rejected":"Command nope not found"})"},
      {"args that JSON cannot hold", "invoke('load_workspace', { n: 1n })",
       R"({"kind":"string","rejected":"JSON.stringify cannot serialize BigInt."})"},
      {"args that are not an object", "invoke('load_workspace', 5)",
       R"({"kind":"string","rejected":"invalid call: args must be an object"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body runs as an async function, so await is allowed; try/catch turns both outcomes into
    // one object. call_js sorts keys in byte order, so "kind" comes before "rejected" in the
    // expected text.
    std::string body = std::string("const invoke = window.__HALVEMONT__.core.invoke;\n") +
                       "try { return { resolved: await " + c.call + " }; }\n" +
                       "catch (e) { return { rejected: e, kind: typeof e }; }";
    Result<std::string> seen = test::call_js(open->view(), body);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen, c.expected);
  }
}

// A name with accented letters, a dash, a character outside the basic plane, a backslash and a
// quote goes from the page into the state and back. The rejection text of ping_site carries an
// accented letter, so errors are checked in the native-to-page direction too.
TEST(bridge_test, texts_outside_ascii_cross_both_ways_unchanged) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  // The C++ escapes put a real backslash and a real double quote into the text.
  const std::string nom = "Café — n°2 ½ m² 🏠 \\ \"T3\"";
  std::string body =
      "const invoke = window.__HALVEMONT__.core.invoke;\n"
      "const nom = " +
      test::json_text(nom) +
      ";\n"
      "const saved = await invoke('save_bien', { payload: { id: '', nom } });\n"
      "let rejected;\n"
      "try { await invoke('ping_site'); } catch (e) { rejected = e; }\n"
      "return { same: saved.biens[0].nom === nom, rejected };";
  Result<std::string> seen = test::call_js(open->view(), body);
  ASSERT_TRUE(seen) << seen.error();
  EXPECT_EQ(*seen,
            R"({"rejected":"Token desktop manquant. Collez-le dans Réglages.","same":true})");
  // The native side must also hold the exact same bytes, not just an equal-looking page value.
  ASSERT_EQ(open->held->state.biens.size(), 1u);
  EXPECT_EQ(open->held->state.biens[0].nom, nom);
}

// open_window_on skips the file read. The status line showing version and data folder signals that
// the first load has finished, and only then is the first collect button in the alerts clicked.
TEST(bridge_test, rent_collected_at_sixteen_times_the_portfolio_redraws_the_page) {
  auto open = test::open_window_on(test::make_portfolio(16));
  ASSERT_TRUE(open);
  const std::string loaded = test::json_text("v0.2.0 · " + open->home.data_dir());
  Result<std::string> status = test::poll_js(open->view(), kStatusText, loaded);
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(*status, loaded);
  // Counted before the click, so that exactly one new payment can be checked afterwards.
  const size_t payments = open->held->state.paiements.size();

  // The first unpaid rent of the alerts, collected by its own button.
  Result<std::string> clicked = test::call_js(open->view(), R"(
    const buttons = document.querySelectorAll('#today-alerts [data-encaisser]');
    buttons[0].click();
    return { tenant: buttons[0].dataset.encaisser, alerts: buttons.length };)");
  ASSERT_TRUE(clicked) << clicked.error();
  const std::string collected =
      test::json_text("Loyer marqué payé. Quittance depuis l'onglet Loyers.");
  // This status message confirms that the click's call has been answered and the page redrawn.
  status = test::poll_js(open->view(), kStatusText, collected);
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(*status, collected);

  ASSERT_EQ(open->held->state.paiements.size(), payments + 1);
  // back() is taken as the payment the click just recorded.
  const Paiement& paid = open->held->state.paiements.back();
  Result<std::string> drawn = test::call_js(open->view(), R"(
    const buttons = [...document.querySelectorAll('#today-alerts [data-encaisser]')];
    return {
      alerts: buttons.length,
      tenants: buttons.map((b) => b.dataset.encaisser),
      last_payment: document.querySelector('#pay-list .pay-row span').textContent,
    };)");
  ASSERT_TRUE(drawn) << drawn.error();
  Result<json::Value> before = json::parse(*clicked);
  Result<json::Value> after = json::parse(*drawn);
  ASSERT_TRUE(before && after);
  // The button's data-encaisser attribute holds the tenant id that is compared with the payment.
  const std::string tenant = before->find("tenant")->as_string();
  EXPECT_EQ(paid.locataire_id, tenant);
  // Numbers come back as JSON numbers, hence as_double; after the redraw there is one alert fewer.
  EXPECT_EQ(after->find("alerts")->as_double(), before->find("alerts")->as_double() - 1);
  for (const json::Value& each : after->find("tenants")->as_array()) {
    EXPECT_NE(each.as_string(), tenant);
  }
  // The month is padded to two digits (mois 3 gives "03"), and rfind(..., 0) == 0 tests that the
  // newest payment row starts with "03/" followed by the year.
  const std::string month = (paid.mois < 10 ? "0" : "") + std::to_string(paid.mois);
  EXPECT_EQ(
      after->find("last_payment")->as_string().rfind(month + "/" + std::to_string(paid.annee), 0),
      0u)
      << *drawn;
}

// Both writes are wrapped in try so that a throw on a read-only property is swallowed; invoke must
// still be a function afterwards. typeof comes back JSON-encoded, hence the quotes.
TEST(bridge_test, bridge_cannot_be_replaced_by_the_page) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  Result<std::string> seen = test::call_js(open->view(), R"(
    try { window.__HALVEMONT__ = null; } catch (e) {}
    try { window.__HALVEMONT__.core.invoke = null; } catch (e) {}
    return typeof window.__HALVEMONT__?.core?.invoke;)");
  ASSERT_TRUE(seen) << seen.error();
  EXPECT_EQ(*seen, "\"function\"");
}

}  // namespace
}  // namespace hv
