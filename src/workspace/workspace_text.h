#pragma once

#include <string>

#include "platform/json.h"
#include "records/records.h"
#include "workspace/figures.h"

namespace hv {

// The compact JSON text of the workspace in the month at (see
// build_workspace), written straight from the records: the same bytes as
// json::write_compact of the built value, without the value tree in between.
std::string workspace_text(const AppState& state, FigureMonth at);

// The workspace as a command answers it: the value tree (build_workspace), or
// its compact text inside a json::CompactText value while a
// WorkspaceAnswersAsText is alive on this thread.
json::Value workspace_answer(const AppState& state, FigureMonth at);

// While alive, the commands run on this thread answer their workspace as
// compact text: for a shell that only writes the answer compact into its
// reply, the tree would be built to be thrown away. Callers that read the
// answer's members leave it out and get the tree.
class WorkspaceAnswersAsText {
 public:
  WorkspaceAnswersAsText();
  ~WorkspaceAnswersAsText();
  WorkspaceAnswersAsText(const WorkspaceAnswersAsText&) = delete;
  WorkspaceAnswersAsText& operator=(const WorkspaceAnswersAsText&) = delete;

 private:
  bool outer_;
};

}  // namespace hv
