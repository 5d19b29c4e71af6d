#include "workspace/backups.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "records/state_file.h"
#include "records/value_reader.h"
#include "workspace/figures.h"
#include "workspace/local_commands.h"
#include "workspace/portfolio_parts.h"
#include "workspace/workspace.h"

namespace hv {

namespace {

constexpr std::string_view kExportMark = "halvemont-desktop";

// A backup's file name is kNamePrefix, the UTC minute as kNameStamp and
// kNameSuffix; while it is written, the same name followed by kTempSuffix.
constexpr std::string_view kNamePrefix = "halvemont-desktop-";
constexpr const char* kNameStamp = "%Y%m%d-%H%M";
constexpr std::string_view kNameSuffix = ".json";
constexpr std::string_view kTempSuffix = ".tmp";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for the temporary file of an export, kNamePrefix, a stamp of the
// shape "dddddddd-dddd" (d a digit), kNameSuffix and kTempSuffix, and for no
// other name.
bool is_backup_temp_name(std::string_view name) {
  constexpr std::string_view kStampShape = "dddddddd-dddd";
  const std::string suffix = std::string(kNameSuffix) + std::string(kTempSuffix);
  if (name.size() != kNamePrefix.size() + kStampShape.size() + suffix.size()) return false;
  if (!name.starts_with(kNamePrefix) || !name.ends_with(suffix)) return false;
  std::string_view stamp = name.substr(kNamePrefix.size(), kStampShape.size());
  for (size_t i = 0; i < stamp.size(); ++i) {
    if (kStampShape[i] == 'd' ? !is_digit(stamp[i]) : stamp[i] != kStampShape[i]) return false;
  }
  return true;
}

// Removes what an export cut short (a crash, a power cut) left behind; a
// folder that cannot be listed or a file that cannot go is left as it is,
// since tidying up never stands in the way of the export.
void remove_stale_temps(const std::string& folder) {
  Result<std::vector<std::string>> names = fs::list_names(folder);
  if (!names) return;
  for (const std::string& name : *names) {
    if (is_backup_temp_name(name)) (void)fs::remove_file(fs::join_path(folder, name));
  }
}

// Under the lock: everything after the properties, each part on its own.
void apply_backup(AppState& state, json::Value& top, std::vector<Bien> biens) {
  state.biens = std::move(biens);
  apply_portfolio_parts(state, top);
}

}  // namespace

json::Value backup_value(const AppState& state, std::string exported_at) {
  json::Object backup = portfolio_records_object(state);
  backup.set("contract", json::Value(kContract));
  backup.set("export", json::Value(kExportMark));
  backup.set("exported_at", json::Value(std::move(exported_at)));
  backup.set("version", json::Value(kAppVersion));
  return backup;
}

Result<std::string> export_backup(const AppState& state, const Clock& clock) {
  std::string folder = fs::join_path(data_dir(), "backups");
  if (Status made = fs::create_dirs(folder); !made) return fail("backups: " + made.error());
  remove_stale_temps(folder);
  std::string name =
      std::string(kNamePrefix) + format_utc(utc_now(clock), kNameStamp) + std::string(kNameSuffix);
  std::string path = fs::join_path(folder, name);
  std::string text = json::write_pretty(backup_value(state, now_utc_text(utc_now(clock))));
  // Through a temporary file: a second export in the same minute replaces
  // the first only once it is whole, so a failed one never truncates it.
  std::string temporary = path + std::string(kTempSuffix);
  std::optional<fs::ReplaceFailure> failed = fs::replace_file({temporary, path}, text);
  // Once renamed, the backup is in place even if its folder was not flushed.
  if (failed && failed->step != fs::ReplaceStep::flush_folder) {
    (void)fs::remove_file(temporary);
    return fail("backup: " + failed->text);
  }
  return path;
}

Result<json::Value> import_backup(Held& held, const std::string& raw, AnswerForm form) {
  auto parsed = json::parse(raw);
  if (!parsed) return fail("JSON backup: " + parsed.error());
  json::Value& top = *parsed;
  const bool has_biens = top.find("biens") != nullptr;
  auto biens = biens_from_value(take_member(top, "biens", json::Array{}));
  if (!biens) return fail("biens: " + biens.error());
  if (biens->empty() && !has_biens) return fail("Backup sans biens");

  return with_call(held, form,
                   [&](AppState& state, const CommandContext& call) -> Result<json::Value> {
                     apply_backup(state, top, std::move(*biens));
                     return save_and_answer(state, call);
                   });
}

}  // namespace hv
