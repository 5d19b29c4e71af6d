/*
 * Tests writing and reading backups. export_backup writes a pretty JSON file of the records,
 * leaving out link settings and chat, into the backups folder under a name taken from the clock's
 * minute, passing through a temporary file. import_backup parses the raw text, requires a list of
 * biens, replaces the records while keeping link settings and chat, then saves the state. Each
 * test uses a fixed or stepping clock and a fresh temporary HOME, and compares files as exact
 * text.
 */
#include "workspace/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "app/dispatcher.h"
#include "platform/clock.h"
#include "platform/json_reader.h"
#include "records/state_file.h"
#include "support/fixed_clock.h"
#include "support/temp_home.h"

namespace hv {
namespace {

namespace stdfs = std::filesystem;

// Each constant's name spells the UTC moment it stands for down to the second; backup names use
// only its minute.
constexpr std::time_t k20240305_1007_30 = 1709633250;
constexpr std::time_t k20240305_1200_10 = 1709640010;
constexpr std::time_t k20240305_1200_50 = 1709640050;
constexpr std::time_t k20240305_1200_59 = 1709640059;
constexpr std::time_t k20240305_1201_10 = 1709640070;

// A small portfolio with every list filled, and link settings and a chat that
// must never reach a backup.
AppState sample_state() {
  // Every list holds one record; the marker texts in link settings and chat are searched for in
  // backups later.
  AppState s;
  s.sync.base_url = "https://sync.backup-test.example";
  s.sync.token = "TOKEN-7731-NEVER-BACKED-UP";
  s.sync.last_ping = "PING-STATUS-TEXT";
  s.sync.last_error = "LINK-ERROR-TEXT";
  s.sync.last_sync = "SYNC-STAMP-TEXT";
  s.chat.push_back({"user", "CHAT-WORDS-NEVER-BACKED-UP"});
  s.bailleur = {"Marie", "1 rue A", "75001", "Paris", "m@x.fr", "0102"};
  s.biens.push_back(
      {"b1", "T2", "appartement", "3 rue B", "Lyon", "69001", 42.5, 150000, 610.25, ""});
  s.locataires.push_back({"l1", "b1", "Jean", "", "", 650, 50, 1300, "2024-01-01", "", true});
  s.paiements.push_back({"p1", "b1", "l1", 3, 2024, 700, "paye", "2024-03-05 10:00 UTC"});
  s.charges.push_back({"c1", "b1", "taxe", "Taxe foncière", 900});
  return s;
}

// The state an import starts from: other records than the sample's.
AppState current_state() {
  // Same link settings and chat as the sample, but other records, so an import's effect shows only
  // in the records.
  AppState s = sample_state();
  s.bailleur = {"Ancien", "9 rue Z", "", "", "", ""};
  s.biens = {{"b0", "Ancien bien", "", "", "", "", 0, 0, 0, ""}};
  s.locataires = {{"l0", "b0", "Ancien locataire", "", "", 1, 2, 3, "", "", false}};
  s.paiements = {{"p0", "b0", "l0", 1, 2020, 3, "paye", ""}};
  s.charges = {{"c0", "b0", "", "", 4}};
  return s;
}

// Keys are sorted in byte order at every level with a two-space indent, whole numbers are written
// with ".0" (150000 becomes 150000.0), and exported_at is given to the minute.
constexpr const char* kGoldenBackup = R"({
  "bailleur": {
    "adresse": "1 rue A",
    "code_postal": "75001",
    "email": "m@x.fr",
    "nom": "Marie",
    "telephone": "0102",
    "ville": "Paris"
  },
  "biens": [
    {
      "adresse": "3 rue B",
      "code_postal": "69001",
      "credit_mensualite": 610.25,
      "id": "b1",
      "nom": "T2",
      "notes": "",
      "prix_achat": 150000.0,
      "surface": 42.5,
      "type_bien": "appartement",
      "ville": "Lyon"
    }
  ],
  "charges": [
    {
      "bien_id": "b1",
      "categorie": "taxe",
      "id": "c1",
      "libelle": "Taxe foncière",
      "montant": 900.0
    }
  ],
  "contract": "2026-08-zelvo-desktop-2",
  "export": "halvemont-desktop",
  "exported_at": "2024-03-05 10:07 UTC",
  "locataires": [
    {
      "actif": true,
      "bien_id": "b1",
      "charges": 50.0,
      "date_entree": "2024-01-01",
      "date_sortie": "",
      "depot_garantie": 1300.0,
      "email": "",
      "id": "l1",
      "loyer": 650.0,
      "nom": "Jean",
      "telephone": ""
    }
  ],
  "paiements": [
    {
      "annee": 2024,
      "bien_id": "b1",
      "date_paiement": "2024-03-05 10:00 UTC",
      "id": "p1",
      "locataire_id": "l1",
      "mois": 3,
      "montant": 700.0,
      "statut": "paye"
    }
  ],
  "version": "0.2.0"
})";

