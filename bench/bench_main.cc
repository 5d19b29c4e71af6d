// The one entry point of halvemont-bench: every bench/*.cc only registers.
#include <benchmark/benchmark.h>

#include "platform/memory_tuning.h"

int main(int argc, char** argv) {
  // The program tunes its allocator this way at start-up; measure it so.
  hv::keep_freed_memory_for_reuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
