#include "platform/memory_tuning.h"

#include <malloc.h>

namespace hv {

void keep_freed_memory_for_reuse() {
  // Large blocks would otherwise get their own mapping, returned to the
  // system when freed and faulted in page by page when allocated again.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace hv
