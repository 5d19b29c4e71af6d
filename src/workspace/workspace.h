#pragma once

#include "platform/json.h"
#include "records/records.h"
#include "version.h"
#include "workspace/figures.h"

namespace hv {

// The contract text shared by the workspace and backups.
inline constexpr std::string_view kContract = "2026-08-zelvo-desktop-2";

// The workspace object the page draws from: records, the link view without
// the token, figures, the alerts of the month at and the rent calendar of its
// year.
json::Value build_workspace(const AppState& state, FigureMonth at);

}  // namespace hv
