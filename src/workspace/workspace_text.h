#pragma once

#include <string>

#include "platform/json.h"
#include "records/records.h"
#include "workspace/command_context.h"
#include "workspace/figures.h"

namespace hv {

// The compact JSON text of the workspace in the month at (see
// build_workspace), written straight from the records: the same bytes as
// json::write_compact of the built value, without the value tree in between.
std::string workspace_text(const AppState& state, FigureMonth at);

// The workspace as the call answers it, in the month of the call's moment:
// the value tree (build_workspace), or its compact text inside a
// json::CompactText value, for a shell that only writes the answer compact
// into its reply and would build the tree to throw it away.
json::Value workspace_answer(const AppState& state, const CommandContext& call);

}  // namespace hv
