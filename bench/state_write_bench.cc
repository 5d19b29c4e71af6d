// Speed of writing the whole state-file text, which every save does.
#include <benchmark/benchmark.h>

#include <string>

#include "portfolio_generator.h"
#include "records/file_form.h"

namespace {

void BM_app_state_to_file_text(benchmark::State& state) {
  const hv::AppState portfolio = hv::bench::make_portfolio(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = hv::app_state_to_file_text(portfolio);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_app_state_to_file_text)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
