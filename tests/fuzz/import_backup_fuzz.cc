// Any text given to import_backup on a data folder that holds a saved
// state: a refused import leaves "state.json" byte-identical and the state
// in memory as it was; an accepted one saves exactly the state it answers
// for, and never touches the link settings or the chat.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_target.h"
#include "platform/fs.h"
#include "records/state_file.h"
#include "workspace/backups.h"

namespace {

hv::AppState baseline_state() {
  hv::AppState s;
  s.sync.base_url = "https://site.fuzz.example";
  s.sync.last_error = "Réseau: refusé";
  s.bailleur = {"Aurel Vidal", "3 rue Haute", "34200", "Sète", "a@v.fr", "06"};
  s.biens.push_back({"b1", "T2 Sète", "appartement", "", "Sète", "34200", 48, 150000, 610, ""});
  s.locataires.push_back({"l1", "b1", "Lina", "", "", 700, 40, 1400, "2024-01-01", "", true});
  s.paiements.push_back({"p1", "b1", "l1", 3, 2024, 740, "paye", "2024-03-05"});
  s.charges.push_back({"c1", "b1", "taxe", "Taxe foncière", 900});
  s.chat.push_back({"user", "Bonjour"});
  return s;
}

// A private HOME for the whole run, on memory-backed storage when there is
// one, so that the save's flush to the disk costs little; removed at exit.
struct DataFolder {
  std::string root;
  std::string state_path;

  DataFolder() {
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/hv-fuzz-XXXXXX";
    hv::fuzz::require(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
    root = pattern;
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    unsetenv("APPDATA");
    state_path = hv::data_dir() + "/state.json";
    hv::fuzz::require(hv::save_state(baseline_state()).has_value(), "baseline save");
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

std::string file_bytes(const std::string& path) {
  auto bytes = hv::fs::read_file(path);
  hv::fuzz::require(bytes.has_value(), "state.json unreadable");
  return std::move(bytes).value();
}

}  // namespace

HV_FUZZ_TARGET(import_backup) {
  static DataFolder folder;
  const std::string before = file_bytes(folder.state_path);
  const hv::AppState baseline = baseline_state();
  hv::Held held;
  held.state = baseline;
  auto answer = hv::import_backup(held, std::string(as_text(data, size)), hv::AnswerForm::tree);
  if (!answer) {
    require(!answer.error().empty(), "refusal without a text");
    require(file_bytes(folder.state_path) == before, "refused import changed state.json");
    require(held.state == baseline, "refused import changed the state");
    return 0;
  }
  require(answer->is_object(), "import answered no workspace");
  require(held.state.sync == baseline.sync, "import changed the link settings");
  require(held.state.chat == baseline.chat, "import changed the chat");
  require(hv::load_state() == held.state, "saved state differs from the state in memory");
  return 0;
}