std::string backups_dir(const test::TempHome& home) { return home.data_file("backups"); }

// A set makes the comparison ignore listing order.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Wraps the text as the "raw" argument that the import command takes through the dispatcher.
json::Value raw_args(std::string raw) {
  json::Object args;
  args.set("raw", json::Value(std::move(raw)));
  return args;
}

TEST(backups_test, writes_pretty_backup_with_keys_in_byte_order) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1007_30);
  auto path = export_backup(sample_state(), clock);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, backups_dir(home) + "/halvemont-desktop-20240305-1007.json");
  EXPECT_EQ(test::read_file(*path), kGoldenBackup);
}

// An empty state still writes every list as [] and the landlord's name as an empty string.
TEST(backups_test, empty_portfolio_writes_empty_lists) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1007_30);
  auto path = export_backup(AppState{}, clock);
  ASSERT_TRUE(path.has_value()) << path.error();
  std::string text = test::read_file(*path).value_or("");
  for (const char* piece :
       {"\n  \"biens\": [],\n", "\n  \"charges\": [],\n", "\n  \"locataires\": [],\n",
        "\n  \"paiements\": [],\n", "\n    \"nom\": \"\",\n"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
}

// The name is read first and exported_at second: the clock gives k20240305_1200_59 and then one
// second more, so the name keeps the 1200 minute while exported_at moves to the next minute.
TEST(backups_test, name_and_exported_at_come_from_two_clock_readings) {
  test::TempHome home;
  // The clock moves one second between its readings, across a minute.
  std::time_t next = k20240305_1200_59;
  auto path = export_backup(sample_state(), [&next] { return next++; });
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, backups_dir(home) + "/halvemont-desktop-20240305-1200.json");
  EXPECT_NE(test::read_file(*path).value_or("").find("\"exported_at\": \"2024-03-05 12:01 UTC\""),
            std::string::npos);
}

// A second export in the same minute replaces the first file, and the export a minute later adds a
// second file.
TEST(backups_test, exports_in_one_minute_share_one_file) {
  test::TempHome home;
  AppState state = sample_state();
  ASSERT_TRUE(export_backup(state, test::fixed_clock(k20240305_1200_10)).has_value());
  state.biens[0].nom = "Second export";
  ASSERT_TRUE(export_backup(state, test::fixed_clock(k20240305_1200_50)).has_value());
  EXPECT_EQ(names_in(backups_dir(home)),
            (std::set<std::string>{"halvemont-desktop-20240305-1200.json"}));
  std::string text =
      test::read_file(backups_dir(home) + "/halvemont-desktop-20240305-1200.json").value_or("");
  EXPECT_NE(text.find("\"nom\": \"Second export\""), std::string::npos);

  ASSERT_TRUE(export_backup(state, test::fixed_clock(k20240305_1201_10)).has_value());
  EXPECT_EQ(names_in(backups_dir(home)),
            (std::set<std::string>{"halvemont-desktop-20240305-1200.json",
                                   "halvemont-desktop-20240305-1201.json"}));
}

TEST(backups_test, backup_holds_no_link_settings_or_chat) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1007_30);
  auto path = export_backup(sample_state(), clock);
  ASSERT_TRUE(path.has_value()) << path.error();
  std::string text = test::read_file(*path).value_or("");
  for (const char* secret : {"TOKEN-7731", "sync.backup-test", "PING-STATUS", "LINK-ERROR",
                             "SYNC-STAMP", "CHAT-WORDS", "\"sync\"", "\"chat\""}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(text.find(secret), std::string::npos);
  }
}

