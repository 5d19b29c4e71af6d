// The one entry point of halvemont-bench: every bench/*.cc only registers.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
