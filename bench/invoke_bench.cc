// Speed of a whole call as the harness serves it: the call message read, the
// command run under the lock, the envelope and the reply text written. These
// are the in-process halves of the round trips of scripts/bench-against.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <string_view>

#include "bench_home.h"
#include "harness/harness_bridge.h"
#include "platform/clock.h"
#include "support/portfolio_generator.h"
#include "workspace/held.h"

namespace {

constexpr std::string_view kLoadWorkspace = R"({"cmd":"load_workspace","args":{}})";

// The n-th mark_paid of a run: a new month each time, so that the payment
// list grows as it does in use.
std::string mark_paid_call(const std::string& tenant, int n) {
  return R"({"cmd":"mark_paid","args":{"locataireId":")" + tenant + R"(","mois":)" +
         std::to_string(1 + n % 12) + R"(,"annee":)" + std::to_string(2100 + n / 12) + "}}";
}

bool answered(benchmark::State& state, const hv::harness::HttpAnswer& answer) {
  if (answer.status == 200 && answer.body.rfind("{\"ok\":", 0) == 0) return true;
  state.SkipWithError(answer.body.substr(0, 200).c_str());
  return false;
}

void set_reply_counters(benchmark::State& state, const hv::AppState& portfolio,
                        size_t reply_bytes) {
  state.counters["reply_bytes"] = static_cast<double>(reply_bytes);
  state.counters["payments"] = static_cast<double>(portfolio.paiements.size());
}

// Each benchmark makes one call before timing: the first touch of fresh
// memory belongs to the first call after start, which the whole-process
// script measures; these measure the steady calls.

void BM_invoke_load_workspace(benchmark::State& state) {
  hv::bench::BenchHome home;
  hv::Held held;
  held.state = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  // Inside the generated payments' last year, so that the calendar is full.
  held.clock = [] { return static_cast<std::time_t>(1730000000); };  // 2024-10-27
  size_t bytes = hv::harness::serve_invoke(held, kLoadWorkspace).body.size();
  for (auto _ : state) {
    hv::harness::HttpAnswer answer = hv::harness::serve_invoke(held, kLoadWorkspace);
    if (!answered(state, answer)) break;
    bytes = answer.body.size();
    benchmark::DoNotOptimize(answer.body.data());
  }
  set_reply_counters(state, held.state, bytes);
}

void BM_invoke_mark_paid(benchmark::State& state) {
  hv::bench::BenchHome home;
  if (!home.ok()) return state.SkipWithError("no temporary folder");
  hv::Held held;
  held.state = hv::test::make_portfolio(static_cast<int>(state.range(0)));
  const std::string tenant = held.state.locataires.front().id;
  int calls = 0;
  size_t bytes = hv::harness::serve_invoke(held, mark_paid_call(tenant, calls++)).body.size();
  for (auto _ : state) {
    hv::harness::HttpAnswer answer =
        hv::harness::serve_invoke(held, mark_paid_call(tenant, calls++));
    if (!answered(state, answer)) break;
    bytes = answer.body.size();
    benchmark::DoNotOptimize(answer.body.data());
  }
  set_reply_counters(state, held.state, bytes);
}

}  // namespace

BENCHMARK(BM_invoke_load_workspace)->Arg(1)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_invoke_mark_paid)->Arg(1)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);
