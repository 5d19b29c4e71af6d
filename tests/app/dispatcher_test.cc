/*
 * Tests the command dispatcher through its answers. The tests cover which command names are
 * handled and the errors for unreadable arguments, naming the key and the command. They also cover
 * how a poisoned lock blocks later bodies and how reply envelopes wrap answers and compact text by
 * moving buffers instead of copying them. Other tests show that the first save keeps an unloadable
 * state file aside and that each Held answers by its own clock. Each test runs in a TempHome, so
 * any file the dispatcher writes lands in a temporary data folder.
 */
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/json_writer.h"
#include "support/answer_text.h"
#include "support/fixed_clock.h"
#include "support/temp_home.h"

namespace hv {
namespace {

using test::json_of;

std::string answer_text(Held& held, std::string_view name, std::string_view args) {
  // Turns an answer into the one-line text test::answer_line gives, beginning with "ok " or "err
  // ".
  return test::answer_line(answer_call(held, name, json_of(args)));
}

TEST(dispatcher_test, unknown_names_are_not_handled) {
  test::TempHome home;
  Held held;
  // Matching is exact: a change of case, an empty name or a trailing space each miss, and the
  // error text quotes the name as it was given.
  for (std::string_view name : {"Load_workspace", "save", "", "load_workspace "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(invoke_handler(held, name, json_of("{}")).has_value());
    EXPECT_EQ(answer_text(held, name, "{}"), "err Command " + std::string(name) + " not found");
  }
}

TEST(dispatcher_test, handles_exactly_the_twenty_one_commands) {
  test::TempHome home;
  Held held;
  held.poisoned = true;  // so that no body runs: every handled name answers
  const char* names[] = {"load_workspace",   "save_sync",       "save_bailleur", "save_bien",
                         "delete_bien",      "save_locataire",  "end_locataire", "save_paiement",
                         "mark_paid",        "delete_paiement", "save_charge",   "delete_charge",
                         "export_quittance", "export_backup",   "import_backup", "open_data_dir",
                         "ping_site",        "push_snapshot",   "pull_snapshot", "ask_lorvisse",
                         "fetch_brief"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // has_value only tells that the name is handled; what the call answered does not matter here.
    EXPECT_TRUE(invoke_handler(held, name, json_of("{}")).has_value());
  }
}

TEST(dispatcher_test, refuses_unreadable_arguments_with_the_shell_texts) {
  test::TempHome home;
  struct Case {
    const char* name;
    const char* command;
    const char* args;
    const char* expected;
  };
  // Each expected text names the argument key and the command, then the reading error. A whole
  // float such as 3.0 is still refused for u32, keys are read in order so the first bad one is
  // reported, and a payload record reports its missing field.
  const Case cases[] = {
      {"absent id", "delete_bien", "{}",
       "err invalid args `id` for command `delete_bien`: command delete_bien missing required "
       "key id"},
      {"null id", "end_locataire", R"({"id":null})",
       "err invalid args `id` for command `end_locataire`: invalid type: null, expected a string"},
      {"number id", "delete_charge", R"({"id":5})",
       "err invalid args `id` for command `delete_charge`: invalid type: integer `5`, expected a "
       "string"},
      {"fractional month", "mark_paid", R"({"locataireId":"t","mois":3.5,"annee":2026})",
       "err invalid args `mois` for command `mark_paid`: invalid type: floating point `3.5`, "
       "expected u32"},
      {"whole float month", "mark_paid", R"({"locataireId":"t","mois":3.0,"annee":2026})",
       "err invalid args `mois` for command `mark_paid`: invalid type: floating point `3.0`, "
       "expected u32"},
      {"negative month", "mark_paid", R"({"locataireId":"t","mois":-1,"annee":2026})",
       "err invalid args `mois` for command `mark_paid`: invalid value: integer `-1`, expected "
       "u32"},
      {"month past u32", "mark_paid", R"({"locataireId":"t","mois":4294967296,"annee":2026})",
       "err invalid args `mois` for command `mark_paid`: invalid value: integer `4294967296`, "
       "expected u32"},
      {"year past i32", "mark_paid", R"({"locataireId":"t","mois":3,"annee":3000000000})",
       "err invalid args `annee` for command `mark_paid`: invalid value: integer `3000000000`, "
       "expected i32"},
      {"tenant read first", "mark_paid", R"({"locataireId":null,"mois":-1})",
       "err invalid args `locataireId` for command `mark_paid`: invalid type: null, expected a "
       "string"},
      {"first argument read first", "save_sync", R"({"baseUrl":null,"token":null})",
       "err invalid args `baseUrl` for command `save_sync`: invalid type: null, expected a "
       "string"},
      {"second argument", "save_sync", R"({"baseUrl":"https://x.example"})",
       "err invalid args `token` for command `save_sync`: command save_sync missing required key "
       "token"},
      {"message absent", "ask_lorvisse", R"({"msg":"x"})",
       "err invalid args `message` for command `ask_lorvisse`: command ask_lorvisse missing "
       "required key message"},
      {"raw of wrong kind", "import_backup", R"({"raw":{}})",
       "err invalid args `raw` for command `import_backup`: invalid type: map, expected a string"},
      {"payload absent", "save_bien", "{}",
       "err invalid args `payload` for command `save_bien`: command save_bien missing required key "
       "payload"},
      {"payload without nom", "save_bien", R"({"payload":{"id":"b1"}})",
       "err invalid args `payload` for command `save_bien`: missing field `nom`"},
      {"payload of wrong kind", "save_locataire", R"({"payload":"x"})",
       "err invalid args `payload` for command `save_locataire`: invalid type: string \"x\", "
       "expected struct Locataire"},
  };
  Held held;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answer_text(held, c.command, c.args), c.expected);
  }
  // After all the refusals the state is still empty and no data folder exists, so a refused call
  // changes nothing.
  EXPECT_EQ(held.state, AppState{});
  EXPECT_FALSE(test::path_exists(home.data_dir()));
}

TEST(dispatcher_test, year_bounds_are_those_of_i32) {
  test::TempHome home;
  Held held;
  held.state.locataires.push_back(Locataire{.id = "t", .bien_id = "b", .nom = "Lina"});
  // The lowest i32 year is accepted and the year one below it refused, so exactly one payment is
  // recorded.
  EXPECT_EQ(answer_text(held, "mark_paid", R"({"locataireId":"t","mois":1,"annee":-2147483648})")
                .substr(0, 3),
            "ok ");
  EXPECT_EQ(answer_text(held, "mark_paid", R"({"locataireId":"t","mois":1,"annee":-2147483649})"),
            "err invalid args `annee` for command `mark_paid`: invalid value: integer "
            "`-2147483649`, expected i32");
  EXPECT_EQ(held.state.paiements.size(), 1u);
}

TEST(dispatcher_test, extra_keys_are_ignored) {
  test::TempHome home;
  Held held;
  // An unknown key, even one holding null, leaves the answer unchanged.
  EXPECT_EQ(answer_text(held, "load_workspace", R"({"unused":[1,2],"id":null})"),
            answer_text(held, "load_workspace", "{}"));
}

TEST(dispatcher_test, a_body_that_fails_abnormally_poisons_the_lock_for_good) {
  test::TempHome home;
  Held held;
  EXPECT_THROW(
      with_state(held, [](AppState&) -> Result<json::Value> { throw std::runtime_error("boom"); }),
      std::runtime_error);
  EXPECT_TRUE(held.poisoned);
  // From then on each command that reaches the lock answers the poisoned text, for reading as well
  // as for saving.
  EXPECT_EQ(answer_text(held, "load_workspace", "{}"),
            "err poisoned lock: another task failed inside");
  EXPECT_EQ(answer_text(held, "save_bien", R"({"payload":{"nom":"T2"}})"),
            "err poisoned lock: another task failed inside");
  // Arguments are read before the lock, so their texts still come first.
  EXPECT_EQ(answer_text(held, "delete_bien", "{}"),
            "err invalid args `id` for command `delete_bien`: command delete_bien missing required "
            "key id");
  // Nothing was saved: the state has no property and there is no state file.
  EXPECT_TRUE(held.state.biens.empty());
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
}

TEST(dispatcher_test, the_reply_envelope_wraps_the_answer_or_the_text) {
  // Success goes under "ok" and failure under "err", each as the only member.
  EXPECT_EQ(json::write_compact(reply_envelope(json_of(R"({"b":[1,{"c":null}]})"))),
            R"({"ok":{"b":[1,{"c":null}]}})");
  EXPECT_EQ(json::write_compact(reply_envelope(fail("Nom du bien requis"))),
            R"({"err":"Nom du bien requis"})");
}

// The answer is often the whole workspace: the envelope must take it over,
// not copy it, so its buffers are the very ones the command built.
TEST(dispatcher_test, the_reply_envelope_moves_the_answer_instead_of_copying_it) {
  json::Array elements(1000);
  const json::Value* element_buffer = elements.data();
  json::Value envelope = reply_envelope(json::Value(std::move(elements)));
  ASSERT_NE(envelope.find("ok"), nullptr);
  // Equal buffer addresses show that the array was moved into the envelope.
  EXPECT_EQ(envelope.find("ok")->as_array().data(), element_buffer);

  // A thousand characters lie beyond any small-string buffer, so the address check means something
  // for the text too.
  std::string text(1000, 'x');
  const char* text_buffer = text.data();
  envelope = reply_envelope(fail(std::move(text)));
  ASSERT_NE(envelope.find("err"), nullptr);
  EXPECT_EQ(envelope.find("err")->as_string().data(), text_buffer);
}

json::Value assistant_like_answer() {
  json::Object answer;
  answer.set("response", "r");
  // A CompactText nested inside a tree, as in an answer that carries a workspace.
  answer.set("workspace", json::CompactText{R"({"a":1})"});
  return answer;
}

// The text a shell sends is the envelope written compact, whatever the answer:
// a tree, a failure, or a workspace already written as text.
TEST(dispatcher_test, the_reply_envelope_text_is_the_envelope_written_compact) {
  struct Case {
    const char* name;
    Result<json::Value> answer;
    const char* text;
  };
  // The empty compact text shows that the text is inserted verbatim, with nothing checked or
  // added.
  const Case cases[] = {
      {"tree", json_of(R"({"b":[1,{"c":null}],"é":"\u0001"})"),
       R"({"ok":{"b":[1,{"c":null}],"é":"\u0001"}})"},
      {"failure", fail("Nom du bien requis"), R"({"err":"Nom du bien requis"})"},
      {"compact text", json::Value(json::CompactText{R"({"a":[1,2]})"}), R"({"ok":{"a":[1,2]}})"},
      {"empty compact text", json::Value(json::CompactText{""}), R"({"ok":})"},
      {"compact text in a tree", assistant_like_answer(),
       R"({"ok":{"response":"r","workspace":{"a":1}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reply_envelope_text(c.answer), c.text);
    // Each case also checks that the direct text equals the envelope tree written compact.
    EXPECT_EQ(reply_envelope_text(c.answer), json::write_compact(reply_envelope(c.answer)));
  }
}

// A workspace answered as text is tens of megabytes: the reply is written in
// its buffer, not in a copy of it.
TEST(dispatcher_test, the_reply_envelope_text_wraps_compact_text_in_its_own_buffer) {
  std::string text = R"({"a":")" + std::string(100000, 'x') + R"("})";
  // The envelope adds seven bytes (the six of {"ok": and the closing brace), well within the 64
  // reserved, so no reallocation is needed and the reply can keep this buffer.
  text.reserve(text.size() + 64);
  const char* buffer = text.data();
  const std::string expected = R"({"ok":)" + text + "}";
  std::string reply = reply_envelope_text(json::Value(json::CompactText{std::move(text)}));
  EXPECT_EQ(reply, expected);
  // Equal data pointers show that the reply was built inside the moved-in string.
  EXPECT_EQ(reply.data(), buffer);
}

// The file that failed to load at start-up is kept aside by the first command
// that saves, whichever it is, and by that one only.
TEST(dispatcher_test, the_first_save_after_start_up_keeps_the_unloadable_file_aside) {
  // Two different saving commands, a direct one and an import, each checked in a fresh home.
  const std::pair<const char*, const char*> saves[] = {
      {"save_bailleur", R"({"payload":{"nom":"B"}})"},
      {"import_backup", R"({"raw":"{\"biens\":[]}"})"},
  };
  for (const auto& [name, args] : saves) {
    SCOPED_TRACE(name);
    test::TempHome home;
    test::write_file(home.data_file("state.json"), "not json");
    // start_up finds state.json unreadable and records it in keep_aside.
    std::unique_ptr<Held> held = start_up();
    held->clock = test::fixed_clock(1709648553);  // 2024-03-05 14:22:33 UTC
    ASSERT_TRUE(held->file.keep_aside.has_value());
    EXPECT_EQ(answer_text(*held, name, args).substr(0, 3), "ok ");
    // The first save keeps the bad bytes under a name stamped from the clock's moment and clears
    // keep_aside.
    EXPECT_EQ(test::read_file(home.data_file("state.json.unreadable-20240305-142233")), "not json");
    EXPECT_FALSE(held->file.keep_aside.has_value());
    EXPECT_EQ(answer_text(*held, name, args).substr(0, 3), "ok ");
    // A second save at the same moment makes no copy with a -1 suffix, since keep_aside is already
    // empty.
    EXPECT_FALSE(test::path_exists(home.data_file("state.json.unreadable-20240305-142233-1")));
  }
}

// Each Held answers by its own clock: two of them, with clocks months apart,
// answering at the same time on two threads each see only their own month.
TEST(dispatcher_test, each_held_answers_by_its_own_clock) {
  test::TempHome home;
  Held march;
  march.clock = test::fixed_clock(test::utc_seconds(2025, 3, 7, 12));
  Held august;
  august.clock = test::fixed_clock(test::utc_seconds(2026, 8, 31, 12));
  // The "today" part of every workspace the Held answers, each text once.
  auto todays_of = [](Held& held, std::set<std::string>& seen) {
    // Two hundred answers on each thread make the two overlap; every distinct "today" text is
    // collected, failures included.
    for (int i = 0; i < 200; ++i) {
      Result<json::Value> ws = answer_call(held, "load_workspace", json_of("{}"));
      // A failed answer records its error text, so any failure would show up as an extra member of
      // the set.
      seen.insert(ws ? json::write_compact(*ws->find("today")) : ws.error());
    }
  };
  std::set<std::string> in_march;
  std::set<std::string> in_august;
  std::thread first(todays_of, std::ref(march), std::ref(in_march));
  std::thread second(todays_of, std::ref(august), std::ref(in_august));
  first.join();
  second.join();
  // Each set holds exactly one text, that of its own month: neither Held ever saw the other's
  // month or an error.
  EXPECT_EQ(in_march,
            (std::set<std::string>{
                R"({"month":3,"month_name":"mars","unpaid":[],"vacants":[],"year":2025})"}));
  EXPECT_EQ(in_august,
            (std::set<std::string>{
                R"({"month":8,"month_name":"août","unpaid":[],"vacants":[],"year":2026})"}));
}

}  // namespace
}  // namespace hv
