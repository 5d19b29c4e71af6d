/*
 * Runs the site link's commands on the held state. Each command sends one request through
 * site_request and then uses after_waiting, so that any time it records is when the reply came.
 * Ping and push end in record_outcome, which dates a success or stores the failure text and then
 * saves. Pull merges a readable reply into the state and saves it. fetch_brief only reads the
 * state and falls back to local figures when the site fails.
 */
#include "site/link_commands.h"

#include <string_view>
#include <utility>

#include "platform/unicode.h"
#include "records/state_file.h"
#include "records/value_reader.h"
#include "site/site_client.h"
#include "workspace/figure_index.h"
#include "workspace/figures.h"
#include "workspace/local_commands.h"
#include "workspace/portfolio_parts.h"
#include "workspace/workspace.h"
#include "workspace/workspace_text.h"

namespace hv {
namespace {

constexpr std::string_view kPingPath = "/api/desktop/zelvo/ping";
constexpr std::string_view kSnapshotPath = "/api/desktop/zelvo/snapshot";
constexpr std::string_view kCockpitPath = "/api/desktop/zelvo/lorvisse/cockpit";

// The common ending of ping and push: record the outcome in the link status,
// save, and answer with the outcome unless the save failed.
Result<json::Value> record_outcome(AppState& state, const CommandContext& call,
                                   Result<json::Value> outcome,
                                   std::string SyncState::*success_time) {
  // success_time is a pointer to a member, so one ending serves both commands: ping passes
  // &SyncState::last_ping and push passes &SyncState::last_sync.
  if (outcome) {
    state.sync.*success_time = now_utc_text(call.now);
    state.sync.last_error.clear();
  } else {
    // The failure text is saved with the state, so it outlives the call, and the same failure is
    // still returned below.
    state.sync.last_error = outcome.error();
  }
  // A failed save replaces even a successful outcome, while the updated link status stays in
  // memory.
  if (Status saved = save_state(state, call.file, call.now); !saved) return fail(saved.error());
  return outcome;
}

void merge_snapshot(AppState& state, json::Value& reply) {
  // An empty list of properties never replaces the local ones.
  auto biens = biens_from_value(take_member(reply, "biens", json::Array{}));
  // When the list cannot be read, the local properties also stay.
  if (biens && !biens->empty()) state.biens = std::move(*biens);
  // The other parts are applied whether or not the properties were replaced.
  apply_portfolio_parts(state, reply);
}

bool says_empty(const json::Value& reply) {
  const json::Value* empty = reply.find("empty");
  // Only a JSON true counts: "empty": "true" or "empty": 1 is read as a normal snapshot.
  return empty != nullptr && empty->is_bool() && empty->as_bool();
}

}  // namespace

Result<json::Value> save_sync(AppState& state, const CommandContext& call,
                              const std::string& base_url, const std::string& token) {
  state.sync.base_url = std::string(trim_white_space(base_url));
  std::string_view trimmed_token = trim_white_space(token);
  // A blank token field therefore cannot erase a stored token, while a blank URL does clear the
  // stored one.
  if (!trimmed_token.empty()) state.sync.token = std::string(trimmed_token);
  return save_and_answer(state, call);
}

Result<json::Value> ping_site(AppState& state, const CommandContext& call) {
  Result<json::Value> reply = site_request("GET", state.sync, kPingPath, nullptr);
  // The clock is read again after the request, which may take up to the site's time-out.
  return record_outcome(state, after_waiting(call), std::move(reply), &SyncState::last_ping);
}

Result<json::Value> push_snapshot(AppState& state, const CommandContext& call) {
  json::Value snapshot = snapshot_value(state);
  Result<json::Value> reply = site_request("POST", state.sync, kSnapshotPath, &snapshot);
  return record_outcome(state, after_waiting(call), std::move(reply), &SyncState::last_sync);
}

Result<json::Value> pull_snapshot(AppState& state, const CommandContext& call) {
  Result<json::Value> reply = site_request("GET", state.sync, kSnapshotPath, nullptr);
  // Unlike ping and push, a failed pull neither sets last_error nor saves.
  if (!reply) return fail(reply.error());
  const CommandContext replied = after_waiting(call);
  // An empty copy answers the workspace without saving and without touching last_sync.
  if (says_empty(*reply)) return workspace_answer(state, replied);
  merge_snapshot(state, *reply);
  state.sync.last_sync = now_utc_text(replied.now);
  return save_and_answer(state, replied);
}

Result<json::Value> fetch_brief(AppState& state, const CommandContext& call) {
  Result<json::Value> reply = site_request("GET", state.sync, kCockpitPath, nullptr);
  // On failure the site's error text is dropped; the caller only sees the offline brief marked
  // offline true.
  if (reply) return std::move(reply).value();
  // The month comes from the call's start, not from the moment after waiting.
  return offline_brief(state, figure_month(call.now));
}

json::Value snapshot_value(const AppState& state) { return portfolio_records_object(state); }

json::Value offline_brief(const AppState& state, FigureMonth at) {
  // One computation of the figures for both parts.
  const FiguresAt computed = figures_at(state, at);
  json::Object brief;
  brief.set("next_action", computed.figures.next_action);
  brief.set("offline", true);
  brief.set("success", true);
  // The summary and next_action come from the same computed figures, so both describe one month.
  brief.set("summary", portfolio_reading_from(state, computed.figures));
  return brief;
}

}  // namespace hv
