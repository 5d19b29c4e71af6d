// File-system faults under every command that writes: the command answers
// the save's exact text, the previous file stays byte for byte, the change
// stays in memory (the next load_workspace shows it) and the next save that
// succeeds writes it. Root ignores permissions, so every fault here is one
// that holds for root too: a file or a folder in the way, a full disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "platform/json_writer.h"
#include "records/state_file.h"
#include "records/value_form.h"
#include "resilience_env.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace hv {
namespace {

namespace stdfs = std::filesystem;
using test::TempHome;

// A fault: set up before the call, cleared after it; `previous` says where
// the previous "state.json" bytes must still be while the fault holds.
struct Fault {
  // Printed in the SCOPED_TRACE of each case, so a failure names the fault it ran under.
  const char* name;
  // Runs after the starting state is saved and before the command. The full-disk fault leaves it
  // empty because call_under applies that fault around the call alone.
  std::function<void(const TempHome&)> set_up;
  // Receives the starting file text, so a fault that moved state.json aside can write it back.
  // After it runs, state.json must equal that text again.
  std::function<void(const TempHome&, const std::string& before)> clear;
  // Usually state.json itself. For the folder fault it is the file inside the folder, which holds
  // the previous bytes while the fault lasts.
  std::function<std::string(const TempHome&)> previous_path;
  // When set, call_under wraps the command in a size limit of kFullDiskBytes instead of set_up
  // touching the file system.
  bool full_disk = false;
};

// Small enough that no state, receipt or backup of these tests fits.
constexpr rlim_t kFullDiskBytes = 256;

// Also serves as previous_path for every fault that leaves the file where it is.
std::string state_path(const TempHome& h) { return h.data_file("state.json"); }

// Points HOME at a regular file, so the data folder cannot be created below it. clear points HOME
// back at the TempHome home, where the starting state was saved.
Fault data_folder_under_a_file() {
  return {"data folder under a file",
          [](const TempHome& h) {
            test::write_file(h.root() + "/a-file", "x");
            test::set_env("HOME", h.root() + "/a-file");
          },
          [](const TempHome& h, const std::string&) { test::set_env("HOME", h.home()); },
          state_path};
}

// No file-system change at all: the full_disk flag alone makes call_under set the limit, so set_up
// and clear do nothing.
Fault full_disk() {
  return {"full disk", [](const TempHome&) {}, [](const TempHome&, const std::string&) {},
          state_path, true};
}

// The faults of the state file, each with the exact text of the failed save.
std::vector<std::pair<Fault, std::string>> state_faults() {
  // Each expected text names the step that fails: creating the data folder, writing the temporary
  // file, renaming it over state.json, or writing past the size limit.
  return {
      {data_folder_under_a_file(), "Dossier local: Not a directory"},
      {{"temporary file is a folder",
        [](const TempHome& h) { stdfs::create_directories(h.data_file("state.json.tmp/x")); },
        [](const TempHome& h, const std::string&) {
          // remove_all, because set_up created the folder with a file x inside it, which a plain
          // remove would refuse to delete.
          stdfs::remove_all(h.data_file("state.json.tmp"));
        },
        state_path},
       "Écriture: Is a directory"},
      {{"state.json is a folder that is not empty",
        [](const TempHome& h) {
          // The file is turned into a folder that is not empty, holding the old bytes, so the
          // rename onto it fails and the old bytes can still be checked at previous_path.
          std::string before = *test::read_file(state_path(h));
          stdfs::remove(state_path(h));
          test::write_file(state_path(h) + "/previous", before);
        },
        [](const TempHome& h, const std::string& before) {
          // The folder and its content go first, then the original text is written back, so the
          // later checks and the next save start from the starting file.
          stdfs::remove_all(state_path(h));
          test::write_file(state_path(h), before);
        },
        [](const TempHome& h) { return state_path(h) + "/previous"; }},
       "Rename: Is a directory"},
      {full_disk(), "Écriture: File too large"},
  };
}

// A command name and its arguments, passed unchanged to answer_call.
struct Call {
  const char* command;
  json::Value args;
};

// The backup goes in as a JSON text under "raw", not as a nested object.
json::Value backup_raw_args() {
  json::Object args;
  args.set("raw",
           R"({"biens":[{"id":"b9","nom":"Importé"}],"bailleur":{"nom":"Nouvelle bailleresse"}})");
  return args;
}

// Every command that saves the state, each with arguments that change it.
std::vector<Call> saving_calls() {
  using test::json_of;
  // Fifteen calls; with the four state faults each this gives the 60 injections the test asserts.
  // The ids refer to records of sample_portfolio.
  return {
      {"save_sync", json_of(R"({"baseUrl":" https://autre.example ","token":""})")},
      {"save_bailleur", json_of(R"({"payload":{"nom":"Nouveau bailleur"}})")},
      {"save_bien", json_of(R"({"payload":{"id":"b2","nom":"T3 Sète","surface":61.5}})")},
      {"delete_bien", json_of(R"({"id":"b1"})")},
      {"save_locataire", json_of(R"({"payload":{"id":"l2","bien_id":"b1","nom":"Noé"}})")},
      {"end_locataire", json_of(R"({"id":"l1"})")},
      {"save_paiement",
       json_of(R"({"payload":{"id":"p2","bien_id":"b1","locataire_id":"l1","mois":4,)"
               R"("annee":2024,"montant":740}})")},
      {"mark_paid", json_of(R"({"locataireId":"l1","mois":3,"annee":2024})")},
      {"delete_paiement", json_of(R"({"id":"0f8c2a9e-1b2c-4d5e-8f90-123456789abc"})")},
      {"save_charge",
       json_of(R"({"payload":{"id":"c2","bien_id":"b1","libelle":"Assurance","montant":120}})")},
      {"delete_charge", json_of(R"({"id":"c1"})")},
      {"import_backup", backup_raw_args()},
      {"ping_site", json_of("{}")},
      {"push_snapshot", json_of("{}")},
      {"ask_lorvisse", json_of(R"({"message":"Quels biens sont vacants ?"})")},
  };
}

// Counts every failed part recorded so far in the running test. The loops compare this count
// before and after one case to tell whether that case failed.
int failures_so_far() {
  const testing::TestResult* result =
      testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) {
    if (result->GetTestPartResult(i).failed()) ++failed;
  }
  return failed;
}

// The limit object only lives for the second answer_call, so reading files, clear and the next
// save all run without the limit.
Result<json::Value> call_under(const Fault& fault, Held& held, const Call& call) {
  if (!fault.full_disk) return answer_call(held, call.command, call.args);
  test::FileSizeLimit limit(kFullDiskBytes);
  return answer_call(held, call.command, call.args);
}

// One saving command under one fault, in a fresh data folder.
void check_saving_call(const Call& call, const Fault& fault, const std::string& expected) {
  // Each case gets a fresh TempHome and a freshly saved sample, so no case sees the files or the
  // leftover state of another.
  TempHome home;
  const AppState start = test::sample_portfolio();
  ASSERT_TRUE(save_state(start).has_value());
  const std::string before = *test::read_file(state_path(home));

  Held held;
  // A fixed clock, copied into the reference below, so both computations see the same month and
  // the workspaces can be compared exactly.
  held.clock = test::fixed_clock(test::kFixedNow);
  held.state = start;
  // Set up only after the starting save, which must succeed for before to exist.
  fault.set_up(home);
  Result<json::Value> answer = call_under(fault, held, call);
  // answer_line gives an error answer as "err " followed by its text, so this checks the exact
  // message of the failed save.
  EXPECT_EQ(test::answer_line(answer), "err " + expected);
  EXPECT_EQ(test::read_file(fault.previous_path(home)), before) << "previous state.json lost";
  // The fault must be cleared before state.json can be read at its usual path. For the folder
  // fault, state.json is a folder until then.
  fault.clear(home, before);
  EXPECT_EQ(test::read_file(state_path(home)), before);
  // The command must have changed memory even though writing failed.
  EXPECT_NE(held.state, start) << "the change was not kept in memory";
  // Taken now, while held still carries the unsaved change, to compare with a fault-free run.
  const std::string shown = test::answer_line(answer_call(held, "load_workspace", json::Object{}));

  // The same call without the fault gives the state and workspace to expect.
  Held reference;
  // The reference is the same command from the same start with the same clock but no fault. Its
  // answer is dropped; only its state and workspace matter.
  reference.clock = held.clock;
  reference.state = start;
  (void)answer_call(reference, call.command, call.args);
  EXPECT_EQ(held.state, reference.state);
  EXPECT_EQ(shown, test::answer_line(answer_call(reference, "load_workspace", json::Object{})));

  // The next save that succeeds, whatever the command, writes the change.
  json::Object same_landlord;
  // Saving the landlord as it already is changes nothing by itself, so what load_state reads
  // afterwards must be held's whole state, including the change that failed to save.
  same_landlord.set("payload", bailleur_to_value(held.state.bailleur));
  Result<json::Value> next = answer_call(held, "save_bailleur", same_landlord);
  EXPECT_TRUE(next.has_value()) << test::answer_line(next);
  EXPECT_EQ(load_state(), held.state);
  // A successful save must not leave its temporary file behind.
  EXPECT_FALSE(test::path_exists(home.data_file("state.json.tmp")));
}

// Any failed expectation inside a case counts that case once as a loss in the printed summary.
TEST(command_faults_test, every_saving_command_keeps_the_previous_file_and_the_change) {
  int injected = 0;
  int losses = 0;
  for (const Call& call : saving_calls()) {
    for (const auto& [fault, expected] : state_faults()) {
      SCOPED_TRACE(std::string(call.command) + " / " + fault.name);
      const int failures = failures_so_far();
      check_saving_call(call, fault, expected);
      ++injected;
      if (failures_so_far() != failures) ++losses;
    }
  }
  std::printf("state faults injected through the commands: %d, losses: %d\n", injected, losses);
  // 15 saving calls times 4 state faults.
  EXPECT_EQ(injected, 60);
}

// folder is where the successful export must land. The faults are per command because their
// expected texts name that command's folder and write step.
struct ExportCall {
  const char* command;
  json::Value args;
  const char* folder;
  std::vector<std::pair<Fault, std::string>> faults;
};

// A regular file at the export folder's path makes creating the folder fail. previous_path stays
// state.json because exports do not touch it.
Fault folder_is_a_file(const char* folder) {
  return {"folder is a file",
          [folder](const TempHome& h) { test::write_file(h.data_file(folder), "x"); },
          [folder](const TempHome& h, const std::string&) { stdfs::remove(h.data_file(folder)); },
          state_path};
}

// Three faults per export, for 6 injections in all.
std::vector<ExportCall> export_calls() {
  return {
      {"export_quittance",
       test::json_of(R"({"paiementId":"0f8c2a9e-1b2c-4d5e-8f90-123456789abc"})"),
       "exports",
       {{data_folder_under_a_file(), "exports: Not a directory"},
        {folder_is_a_file("exports"), "exports: File exists"},
        {full_disk(), "écriture quittance: File too large"}}},
      {"export_backup",
       test::json_of("{}"),
       "backups",
       {{data_folder_under_a_file(), "backups: Not a directory"},
        {folder_is_a_file("backups"), "backups: File exists"},
        {full_disk(), "backup: File too large"}}},
  };
}

// Reuses the Call overload so the size limit is applied the same way for exports.
Result<json::Value> call_under(const Fault& fault, Held& held, const ExportCall& call) {
  return call_under(fault, held, Call{call.command, call.args});
}

void check_export_call(const ExportCall& call, const Fault& fault, const std::string& expected) {
  TempHome home;
  test::QuietDesktop desktop(home.root());
  const AppState start = test::sample_portfolio();
  ASSERT_TRUE(save_state(start).has_value());
  const std::string before = *test::read_file(state_path(home));

  Held held;
  held.clock = test::fixed_clock(test::kFixedNow);
  held.state = start;
  fault.set_up(home);
  Result<json::Value> answer = call_under(fault, held, call);
  // The expected text names the folder or write step of that export.
  EXPECT_EQ(test::answer_line(answer), "err " + expected);
  fault.clear(home, before);
  EXPECT_EQ(test::read_file(state_path(home)), before);
  // Exports must leave the in-memory state untouched, even on failure.
  EXPECT_EQ(held.state, start);

  // Once the fault is gone the same export works and writes its file whole.
  Result<json::Value> again = answer_call(held, call.command, call.args);
  ASSERT_TRUE(again.has_value() && again->is_string()) << test::answer_line(again);
  // The returned path must sit directly in the folder that was faulted.
  EXPECT_EQ(stdfs::path(again->as_string()).parent_path(), home.data_file(call.folder));
  auto written = test::read_file(again->as_string());
  ASSERT_TRUE(written.has_value());
  // Bigger than the full-disk limit, so the full-disk case could not have written this file under
  // the limit.
  EXPECT_GT(written->size(), kFullDiskBytes);
  EXPECT_EQ(held.state, start);
}

// Same loss counting as the state-fault test, over the faults listed with each export.
TEST(command_faults_test, exports_and_backups_fail_cleanly_and_work_again) {
  int injected = 0;
  int losses = 0;
  for (const ExportCall& call : export_calls()) {
    for (const auto& [fault, expected] : call.faults) {
      SCOPED_TRACE(std::string(call.command) + " / " + fault.name);
      const int failures = failures_so_far();
      check_export_call(call, fault, expected);
      ++injected;
      if (failures_so_far() != failures) ++losses;
    }
  }
  std::printf("export faults injected through the commands: %d, losses: %d\n", injected, losses);
  EXPECT_EQ(injected, 6);
}

}  // namespace
}  // namespace hv
