#include "records/state_file.h"

#include <cerrno>
#include <optional>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/json_writer.h"
#include "platform/token_protection.h"
#include "records/file_form.h"
#include "records/state_text_reader.h"

namespace hv {

namespace {

constexpr const char* state_file_name = "state.json";
constexpr const char* temp_file_name = "state.json.tmp";
constexpr const char* unreadable_prefix = "state.json.unreadable-";

std::optional<AppState> read_state_file(const std::string& path) {
  Result<fs::MappedFile> file = fs::map_file(path);
  if (!file) return std::nullopt;
  // No UTF-8 pass of its own: the reader checks each string as it scans it,
  // and any other byte above 0x7F is no JSON, so an accepted text is valid.
  Result<AppState> parsed = parse_app_state(file->bytes());
  if (!parsed) return std::nullopt;
  AppState state = std::move(parsed).value();
  state.sync.token = unprotect_token(state.sync.token);
  return state;
}

// The link settings as they go into the file: every text but the token as it
// stands, the token in its protected form. Built field by field so that no
// extra copy of the plain token is left behind in freed memory.
SyncState stored_sync(const SyncState& sync, std::string protected_token) {
  SyncState out;
  out.base_url = sync.base_url;
  out.token = std::move(protected_token);
  out.last_ping = sync.last_ping;
  out.last_error = sync.last_error;
  out.last_sync = sync.last_sync;
  return out;
}

// Keeps the "state.json" that failed to load under a free name beside it,
// before the first save replaces it. A name already taken is never reused.
Status keep_unreadable_state(const std::string& dir, const std::string& final_path,
                             std::optional<std::string>& pending, const UtcTime& now) {
  if (!pending || *pending != final_path) return {};
  if (!fs::exists(final_path)) {
    pending.reset();
    return {};
  }
  std::string stamp = format_utc(now, "%Y%m%d-%H%M%S");
  std::string base = fs::join_path(dir, unreadable_prefix + stamp);
  for (int n = 0; n < 1000; ++n) {
    std::string name = n == 0 ? base : base + "-" + std::to_string(n);
    if (fs::exists(name)) continue;
    Status kept = fs::keep_under_new_name(final_path, name);
    if (kept) {
      pending.reset();
      return {};
    }
    if (!fs::exists(name)) return kept;  // a real failure, not a name taken meanwhile
  }
  return fail(fs::error_text(EEXIST));
}

}  // namespace

std::string data_dir() {
  if (std::optional<std::string> appdata = env_text("APPDATA")) {
    return fs::join_path(fs::join_path(*appdata, "Halvemont"), "Desktop");
  }
  std::string base = env_text("HOME").value_or(".");
  return fs::join_path(base, ".halvemont-desktop");
}

AppState default_app_state() { return AppState{}; }

LoadedState load_state_file() {
  std::string path = fs::join_path(data_dir(), state_file_name);
  std::optional<AppState> state = read_state_file(path);
  if (state) return {std::move(*state), {}};
  // A missing file is the first run, not a loss.
  if (!fs::exists(path)) return {default_app_state(), {}};
  return {default_app_state(), {std::move(path)}};
}

AppState load_state() { return load_state_file().state; }

// Nothing to keep aside: the moment, which only names a kept copy, goes unused.
Status save_state(const AppState& state) {
  StateFile nothing_to_keep;
  return save_state(state, nothing_to_keep, UtcTime{});
}

Status save_state(const AppState& state, StateFile& file, const UtcTime& now) {
  const std::string dir = data_dir();
  if (Status made = fs::create_dirs(dir, fs::private_dir_mode); !made) {
    return fail("Dossier local: " + made.error());
  }
  Result<std::string> token = protect_token(state.sync.token);
  if (!token) return fail("Écriture: " + token.error());
  const std::string text =
      app_state_to_file_text(state, stored_sync(state.sync, std::move(*token)));
  const std::string final_path = fs::join_path(dir, state_file_name);
  const fs::Replacement replacement{fs::join_path(dir, temp_file_name), final_path};
  auto keep_unreadable = [&] {
    return keep_unreadable_state(dir, final_path, file.keep_aside, now);
  };
  if (std::optional<fs::ReplaceFailure> failed =
          fs::replace_file(replacement, text, keep_unreadable)) {
    const char* prefix = failed->step == fs::ReplaceStep::write ? "Écriture: " : "Rename: ";
    return fail(prefix + failed->text);
  }
  return {};
}

}  // namespace hv
