#include "platform/memory_tuning.h"

#include <malloc.h>

namespace hv {

void keep_freed_memory_for_reuse() {
  // One arena for all threads: a thread's own arena grows in heaps of at
  // most 64 MB, so its larger blocks are always mapped on their own and
  // unmapped when freed, whatever the settings below say.
  mallopt(M_ARENA_MAX, 1);
  // Large blocks would otherwise get their own mapping, returned to the
  // system when freed and faulted in page by page when allocated again.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace hv
