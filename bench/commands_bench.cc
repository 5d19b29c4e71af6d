// Speed of one whole saving command as the page sees it: the body of
// mark_paid, the durable save of the whole state and the workspace reply
// written as compact JSON.
#include <benchmark/benchmark.h>

#include "bench_home.h"
#include "platform/json_writer.h"
#include "support/portfolio_generator.h"
#include "workspace/local_commands.h"

namespace {

void BM_mark_paid_whole(benchmark::State& state) {
  hv::bench::BenchHome home;
  if (!home.ok()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  hv::AppState portfolio = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  const std::string tenant = portfolio.locataires.front().id;
  hv::StateFile file;
  const hv::Clock clock = hv::system_clock();
  const hv::CommandContext call{file, hv::utc_now(clock), hv::AnswerForm::tree, clock};
  std::uint32_t month = 1;
  for (auto _ : state) {
    // A new month each time, so that the payment list grows as it does in use.
    auto reply = hv::mark_paid(portfolio, call, tenant, month, 2100 + static_cast<int>(month / 12));
    if (!reply) {
      state.SkipWithError(reply.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(hv::json::write_compact(*reply));
    ++month;
  }
}

}  // namespace

BENCHMARK(BM_mark_paid_whole)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
