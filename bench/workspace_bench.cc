// Speed of the reply that most commands send: building the workspace and
// writing it as compact JSON. BM_app_state_to_file_text, at the same sizes,
// is the yardstick: every change also writes the state's file form.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/clock.h"
#include "platform/json_writer.h"
#include "support/portfolio_generator.h"
#include "workspace/workspace.h"
#include "workspace/workspace_text.h"

namespace {

// A month inside the generated payments' last year, so that the calendar and
// the unpaid rents have real work at every run.
const hv::FigureMonth kAt = hv::figure_month(hv::utc_time(1730000000));  // 2024-10-27

void BM_build_workspace_and_write(benchmark::State& state) {
  const hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = hv::json::write_compact(hv::build_workspace(portfolio, kAt));
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["reply_bytes"] = static_cast<double>(bytes);
  state.counters["records"] =
      static_cast<double>(portfolio.biens.size() + portfolio.locataires.size() +
                          portfolio.paiements.size() + portfolio.charges.size());
}

void BM_build_workspace_only(benchmark::State& state) {
  const hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hv::json::Value ws = hv::build_workspace(portfolio, kAt);
    benchmark::DoNotOptimize(&ws);
  }
}

// The same reply written into a buffer sized beforehand: shows what the
// growth of the output text costs in write_compact.
void BM_build_workspace_and_write_presized(benchmark::State& state) {
  const hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  const size_t size = hv::json::write_compact(hv::build_workspace(portfolio, kAt)).size();
  for (auto _ : state) {
    std::string text;
    text.reserve(size);
    hv::json::append_compact(text, hv::build_workspace(portfolio, kAt));
    benchmark::DoNotOptimize(text.data());
  }
}

// The same text written straight from the records, as the shells' replies are.
void BM_workspace_text(benchmark::State& state) {
  const hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = hv::workspace_text(portfolio, kAt);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

BENCHMARK(BM_build_workspace_and_write)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_workspace_only)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_workspace_and_write_presized)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_workspace_text)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
