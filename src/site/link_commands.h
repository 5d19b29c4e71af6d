#pragma once

#include <string>

#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"
#include "workspace/command_context.h"
#include "workspace/figures.h"

namespace hv {

// The command bodies of the site link. Each runs with the state's lock
// already held by the dispatcher, across its site request and its save; the
// times it records are the call's moment.

// Stores the trimmed base URL (even empty) and, when the trimmed token is not
// empty, the trimmed token; saves and returns the workspace, or the save's
// failure text (the new settings stay in memory).
Result<json::Value> save_sync(AppState& state, const CommandContext& call,
                              const std::string& base_url, const std::string& token);

// Pings the site: on success sets last_ping, empties last_error, saves and
// returns the site's value; on failure stores the text in last_error, saves
// and fails with it. A failed save replaces either outcome with its text.
Result<json::Value> ping_site(AppState& state, const CommandContext& call);

// Sends the portfolio snapshot (no link settings, no conversation): on success
// sets last_sync, empties last_error, saves and returns the site's value; on
// failure stores the text in last_error, saves and fails with it.
Result<json::Value> push_snapshot(AppState& state, const CommandContext& call);

// Merges the site's saved copy part by part (unreadable parts keep the local
// data), sets last_sync, saves and returns the workspace. A failed request
// changes nothing; a reply with "empty": true changes nothing either.
Result<json::Value> pull_snapshot(AppState& state, const CommandContext& call);

// Returns the site's cockpit brief, or on any failure the offline brief built
// from the local figures of the call's month; changes nothing and never fails.
Result<json::Value> fetch_brief(AppState& state, const CommandContext& call);

// The snapshot object sent by push_snapshot: bailleur, biens, charges,
// locataires and paiements in their value forms.
json::Value snapshot_value(const AppState& state);

// The offline brief in the month at: next_action, offline true, success true,
// summary.
json::Value offline_brief(const AppState& state, FigureMonth at);

}  // namespace hv
