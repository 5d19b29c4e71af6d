/*
 * Tests the state file end to end inside a temporary home set up by TempHome. It covers where the
 * data folder is found, that loading writes nothing, and that unloadable files give the default
 * state and are kept aside on the first save. It also checks that saving goes through a temporary
 * so that a failure leaves the old file, and that the token is stored protected. load_state_file
 * returns a LoadedState whose file member records what the load found. Only a save given that
 * member keeps an unreadable file aside; load_state and the one-argument save_state keep nothing.
 * Faults come from real filesystem obstacles: folders at file names, links, pipes and a file size
 * limit.
 */
#include "records/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "records/file_form.h"
#include "records/state_text_reader.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace hv {
namespace {

using test::path_exists;
using test::path_mode;
using test::read_file;
using test::TempHome;
using test::write_file;

// A state with every kind of awkward content the file must carry unchanged.
AppState awkward_state() {
  // Holds quotes, backslashes, tabs and line feeds, non-ASCII text and control bytes. It also
  // holds the 32-bit extremes and doubles that need every digit to round-trip, such as 0.1 + 0.2
  // and -0.0.
  AppState s;
  s.sync.base_url = "https://exemple.test/base/";
  s.sync.token = "hd_live_7c1e9b0f2a";
  s.sync.last_ping = "2024-03-05 14:22 UTC";
  s.sync.last_error = "HTTP: 502 \"Bad Gateway\"\n";
  s.bailleur = {"Hélène d'Arcy", "12, rue des Écoles\tBât. B", "75005", "Paris", "h@x.fr", "+33 1"};
  s.biens.push_back({"b1", "Studio \xe2\x80\x94 \xf0\x9f\x8f\xa0", "T1", "a\\b", "Lyon", "69001",
                     18.5, 1e16, 1.5e-7, std::string("ctl\x01\x1f\x7f end")});
  s.biens.push_back({"b2", "", "", "", "", "", 0.0, -0.0, 123456789.125, ""});
  s.locataires.push_back(
      {"l1", "b1", "Zoé", "", "", 650.0, 45.5, 1300.0, "2023-01-01", "2024-02-29", false});
  s.paiements.push_back({"p1", "b1", "l1", 4294967295u, -2147483647 - 1, 695.5, "annule", ""});
  s.paiements.push_back({"p2", "b1", "l1", 3, 2024, 0.1 + 0.2, "paye", "2024-03-05"});
  s.charges.push_back({"c1", "b1", "taxe", "Taxe foncière", 1234.56});
  s.chat.push_back({"user", "Bonjour ?"});
  s.chat.push_back({"lorvisse", "Ligne 1\nLigne 2 \u00a0"});
  return s;
}

// A default-built state differing only in bailleur.nom, used to tell saves apart.
AppState with_bailleur(const char* nom) {
  AppState s;
  s.bailleur.nom = nom;
  return s;
}

// The state file's full path inside the temporary data folder.
std::string state_path(const TempHome& home) { return home.data_file("state.json"); }

// Saves and fails the test when the save fails.
void save_or_fail(const AppState& s) {
  // ASSERT in a helper returns from the helper only, so the calling test goes on after a failed
  // save.
  Status saved = save_state(s);
  ASSERT_TRUE(saved.has_value()) << saved.error();
}

// The moment of the saves that may keep a file aside, which names the copy.
const UtcTime kSaveTime = utc_time(1709648553);  // 2024-03-05 14:22:33 UTC

// The fixed time names the kept-aside copy, so tests can predict its file name.
void save_or_fail(const AppState& s, StateFile& file) {
  Status saved = save_state(s, file, kSaveTime);
  ASSERT_TRUE(saved.has_value()) << saved.error();
}

// Sorted so the listing compares with a fixed vector whatever order the directory gives.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A set APPDATA wins, even when empty, which yields a relative path, and a trailing separator is
// dropped. An APPDATA that is not valid UTF-8 falls through to HOME, handled the same way. A HOME
// that is not valid UTF-8, or neither variable set, gives the path under the current folder with a
// leading "./".
TEST(state_file_test, data_dir_follows_appdata_then_home) {
  struct Case {
    const char* name;
    std::optional<std::string> appdata;
    std::optional<std::string> home;
    const char* expected;
  } cases[] = {
      {"appdata set", "/srv/app", "/home/a", "/srv/app/Halvemont/Desktop"},
      {"appdata with separator", "/srv/app/", "/home/a", "/srv/app/Halvemont/Desktop"},
      {"appdata empty", "", "/home/a", "Halvemont/Desktop"},
      {"appdata not unicode", "/srv/\xff", "/home/a", "/home/a/.halvemont-desktop"},
      {"home set", std::nullopt, "/home/a", "/home/a/.halvemont-desktop"},
      {"home with separator", std::nullopt, "/home/a/", "/home/a/.halvemont-desktop"},
      {"home empty", std::nullopt, "", ".halvemont-desktop"},
      {"home not unicode", std::nullopt, "/home/\xe9", "./.halvemont-desktop"},
      {"neither set", std::nullopt, std::nullopt, "./.halvemont-desktop"},
  };
  TempHome home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::set_env("APPDATA", c.appdata);
    test::set_env("HOME", c.home);
    EXPECT_EQ(data_dir(), c.expected);
  }
}

