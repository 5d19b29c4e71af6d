// Speed of the whole save (text, token protection, durable write, rename) and
// of the one load at start-up, on a data folder in a temporary HOME.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "portfolio_generator.h"
#include "records/state_file.h"

namespace {

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for one
// benchmark and removes it afterwards.
class BenchHome {
 public:
  BenchHome() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/hv-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    unsetenv("APPDATA");
  }
  ~BenchHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  bool ok() const { return !root_.empty(); }

 private:
  std::string root_;
};

hv::AppState portfolio_with_token(int scale) {
  hv::AppState s = hv::bench::make_portfolio(scale);
  s.sync.token = "hd_live_0123456789abcdef0123456789abcdef";
  return s;
}

void BM_save_state(benchmark::State& state) {
  BenchHome home;
  if (!home.ok()) return state.SkipWithError("no temporary folder");
  const hv::AppState portfolio = portfolio_with_token(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hv::Status saved = hv::save_state(portfolio);
    if (!saved) return state.SkipWithError(saved.error().c_str());
  }
  std::error_code ec;
  auto bytes = std::filesystem::file_size(hv::data_dir() + "/state.json", ec);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_load_state(benchmark::State& state) {
  BenchHome home;
  if (!home.ok()) return state.SkipWithError("no temporary folder");
  const hv::AppState portfolio = portfolio_with_token(static_cast<int>(state.range(0)));
  if (hv::Status saved = hv::save_state(portfolio); !saved) {
    return state.SkipWithError(saved.error().c_str());
  }
  for (auto _ : state) {
    hv::AppState loaded = hv::load_state();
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
