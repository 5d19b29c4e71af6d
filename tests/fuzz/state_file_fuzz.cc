// Any text either fails to read as a state file, or reads to a state whose
// file text reads back to the same state and is then written the same.
#include <string>

#include "fuzz_target.h"
#include "platform/json_reader.h"
#include "platform/unicode.h"
#include "records/file_form.h"
#include "records/state_text_reader.h"

HV_FUZZ_TARGET(state_file) {
  std::string_view text = as_text(data, size);
  auto state = hv::parse_app_state(text);
  if (!state) {
    require(!state.error().empty(), "failure without a text");
    return 0;
  }
  // The state reader is the stricter of the two readers.
  require(hv::json::parse(text).has_value(), "state text that is not JSON");
  // Loading checks no UTF-8 of its own: an accepted text must be valid.
  require(hv::is_valid_utf8(text), "invalid UTF-8 accepted");
  std::string written = hv::app_state_to_file_text(*state);
  auto again = hv::parse_app_state(written);
  require(again.has_value(), "written state does not read");
  require(*again == *state, "written state reads to another state");
  require(hv::app_state_to_file_text(*again) == written, "written state is not stable");
  return 0;
}
