#pragma once

namespace hv {

// Keeps freed memory in the process for reuse instead of handing each large
// buffer back to the system: every reply of a large portfolio builds buffers
// of tens of megabytes, and fresh pages from the system cost more than
// building the reply itself. Holds for every thread, the one that runs the
// commands included. Call once at start-up, before any other thread starts.
void keep_freed_memory_for_reuse();

}  // namespace hv
