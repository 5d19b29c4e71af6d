/*
 * Runs the harness binary named by HV_HARNESS under a temporary home and talks to it through
 * post_invoke. The tests check reply texts and statuses, the state.json it writes, that a restart
 * loads what was saved, and that a SIGTERM right after start-up stops it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "support/harness_process.h"
#include "support/temp_home.h"

namespace hv {
namespace {

// Posts one body and expects the given status (200 unless told otherwise), tagging any mismatch
// with the body; the reply text is returned either way so callers can still check it.
std::string invoke(const test::HarnessProcess& harness, const std::string& body,
                   int expected_status = 200) {
  std::string answer;
  EXPECT_EQ(harness.post_invoke(body, answer), expected_status) << body;
  return answer;
}

TEST(harness_test, serves_the_commands_and_saves_state_json) {
  test::TempHome home;
  test::HarnessProcess harness(HV_HARNESS);
  ASSERT_GT(harness.port(), 0);

  // A fresh home answers a workspace that starts with the bailleur, and loading alone writes no
  // state.json.
  std::string ws = invoke(harness, R"({"cmd":"load_workspace"})");
  EXPECT_EQ(ws.rfind(R"({"ok":{"bailleur":{)", 0), 0u) << ws;
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));

  ws = invoke(harness, R"({"cmd":"save_bien","args":{"payload":{"id":"b1","nom":"T2 Sète"}}})");
  EXPECT_NE(ws.find(R"("nom":"T2 Sète")"), std::string::npos) << ws;
  // A name made only of a space is refused with the command's own error text, and command names
  // are matched case by case.
  EXPECT_EQ(invoke(harness, R"({"cmd":"save_bien","args":{"payload":{"nom":" "}}})"),
            R"({"err":"Nom du bien requis"})");
  EXPECT_EQ(invoke(harness, R"({"cmd":"Load_workspace","args":{}})"),
            R"({"err":"Command Load_workspace not found"})");

  auto saved = test::read_file(home.data_file("state.json"));
  ASSERT_TRUE(saved.has_value());
  // The saved file must end with the whole bien, each missing field written with its empty or 0.0
  // default, then the empty lists and chat, indented by two spaces.
  const std::string bien_block = R"(  "biens": [
    {
      "id": "b1",
      "nom": "T2 Sète",
      "type_bien": "",
      "adresse": "",
      "ville": "",
      "code_postal": "",
      "surface": 0.0,
      "prix_achat": 0.0,
      "credit_mensualite": 0.0,
      "notes": ""
    }
  ],
  "locataires": [],
  "paiements": [],
  "charges": [],
  "chat": []
})";
  // Guards the substr below, which would throw on a file shorter than the block.
  ASSERT_GE(saved->size(), bien_block.size());
  EXPECT_EQ(saved->substr(saved->size() - bien_block.size()), bien_block);
  EXPECT_EQ(saved->rfind("{\n  \"sync\": {\n    \"base_url\": \"https://halvemont.example\",", 0),
            0u);
}

TEST(harness_test, refuses_bodies_that_are_not_a_call) {
  test::TempHome home;
  test::HarnessProcess harness(HV_HARNESS);
  // Empty text, an array, a non-string cmd, a missing cmd, non-object args and text after the
  // object must all get 400; a call without args was accepted above.
  for (const char* body : {"", "[]", "{\"cmd\":5}", "{\"args\":{}}", "{\"cmd\":\"x\",\"args\":[]}",
                           "{\"cmd\":\"load_workspace\"} trailing"}) {
    SCOPED_TRACE(body);
    invoke(harness, body, 400);
  }
}

TEST(harness_test, a_restart_loads_what_was_saved) {
  test::TempHome home;
  {
    // The first harness ends with this block, before the second starts on the same home, so the
    // second can only see what the first saved.
    test::HarnessProcess harness(HV_HARNESS);
    invoke(harness, R"({"cmd":"save_bailleur","args":{"payload":{"nom":"Aurel"}}})");
  }
  test::HarnessProcess again(HV_HARNESS);
  std::string ws = invoke(again, R"({"cmd":"load_workspace","args":{}})");
  EXPECT_NE(ws.find(R"("nom":"Aurel")"), std::string::npos) << ws;
}

// Tools that time start-up stop the harness as soon as it says where it
// listens; the signal must not be lost while the server is still starting.
TEST(harness_test, stops_on_a_sigterm_sent_right_after_the_listening_line) {
  test::TempHome home;
  // Repeated ten times because the window between the listening line and the running server is
  // short; each attempt must stop within 20 seconds.
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    test::HarnessProcess harness(HV_HARNESS);
    ASSERT_GT(harness.port(), 0);
    ASSERT_TRUE(harness.stop_within(std::chrono::seconds(20)));
  }
}

}  // namespace
}  // namespace hv
