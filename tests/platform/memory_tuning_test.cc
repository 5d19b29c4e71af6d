/*
 * Checks that after keep_freed_memory_for_reuse, a 96 MiB block allocated and freed on a new
 * thread is carved from the heap rather than mapped on its own. It also checks that the block's
 * bytes stay in the allocator's free pool afterwards, using glibc's mallinfo2 counters. Under
 * AddressSanitizer the test is skipped.
 */
#include "platform/memory_tuning.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <thread>

namespace hv {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator ignores mallopt
#else
constexpr bool kOwnAllocator = false;
#endif

// Larger than a thread arena's heap, which is where the settings were lost.
constexpr size_t kLargeBlock = size_t{96} << 20;

struct BlockFate {
  size_t mapped_on_its_own = 0;
  size_t free_bytes_kept = 0;
};

BlockFate allocate_and_free_large_block() {
  BlockFate fate;
  // hblkhd counts the bytes held in separately mapped blocks, and fordblks counts the free bytes
  // the allocator keeps.
  const size_t mapped_before = mallinfo2().hblkhd;
  auto* block = static_cast<volatile char*>(std::malloc(kLargeBlock));
  // The write through a volatile pointer keeps the allocation from being optimized away.
  block[0] = 1;
  fate.mapped_on_its_own = mallinfo2().hblkhd - mapped_before;
  std::free(const_cast<char*>(block));
  fate.free_bytes_kept = mallinfo2().fordblks;
  return fate;
}

TEST(memory_tuning_test, a_worker_thread_keeps_its_large_blocks_for_reuse) {
  if (kOwnAllocator) GTEST_SKIP() << "not glibc's allocator";
  keep_freed_memory_for_reuse();
  BlockFate fate;
  std::thread worker([&] { fate = allocate_and_free_large_block(); });
  worker.join();
  EXPECT_EQ(fate.mapped_on_its_own, 0u);
  EXPECT_GE(fate.free_bytes_kept, kLargeBlock);
}

}  // namespace
}  // namespace hv