// A plain file where the backups folder should be makes the export fail, with the system's error
// text after "backups: ".
TEST(backups_test, backups_folder_that_is_a_file_fails) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1007_30);
  test::write_file(backups_dir(home), "not a folder");
  auto path = export_backup(sample_state(), clock);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "backups: File exists");
}

// A folder at the final name makes the write fail with "backup: " and the system's text.
TEST(backups_test, unwritable_backup_file_fails) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1007_30);
  stdfs::create_directories(backups_dir(home) + "/halvemont-desktop-20240305-1007.json");
  auto path = export_backup(sample_state(), clock);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "backup: Is a directory");
}

// A folder at the temporary name makes the export fail before the final name is replaced, so the
// earlier file keeps its text.
TEST(backups_test, a_failed_export_keeps_the_earlier_backup_of_the_same_minute) {
  test::TempHome home;
  AppState state = sample_state();
  auto first = export_backup(state, test::fixed_clock(k20240305_1200_10));
  ASSERT_TRUE(first.has_value()) << first.error();
  const std::string before = test::read_file(*first).value_or("");
  // The second export of the minute cannot write its temporary file.
  stdfs::create_directories(*first + ".tmp");
  state.biens[0].nom = "Second export";
  auto second = export_backup(state, test::fixed_clock(k20240305_1200_50));
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "backup: Is a directory");
  EXPECT_EQ(test::read_file(*first).value_or(""), before);
}

// The link at the temporary name points outside the folder; the export must leave its target
// untouched, end with a regular file and leave no temporary entry behind.
TEST(backups_test, a_link_at_the_temporary_name_is_never_followed) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1200_10);
  const std::string target = home.root() + "/elsewhere";
  test::write_file(target, "not a backup");
  stdfs::create_directories(backups_dir(home));
  const std::string temporary = backups_dir(home) + "/halvemont-desktop-20240305-1200.json.tmp";
  ASSERT_EQ(::symlink(target.c_str(), temporary.c_str()), 0);
  auto path = export_backup(sample_state(), clock);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(test::read_file(target), "not a backup");
  struct stat st;
  ASSERT_EQ(::lstat(path->c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(names_in(backups_dir(home)),
            (std::set<std::string>{"halvemont-desktop-20240305-1200.json"}));
}

// An export cut short (a crash, a power cut) leaves its temporary file; the
// next export clears those of this program's own pattern and nothing else.
TEST(backups_test, an_export_removes_stale_temporary_backups_and_nothing_else) {
  test::TempHome home;
  const Clock clock = test::fixed_clock(k20240305_1200_10);
  // Stale names match the exact pattern: eight digits, a dash, four digits, then ".json.tmp".
  const std::set<std::string> stale = {"halvemont-desktop-20240101-0000.json.tmp",
                                       "halvemont-desktop-20231231-2359.json.tmp"};
  // Each name here breaks the pattern in one way: not a temporary file, seven digits, a letter
  // among the digits, five digits, a trailing character, upper case, another prefix, or an
  // unrelated name.
  const std::set<std::string> others = {
      "halvemont-desktop-20240101-0000.json",
      "halvemont-desktop-2024010-0000.json.tmp",
      "halvemont-desktop-2024010a-0000.json.tmp",
      "halvemont-desktop-20240101-00000.json.tmp",
      "halvemont-desktop-20240101-0000.json.tmp~",
      "HALVEMONT-DESKTOP-20240101-0000.json.tmp",
      "autre-20240101-0000.json.tmp",
      "notes.txt",
  };
  for (const std::set<std::string>* names : {&stale, &others}) {
    for (const std::string& name : *names) test::write_file(backups_dir(home) + "/" + name, name);
  }
  // A folder bearing the pattern's name must stay, with its contents.
  const std::string folder = backups_dir(home) + "/halvemont-desktop-20240102-0000.json.tmp";
  stdfs::create_directories(folder + "/inside");
  auto path = export_backup(sample_state(), clock);
  ASSERT_TRUE(path.has_value()) << path.error();
  std::set<std::string> expected = others;
  expected.insert("halvemont-desktop-20240305-1200.json");
  expected.insert("halvemont-desktop-20240102-0000.json.tmp");
  EXPECT_EQ(names_in(backups_dir(home)), expected);
  for (const std::string& name : others) {
    EXPECT_EQ(test::read_file(backups_dir(home) + "/" + name), name);
  }
  EXPECT_TRUE(stdfs::exists(folder + "/inside"));
}

// Export goes through the dispatcher, which answers with the path as a string. Importing it over
// current_state restores the sample records, keeps link settings and chat from before the import,
// and saves the result, since load_state reads the same state back.
TEST(backups_test, round_trip_through_the_dispatcher_restores_the_portfolio) {
  test::TempHome home;
  Held held;
  held.clock = test::fixed_clock(k20240305_1007_30);
  held.state = sample_state();
  auto path = answer_call(held, "export_backup", json::Value(json::Object{}));
  ASSERT_TRUE(path.has_value()) << path.error();
  ASSERT_TRUE(path->is_string());
  std::string raw = test::read_file(path->as_string()).value_or("");

  held.state = current_state();
  auto workspace = answer_call(held, "import_backup", raw_args(raw));
  ASSERT_TRUE(workspace.has_value()) << workspace.error();
  EXPECT_TRUE(workspace->is_object());
  AppState expected = sample_state();
  expected.sync = current_state().sync;
  expected.chat = current_state().chat;
  EXPECT_EQ(held.state, expected);
  EXPECT_EQ(load_state(), expected);
}

// A refused import leaves the held state as it was and never creates the data folder. A non-object
// or an object without biens gives the same refusal, wrong types name the expected sequence, one
// bien without nom refuses everything, and parse errors give line and column.
TEST(backups_test, refused_imports_change_nothing) {
  struct Case {
    const char* name;
    std::string raw;
    std::string error;
  };
  const Case cases[] = {
      {"empty object", "{}", "Backup sans biens"},
      {"array", "[]", "Backup sans biens"},
      {"text", "\"biens\"", "Backup sans biens"},
      {"number", "42", "Backup sans biens"},
      {"null biens", R"({"biens":null})", "biens: invalid type: null, expected a sequence"},
      {"object biens", R"({"biens":{}})", "biens: invalid type: map, expected a sequence"},
      {"bien without nom", R"({"biens":[{"id":"b1","nom":"T2"},{"id":"b9"}]})",
       "biens: missing field `nom`"},
      {"empty raw", "", "JSON backup: EOF while parsing a value at line 1 column 0"},
      {"trailing text", R"({"biens":[]} x)",
       "JSON backup: trailing characters at line 1 column 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own temporary HOME, so the data-folder check sees only that case.
    test::TempHome home;
    Held held;
    held.state = current_state();
    auto answer = import_backup(held, c.raw, AnswerForm::tree);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), c.error);
    EXPECT_EQ(held.state, current_state());
    EXPECT_FALSE(test::path_exists(home.data_dir()));
  }
}