// The data folder itself must still not exist after loading with no file present.
TEST(state_file_test, loading_creates_nothing) {
  TempHome home;
  EXPECT_EQ(data_dir(), home.data_dir());
  EXPECT_EQ(load_state(), default_app_state());
  EXPECT_FALSE(path_exists(home.data_dir()));
}

// Only base_url differs from a value-initialised state.
TEST(state_file_test, default_state_has_the_default_base_url_and_nothing_else) {
  AppState s = default_app_state();
  EXPECT_EQ(s.sync.base_url, default_base_url);
  EXPECT_EQ(s.sync.token, "");
  EXPECT_EQ(s.bailleur, Bailleur{});
  EXPECT_TRUE(s.biens.empty() && s.locataires.empty() && s.paiements.empty() && s.charges.empty() &&
              s.chat.empty());
}

// Every row must load as the default, leave the bytes as they were and add no file. The UTF-8 rows
// fail wherever the bad bytes sit, even in keys or members the reader would ignore. A leading byte
// order mark is refused too.
TEST(state_file_test, unloadable_files_give_the_default_state_untouched) {
  const std::pair<const char*, std::string> cases[] = {
      {"byte-order mark", "\xef\xbb\xbf{\"sync\":{}}"},
      {"invalid utf-8", "{\"sync\":{},\"bailleur\":{\"nom\":\"\xc3\"}}"},
      // The reader's own scan is the only UTF-8 check: wherever the bytes stand.
      {"invalid utf-8 in a key", "{\"sync\":{\"to\xffken\":\"\"}}"},
      {"surrogate in an unknown member", "{\"sync\":{},\"x\":\"\xed\xa0\x80\"}"},
      {"beyond U+10FFFF deep in an unknown member",
       "{\"sync\":{},\"x\":[{\"y\":[\"\xf4\x90\x80\x80\"]}]}"},
      {"overlong form in an unknown key", "{\"sync\":{},\"\xc0\xaf\":1}"},
      {"cut sequence at the end of a text", "{\"sync\":{\"base_url\":\"abc\xe2\x82\"}}"},
      {"lone continuation in a chat turn",
       "{\"sync\":{},\"chat\":[{\"role\":\"user\",\"text\":\"\x80\"}]}"},
      {"valid utf-8 outside any text", "{\"sync\":\xc3\xa9{}}"},
      {"valid utf-8 after the state", "{\"sync\":{}}\xc3\xa9"},
      {"empty", ""},
      {"no sync", "{}"},
      {"bad bien", "{\"sync\":{},\"biens\":[{\"id\":\"b1\"},{\"id\":1}]}"},
      {"bad paiement", "{\"sync\":{},\"paiements\":[{\"mois\":-1}]}"},
      {"bad chat turn", "{\"sync\":{},\"chat\":[{\"role\":null}]}"},
      {"truncated", "{\"sync\":{\"base_url\":\"https://x\""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TempHome home;
    write_file(state_path(home), bytes);
    EXPECT_EQ(load_state(), default_app_state());
    EXPECT_EQ(read_file(state_path(home)), bytes);
    EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"state.json"});
  }
}

