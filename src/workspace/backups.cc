#include "workspace/backups.h"

#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/unicode.h"
#include "records/state_file.h"
#include "records/value_form.h"
#include "records/value_reader.h"
#include "workspace/figures.h"
#include "workspace/local_commands.h"
#include "workspace/workspace.h"

namespace hv {

namespace {

constexpr std::string_view kExportMark = "halvemont-desktop";

// Moves the member under key out of a parsed top level; the fallback when the
// top level is no object or lacks the key.
json::Value take_member(json::Value& top, std::string_view key, json::Value fallback) {
  if (!top.is_object()) return fallback;
  json::Value* member = top.as_object().find(key);
  if (member == nullptr) return fallback;
  return std::move(*member);
}

// Replaces a list with the one read from the backup, or keeps it when the
// backup's list cannot be read.
template <typename Record, typename Reader>
void replace_if_readable(std::vector<Record>& list, json::Value value, Reader reader) {
  auto read = reader(std::move(value));
  if (read) list = std::move(*read);
}

// Under the lock: everything after the properties, each part on its own.
void apply_backup(AppState& state, json::Value& top, std::vector<Bien> biens) {
  state.biens = std::move(biens);
  replace_if_readable(state.locataires, take_member(top, "locataires", json::Array{}),
                      locataires_from_value);
  replace_if_readable(state.paiements, take_member(top, "paiements", json::Array{}),
                      paiements_from_value);
  replace_if_readable(state.charges, take_member(top, "charges", json::Array{}),
                      charges_from_value);
  // A backup of a portfolio whose landlord was never filled in must not wipe
  // the landlord now in place.
  auto bailleur = bailleur_from_value(take_member(top, "bailleur", json::Object{}));
  if (bailleur && !is_blank(bailleur->nom)) state.bailleur = std::move(*bailleur);
}

}  // namespace

json::Value backup_value(const AppState& state, std::string exported_at) {
  json::Object backup;
  backup.reserve(9);
  // Set in ascending key order, which is also the order they are written in.
  backup.set("bailleur", bailleur_to_value(state.bailleur));
  backup.set("biens", biens_to_value(state.biens));
  backup.set("charges", charges_to_value(state.charges));
  backup.set("contract", json::Value(kContract));
  backup.set("export", json::Value(kExportMark));
  backup.set("exported_at", json::Value(std::move(exported_at)));
  backup.set("locataires", locataires_to_value(state.locataires));
  backup.set("paiements", paiements_to_value(state.paiements));
  backup.set("version", json::Value(kAppVersion));
  return backup;
}

Result<std::string> export_backup(const AppState& state) {
  std::string folder = fs::join_path(data_dir(), "backups");
  if (Status made = fs::create_dirs(folder); !made) return fail("backups: " + made.error());
  std::string name = "halvemont-desktop-" + format_utc(utc_now(), "%Y%m%d-%H%M") + ".json";
  std::string path = fs::join_path(folder, name);
  std::string text = json::write_pretty(backup_value(state, now_utc_text()));
  // Through a temporary file: a second export in the same minute replaces
  // the first only once it is whole, so a failed one never truncates it.
  std::string temporary = path + ".tmp";
  Status written = fs::write_file_durably(temporary, text);
  if (written) written = fs::rename_over(temporary, path);
  if (!written) {
    (void)fs::remove_file(temporary);
    return fail("backup: " + written.error());
  }
  return path;
}

Result<json::Value> import_backup(Held& held, const std::string& raw) {
  auto parsed = json::parse(raw);
  if (!parsed) return fail("JSON backup: " + parsed.error());
  json::Value& top = *parsed;
  const bool has_biens = top.find("biens") != nullptr;
  auto biens = biens_from_value(take_member(top, "biens", json::Array{}));
  if (!biens) return fail("biens: " + biens.error());
  if (biens->empty() && !has_biens) return fail("Backup sans biens");

  return with_state(held, [&](AppState& state) -> Result<json::Value> {
    apply_backup(state, top, std::move(*biens));
    return save_and_answer(state);
  });
}

}  // namespace hv