// An absent list part is imported as empty, while a part with the wrong type or a record without
// its required field is skipped and the current records stay. The landlord is replaced only when
// the part is present with a name that is not blank, and that name is kept untrimmed. A repeated
// key keeps its last value.
TEST(backups_test, import_applies_each_readable_part) {
  const std::string one_bien = R"({"id":"b1","nom":"T2"})";
  const std::string others =
      R"("locataires":[{"id":"l1","nom":"Jean"}],"paiements":[{"id":"p1","mois":3}],)"
      R"("charges":[{"id":"c1","montant":9.5}])";
  struct Case {
    const char* name;
    std::string raw;
    // Edits the current state into what the import must leave behind.
    void (*expect)(AppState&);
  };
  // The records hold only the fields that the text gives, the others as read
  // from an absent key.
  const Case cases[] = {
      {"all parts", R"({"biens":[)" + one_bien + "]," + others + R"(,"bailleur":{"nom":"Neuve"}})",
       [](AppState& s) {
         s.biens = {Bien{.id = "b1", .nom = "T2"}};
         s.locataires = {Locataire{.id = "l1", .nom = "Jean"}};
         s.paiements = {Paiement{.id = "p1", .mois = 3}};
         s.charges = {Charge{.id = "c1", .montant = 9.5}};
         s.bailleur = Bailleur{.nom = "Neuve"};
       }},
      {"only an empty list of properties", R"({"biens":[]})",
       [](AppState& s) {
         s.biens.clear();
         s.locataires.clear();
         s.paiements.clear();
         s.charges.clear();
       }},
      {"tenants as text",
       R"({"biens":[)" + one_bien + R"(],"locataires":"x","paiements":[],"charges":[]})",
       [](AppState& s) {
         s.biens = {Bien{.id = "b1", .nom = "T2"}};
         s.paiements.clear();
         s.charges.clear();
       }},
      {"a tenant without nom", R"({"biens":[],"locataires":[{"nom":"A"},{"id":"l2"}]})",
       [](AppState& s) {
         s.biens.clear();
         s.paiements.clear();
         s.charges.clear();
       }},
      {"payments as an object", R"({"biens":[],"paiements":{},"locataires":[]})",
       [](AppState& s) {
         s.biens.clear();
         s.locataires.clear();
         s.charges.clear();
       }},
      {"blank landlord name", R"({"biens":[],"bailleur":{"nom":"  ","ville":"Nice"}})",
       [](AppState& s) {
         s.biens.clear();
         s.locataires.clear();
         s.paiements.clear();
         s.charges.clear();
       }},
      {"landlord name untrimmed", R"({"biens":[],"bailleur":{"nom":" Neuve "}})",
       [](AppState& s) {
         s.biens.clear();
         s.locataires.clear();
         s.paiements.clear();
         s.charges.clear();
         s.bailleur = Bailleur{.nom = " Neuve "};
       }},
      {"repeated key keeps the last", R"({"biens":[{"nom":"first"}],"biens":[{"nom":"last"}]})",
       [](AppState& s) {
         s.biens = {Bien{.nom = "last"}};
         s.locataires.clear();
         s.paiements.clear();
         s.charges.clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    Held held;
    held.state = current_state();
    auto answer = import_backup(held, c.raw, AnswerForm::tree);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    AppState expected = current_state();
    c.expect(expected);
    EXPECT_EQ(held.state, expected);
    EXPECT_EQ(load_state(), expected);
  }
}

// With the lock poisoned, parse errors, a missing biens list and type errors are still reported
// first; only a backup that passes those checks meets the lock error. Export meets it too, and
// nothing is written or changed.
TEST(backups_test, poisoned_lock_still_reports_prechecks_first) {
  test::TempHome home;
  Held held;
  held.state = current_state();
  held.poisoned = true;
  const std::pair<std::string, std::string> cases[] = {
      {"nope", "JSON backup: " + json::parse("nope").error()},
      {"{}", "Backup sans biens"},
      {R"({"biens":null})", "biens: invalid type: null, expected a sequence"},
      {R"({"biens":[{"nom":"T2"}]})", "poisoned lock: another task failed inside"},
  };
  for (const auto& [raw, error] : cases) {
    SCOPED_TRACE(raw);
    auto answer = answer_call(held, "import_backup", raw_args(raw));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), error);
  }
  EXPECT_EQ(held.state, current_state());
  EXPECT_FALSE(test::path_exists(home.data_dir()));
  auto exported = answer_call(held, "export_backup", json::Value(json::Object{}));
  ASSERT_FALSE(exported.has_value());
  EXPECT_EQ(exported.error(), "poisoned lock: another task failed inside");
}

// The save fails, but the imported records are already in memory: load_workspace shows the
// imported bien, and the tenants are empty because the backup had no locataires part.
TEST(backups_test, failed_save_keeps_the_import_in_memory) {
  test::TempHome home;
  // A folder in the way of the temporary file makes the save fail.
  stdfs::create_directories(home.data_file("state.json.tmp"));
  Held held;
  held.state = current_state();
  auto answer = answer_call(held, "import_backup", raw_args(R"({"biens":[{"nom":"Importé"}]})"));
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "Écriture: Is a directory");

  auto workspace = answer_call(held, "load_workspace", json::Value(json::Object{}));
  ASSERT_TRUE(workspace.has_value()) << workspace.error();
  const json::Value* biens = workspace->find("biens");
  ASSERT_NE(biens, nullptr);
  ASSERT_TRUE(biens->is_array());
  ASSERT_EQ(biens->as_array().size(), 1u);
  EXPECT_EQ(biens->as_array()[0].find("nom")->as_string(), "Importé");
  EXPECT_TRUE(held.state.locataires.empty());
}

}  // namespace
}  // namespace hv