// An object with only sync loads, and absent members take their defaults.
TEST(state_file_test, sync_alone_loads) {
  TempHome home;
  write_file(state_path(home), "{\"sync\":{},\"bailleur\":{\"nom\":\"Anne\"}}");
  EXPECT_EQ(load_state(), with_bailleur("Anne"));
  write_file(state_path(home), "{\"sync\":{}}");
  EXPECT_EQ(load_state(), default_app_state());
  save_or_fail(default_app_state());
  EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"state.json"})
      << "a file that loaded is not kept aside";
}

TEST(state_file_test, round_trip_keeps_every_field) {
  TempHome home;
  const AppState s = awkward_state();
  save_or_fail(s);
  EXPECT_EQ(load_state(), s);
}

// The token is replaced by a form starting "protected:v1:". Apart from that one field the file
// equals app_state_to_file_text of the state, so protection changes nothing else.
TEST(state_file_test, file_is_the_file_form_with_the_token_protected) {
  TempHome home;
  const AppState s = awkward_state();
  save_or_fail(s);
  std::string text = *read_file(state_path(home));
  EXPECT_EQ(text.find(s.sync.token), std::string::npos);
  Result<AppState> stored = parse_app_state(text);
  ASSERT_TRUE(stored.has_value()) << stored.error();
  EXPECT_TRUE(stored->sync.token.starts_with("protected:v1:"));
  AppState expected = s;
  expected.sync.token = stored->sync.token;
  EXPECT_EQ(text, app_state_to_file_text(expected));
}

// An empty token is stored empty, not protected, so the file equals the plain file form.
TEST(state_file_test, empty_token_is_written_empty) {
  TempHome home;
  AppState s = awkward_state();
  s.sync.token.clear();
  save_or_fail(s);
  EXPECT_EQ(read_file(state_path(home)), app_state_to_file_text(s));
}

// A token without the protected prefix is used as it stands, protected at the next save, and still
// loads back as the same plain value.
TEST(state_file_test, plain_token_in_the_file_is_used_and_then_protected) {
  TempHome home;
  write_file(state_path(home), "{\"sync\":{\"token\":\"hd_plain_42\"}}");
  AppState loaded = load_state();
  EXPECT_EQ(loaded.sync.token, "hd_plain_42");
  save_or_fail(loaded);
  std::string text = *read_file(state_path(home));
  EXPECT_EQ(text.find("hd_plain_42"), std::string::npos);
  EXPECT_NE(text.find("\"token\": \"protected:v1:"), std::string::npos);
  EXPECT_EQ(load_state().sync.token, "hd_plain_42");
}

// A protected token that cannot be opened becomes empty without failing the rest of the load.
TEST(state_file_test, protected_token_that_cannot_be_opened_loads_empty) {
  TempHome home;
  write_file(state_path(home),
             "{\"sync\":{\"token\":\"protected:v1:AAAA\"},\"bailleur\":{\"nom\":\"Anne\"}}");
  AppState loaded = load_state();
  EXPECT_EQ(loaded.sync.token, "");
  EXPECT_EQ(loaded.bailleur.nom, "Anne");
}

// After two saves the folder is 0700, the file 0600, and no temporary remains.
TEST(state_file_test, save_leaves_private_files_and_no_temporary) {
  TempHome home;
  save_or_fail(awkward_state());
  save_or_fail(with_bailleur("second"));
  EXPECT_EQ(path_mode(home.data_dir()), 0700);
  EXPECT_EQ(path_mode(state_path(home)), 0600);
  EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"state.json"});
  EXPECT_EQ(load_state(), with_bailleur("second"));
}

