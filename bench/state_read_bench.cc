// Speed of reading the whole state-file text at start-up, against two
// general-purpose JSON readers parsing the same text into their own trees.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "records/file_form.h"
#include "records/state_text_reader.h"
#include "support/portfolio_generator.h"

namespace {

// The text is made once per benchmark, outside the timed loop, so only the parse is measured, and
// all three readers get the same text for a given scale.
std::string state_text(int scale) {
  return hv::app_state_to_file_text(hv::test::make_portfolio(scale));
}

void set_throughput(benchmark::State& state, const std::string& text) {
  // Throughput counts the whole text once per pass: 200 passes over a 3,000,000-byte text report
  // 600,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}

void BM_parse_app_state(benchmark::State& state) {
  const std::string text = state_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Each pass builds a whole AppState from the text, the work the program does at start-up.
    hv::Result<hv::AppState> s = hv::parse_app_state(text);
    if (!s.has_value()) state.SkipWithError(s.error().c_str());
    benchmark::DoNotOptimize(s);
  }
  set_throughput(state, text);
}

void BM_rapidjson_dom_parse(benchmark::State& state) {
  const std::string text = state_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh document per pass, so each parse builds its tree from nothing, as a start-up would.
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("rapidjson refused the state");
    benchmark::DoNotOptimize(d);
  }
  set_throughput(state, text);
}

void BM_nlohmann_parse(benchmark::State& state) {
  const std::string text = state_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Parsed into nlohmann's own tree, which is dropped at the end of each pass.
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  set_throughput(state, text);
}

BENCHMARK(BM_parse_app_state)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rapidjson_dom_parse)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nlohmann_parse)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
