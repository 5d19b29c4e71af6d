#pragma once

#include <string_view>

#include "platform/json.h"
#include "records/records.h"

namespace hv {

// The portfolio's records that leave the computer, in their value forms:
// "bailleur", "biens", "charges", "locataires", "paiements" (never the link
// settings nor the conversation). Backups and snapshots both start from it.
json::Object portfolio_records_object(const AppState& state);

// The member under key, moved out of an object value; fallback when the value
// is no object or lacks the key.
json::Value take_member(json::Value& object, std::string_view key, json::Value fallback);

// Applies the tenants, payments, charges and landlord of a parsed backup or
// snapshot, each part on its own: a list replaces its own when it reads (an
// absent key empties it), the landlord only when it reads with a non-blank
// name; a part that does not read leaves the state's as it is.
void apply_portfolio_parts(AppState& state, json::Value& parts);

}  // namespace hv