// One fault of a save: how to set it up, the text expected, how to clear it.
struct SaveFault {
  const char* name;
  std::function<void(const TempHome&)> set_up;
  std::string expected;
  std::function<void(const TempHome&)> clear;
};

// The first fault puts a folder at the temporary name. The second puts a file at config_home, so
// the key folder beneath it cannot be made. Each fault pairs with a clear step that removes the
// obstacle.
std::vector<SaveFault> save_faults() {
  return {
      {"state.json.tmp is a folder",
       [](const TempHome& h) { std::filesystem::create_directory(h.data_file("state.json.tmp")); },
       "Écriture: Is a directory",
       [](const TempHome& h) { std::filesystem::remove(h.data_file("state.json.tmp")); }},
      {"key folder cannot be made",
       [](const TempHome& h) { write_file(h.config_home(), "a file"); },
       "Écriture: Not a directory",
       [](const TempHome& h) { std::filesystem::remove(h.config_home()); }},
  };
}

// Each fault must fail with its own text and leave both the previous file and the caller's state
// unchanged. A save after clearing the fault must then succeed.
TEST(state_file_test, failed_write_leaves_the_previous_file) {
  for (const SaveFault& fault : save_faults()) {
    SCOPED_TRACE(fault.name);
    TempHome home;
    save_or_fail(with_bailleur("before"));
    const std::string before = *read_file(state_path(home));
    const AppState next = awkward_state();
    // Kept to show that save_state does not alter the state it is given.
    const AppState copy = next;
    fault.set_up(home);
    Status saved = save_state(next);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), fault.expected);
    EXPECT_EQ(read_file(state_path(home)), before);
    EXPECT_EQ(next, copy);
    fault.clear(home);
    save_or_fail(next);
    EXPECT_EQ(load_state(), next);
  }
}

// HOME names a plain file, so the data folder cannot be created. The error names that step, and
// nothing is written, not even the config home.
TEST(state_file_test, data_folder_that_cannot_be_made) {
  TempHome home;
  std::string blocker = home.root() + "/plain-file";
  write_file(blocker, "x");
  test::set_env("HOME", blocker);
  const AppState s = awkward_state();
  Status saved = save_state(s);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Dossier local: Not a directory");
  EXPECT_EQ(read_file(blocker), "x");
  EXPECT_EQ(s, awkward_state());
  EXPECT_FALSE(path_exists(home.config_home())) << "nothing at all was written";

  // With HOME restored, the same state saves and loads normally.
  test::set_env("HOME", home.home());
  save_or_fail(s);
  EXPECT_EQ(load_state(), s);
}

// A folder at state.json makes the final rename fail after the temporary was written in full. The
// folder's contents survive, and the temporary stays complete and parseable.
TEST(state_file_test, failed_rename_keeps_the_folder_and_the_complete_temporary) {
  TempHome home;
  save_or_fail(with_bailleur("before"));
  std::filesystem::remove(state_path(home));
  write_file(state_path(home) + "/inside", "kept");
  const AppState s = awkward_state();
  Status saved = save_state(s);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Rename: Is a directory");
  EXPECT_EQ(read_file(state_path(home) + "/inside"), "kept");
  Result<AppState> temp = parse_app_state(*read_file(home.data_file("state.json.tmp")));
  ASSERT_TRUE(temp.has_value()) << temp.error();
  EXPECT_EQ(temp->bailleur, s.bailleur);
  EXPECT_EQ(s, awkward_state());

  // With the obstacle gone, the next save replaces the file and leaves no temporary behind.
  std::filesystem::remove_all(state_path(home));
  save_or_fail(s);
  EXPECT_EQ(load_state(), s);
  EXPECT_FALSE(path_exists(home.data_file("state.json.tmp")));
}

