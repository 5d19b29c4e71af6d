/*
 * Creates the shared holder and fills it with the loaded state.
 */
#include "workspace/dispatcher.h"

#include "records/state_file.h"

namespace hv {

std::unique_ptr<Held> start_up() {
  auto held = std::make_unique<Held>();
  held->state = load_state();
  return held;
}

}  // namespace hv
