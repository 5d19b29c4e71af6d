// Speed of the whole save (text, token protection, durable write, rename) and
// of the one load at start-up, on a data folder in a temporary HOME.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_home.h"
#include "records/state_file.h"
#include "support/portfolio_generator.h"

namespace {

// Every benchmark here saves this portfolio, so the timed files carry a sync token and the save's
// token protection step always has one to handle.
hv::AppState portfolio_with_token(int scale) {
  hv::AppState s = hv::test::make_portfolio(scale);
  s.sync.token = "hd_live_0123456789abcdef0123456789abcdef";
  return s;
}

void BM_save_state(benchmark::State& state) {
  hv::bench::BenchHome home;
  if (!home.ok()) return state.SkipWithError("no temporary folder");
  const hv::AppState portfolio = portfolio_with_token(static_cast<int>(state.range(0)));
  // Each pass writes the same portfolio over the file that the previous pass left.
  for (auto _ : state) {
    hv::Status saved = hv::save_state(portfolio);
    if (!saved) return state.SkipWithError(saved.error().c_str());
  }
  std::error_code ec;
  auto bytes = std::filesystem::file_size(hv::data_dir() + "/state.json", ec);
  // Bytes are the final file size times the passes: 50 saves of a 1,000,000-byte file report
  // 50,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_load_state(benchmark::State& state) {
  hv::bench::BenchHome home;
  if (!home.ok()) return state.SkipWithError("no temporary folder");
  const hv::AppState portfolio = portfolio_with_token(static_cast<int>(state.range(0)));
  // Saved once before timing, so that every load reads the same file.
  if (hv::Status saved = hv::save_state(portfolio); !saved) {
    return state.SkipWithError(saved.error().c_str());
  }
  for (auto _ : state) {
    hv::AppState loaded = hv::load_state();
    // load_state gives a state and no status, so comparing the count of biens with the saved
    // portfolio is the check that the load worked.
    if (loaded.biens.size() != portfolio.biens.size()) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  std::error_code ec;
  auto bytes = std::filesystem::file_size(hv::data_dir() + "/state.json", ec);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

BENCHMARK(BM_save_state)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_state)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