// A 64 KiB limit makes the write of a state over 200000 bytes fail partway. The limit ends with
// its scope, before the retry.
TEST(state_file_test, full_disk_leaves_the_previous_file) {
  TempHome home;
  save_or_fail(with_bailleur("before"));
  const std::string before = *read_file(state_path(home));
  AppState big = awkward_state();
  big.biens[0].notes = std::string(200000, 'n');
  Status saved;
  {
    test::FileSizeLimit limit(64 * 1024);
    saved = save_state(big);
  }
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Écriture: File too large");
  EXPECT_EQ(read_file(state_path(home)), before);
  EXPECT_EQ(big.biens[0].notes.size(), 200000u);

  save_or_fail(big);
  EXPECT_EQ(load_state(), big);
}

// Only a save given the loaded file member copies the unreadable bytes aside, under a name built
// from the save time. A second save through the same member keeps no further copy.
TEST(state_file_test, unloadable_file_is_kept_aside_before_the_first_save) {
  const std::pair<const char*, std::string> cases[] = {
      {"refused by the reader", "{\"sync\":{},\"biens\":[{\"id\":1}]}"},
      {"invalid utf-8", "{\"sync\":{\"token\":\"\xff\"}}"},
      {"byte-order mark", "\xef\xbb\xbf{\"sync\":{}}"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TempHome home;
    write_file(state_path(home), bytes);
    LoadedState loaded = load_state_file();
    ASSERT_EQ(loaded.state, default_app_state());
    save_or_fail(with_bailleur("new"), loaded.file);
    EXPECT_EQ(read_file(home.data_file("state.json.unreadable-20240305-142233")), bytes);
    save_or_fail(with_bailleur("newer"), loaded.file);
    EXPECT_EQ(names_in(home.data_dir()),
              (std::vector<std::string>{"state.json", "state.json.unreadable-20240305-142233"}))
        << "only the first save keeps a copy";
    EXPECT_EQ(load_state(), with_bailleur("newer"));
  }
}

// When the time-based name and its -1 form are taken, the copy goes to the next free suffix, -2,
// and the earlier copies stay as they were.
TEST(state_file_test, kept_aside_copy_never_replaces_an_earlier_one) {
  TempHome home;
  const std::string taken = home.data_file("state.json.unreadable-20240305-142233");
  write_file(taken, "earlier copy");
  write_file(taken + "-1", "another earlier copy");
  write_file(state_path(home), "not json");
  LoadedState loaded = load_state_file();
  ASSERT_EQ(loaded.state, default_app_state());
  save_or_fail(with_bailleur("new"), loaded.file);
  EXPECT_EQ(read_file(taken), "earlier copy");
  EXPECT_EQ(read_file(taken + "-1"), "another earlier copy");
  EXPECT_EQ(read_file(taken + "-2"), "not json");
}

// A failed first save keeps the keep-aside duty: the bad bytes stay in state.json, and the next
// successful save makes the copy.
TEST(state_file_test, unloadable_file_survives_a_failed_first_save) {
  TempHome home;
  write_file(state_path(home), "not json");
  LoadedState loaded = load_state_file();
  ASSERT_EQ(loaded.state, default_app_state());
  std::filesystem::create_directory(home.data_file("state.json.tmp"));
  ASSERT_FALSE(save_state(with_bailleur("new"), loaded.file, kSaveTime).has_value());
  EXPECT_EQ(read_file(state_path(home)), "not json");
  std::filesystem::remove(home.data_file("state.json.tmp"));
  save_or_fail(with_bailleur("new"), loaded.file);
  EXPECT_EQ(read_file(home.data_file("state.json.unreadable-20240305-142233")), "not json");
}

// With no file to load, keep_aside is empty and nothing is copied.
TEST(state_file_test, missing_file_is_not_kept_aside) {
  TempHome home;
  LoadedState loaded = load_state_file();
  ASSERT_EQ(loaded.state, default_app_state());
  EXPECT_EQ(loaded.file.keep_aside, std::nullopt);
  save_or_fail(with_bailleur("first"), loaded.file);
  EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"state.json"});
}

// What a load found belongs to that load alone: a save given nothing to keep
// aside replaces the file, whatever an earlier load met.
TEST(state_file_test, a_save_without_the_failed_load_keeps_nothing_aside) {
  TempHome home;
  write_file(state_path(home), "not json");
  ASSERT_EQ(load_state(), default_app_state());
  save_or_fail(with_bailleur("first"));
  EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"state.json"});
}

// lstat does not follow links, so a symbolic link at path does not count as a regular file.
bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A link planted at the temporary name must not carry the state elsewhere,
// nor turn "state.json" into a link.
TEST(state_file_test, a_link_at_the_temporary_name_is_never_followed) {
  // Runs once with a link to an existing file and once with a dangling link.
  for (bool target_exists : {true, false}) {
    SCOPED_TRACE(target_exists ? "link to a file" : "dangling link");
    TempHome home;
    save_or_fail(with_bailleur("before"));
    const std::string target = home.root() + "/elsewhere";
    if (target_exists) {
      write_file(target, "not the state");
      ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    }
    // Planted after a first save, at the name the next save writes its temporary to.
    ASSERT_EQ(::symlink(target.c_str(), home.data_file("state.json.tmp").c_str()), 0);
    save_or_fail(with_bailleur("after"));
    // The target keeps its contents and mode, or stays absent when the link dangled.
    EXPECT_EQ(read_file(target),
              target_exists ? std::optional<std::string>("not the state") : std::nullopt);
    if (target_exists) {
      EXPECT_EQ(path_mode(target), 0644);
    }
    EXPECT_TRUE(is_regular_file(state_path(home)));
    EXPECT_EQ(path_mode(state_path(home)), 0600);
    EXPECT_EQ(names_in(home.data_dir()), std::vector<std::string>{"state.json"});
    EXPECT_EQ(load_state(), with_bailleur("after"));
  }
}

// Opening a named pipe for reading waits for a writer; a device may never end.
TEST(state_file_test, a_state_file_that_is_no_regular_file_loads_the_default_and_is_kept_aside) {
  // A pipe made with mkfifo and a link to /dev/null must both be refused before being read.
  const struct {
    const char* name;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }},
      {"link to a device",
       [](const std::string& path) { return ::symlink("/dev/null", path.c_str()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    // The pipe or link is made inside the data folder, so the folder must exist first.
    std::filesystem::create_directories(home.data_dir());
    ASSERT_EQ(c.make(state_path(home)), 0);
    LoadedState loaded = load_state_file();
    EXPECT_EQ(loaded.state, default_app_state());
    save_or_fail(with_bailleur("new"), loaded.file);
    // The save replaces the pipe or link with a regular file, and one kept-aside entry appears
    // beside it.
    EXPECT_TRUE(is_regular_file(state_path(home)));
    EXPECT_EQ(names_in(home.data_dir()),
              (std::vector<std::string>{"state.json", "state.json.unreadable-20240305-142233"}));
    EXPECT_EQ(load_state(), with_bailleur("new"));
  }
}

// With neither HOME nor XDG_CONFIG_HOME the data folder is under the current
// folder; a token must not make every save fail there.
TEST(state_file_test, saves_a_token_without_home_or_xdg) {
  // Runs from inside the temporary root, so the relative data folder is made there.
  TempHome home;
  test::CurrentFolder inside(home.root());
  test::set_env("HOME", std::nullopt);
  test::set_env("XDG_CONFIG_HOME", std::nullopt);
  AppState s = awkward_state();
  save_or_fail(s);
  s.bailleur.nom = "second save";
  save_or_fail(s);
  EXPECT_EQ(load_state(), s);
  // Read by the relative path the data folder takes when both variables are unset.
  std::string text = read_file("./.halvemont-desktop/state.json").value_or("");
  EXPECT_EQ(text.find(s.sync.token), std::string::npos);
  EXPECT_EQ(names_in("./.halvemont-desktop"), std::vector<std::string>{"state.json"})
      << "the key is kept outside the data folder";
}

}  // namespace
}  // namespace hv
