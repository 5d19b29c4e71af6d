// The real window beside the same page in headless Chromium against the test
// harness, on the generated portfolios: start-up to the first workspace drawn
// and one "Encaisser" click to the page drawn again. Both sides are timed
// inside the page by bench/window/probe.js, so the numbers mean the same on
// each side. The window side also reports how long the window's own thread
// (the native side: the command, the reply and its hand-over to WebKit) was
// kept from its event loop. Run by hand, under a display:
//
//   xvfb-run -a build/bin/halvemont-window-bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "platform/json_reader.h"
#include "records/state_file.h"
#include "support/portfolio_generator.h"
#include "support/temp_home.h"
#include "window/window_driver.h"

namespace {

constexpr const char* kProbeFile = HV_SOURCE_DIR "/bench/window/probe.js";
constexpr const char* kChromiumProbe = HV_SOURCE_DIR "/bench/window/chromium_probe.js";
constexpr const char* kHarness = HV_BIN_DIR "/halvemont-harness";
// How long the page may take: the window before its bridge was mended could
// take minutes to load and draw a large portfolio.
constexpr std::chrono::minutes kPatience(5);

// The state file of a generated portfolio, made once per scale and run.
const std::string& portfolio_state_text(int scale) {
  static std::map<int, std::string> texts;
  auto found = texts.find(scale);
  if (found != texts.end()) return found->second;
  hv::test::TempHome home;
  if (hv::Status saved = hv::save_state(hv::test::make_portfolio(scale)); !saved) {
    std::fprintf(stderr, "halvemont-window-bench: %s\n", saved.error().c_str());
  }
  return texts[scale] = hv::test::read_file(home.data_file("state.json")).value_or("");
}

// A fresh HOME holding the generated portfolio of that scale.
std::unique_ptr<hv::test::TempHome> portfolio_home(int scale) {
  const std::string& text = portfolio_state_text(scale);
  auto home = std::make_unique<hv::test::TempHome>();
  hv::test::write_file(home->data_file("state.json"), text);
  return home;
}

// Watches the window's event loop with a fast timer: a late tick means the
// thread was busy elsewhere (a command, or handing a reply to WebKit).
class StallMeter {
 public:
  static constexpr auto kTick = std::chrono::milliseconds(2);

  StallMeter() {
    last_ = Clock::now();
    source_ = g_timeout_add_full(G_PRIORITY_HIGH, kTick.count(), on_tick, this, nullptr);
  }
  ~StallMeter() { g_source_remove(source_); }
  // Milliseconds lost in stalls of more than 10 ms, and the longest one.
  double blocked_ms() const { return blocked_ms_; }
  double longest_ms() const { return longest_ms_; }

 private:
  using Clock = std::chrono::steady_clock;

  static gboolean on_tick(gpointer data) {
    auto* meter = static_cast<StallMeter*>(data);
    auto now = Clock::now();
    double gap = std::chrono::duration<double, std::milli>(now - meter->last_).count();
    meter->last_ = now;
    double late = gap - std::chrono::duration<double, std::milli>(kTick).count();
    if (late > 10) meter->blocked_ms_ += late;
    meter->longest_ms_ = std::max(meter->longest_ms_, late);
    return G_SOURCE_CONTINUE;
  }

  Clock::time_point last_;
  guint source_ = 0;
  double blocked_ms_ = 0;
  double longest_ms_ = 0;
};

// The program's window on the current HOME, with the probe in its page.
struct ProbedWindow {
  std::unique_ptr<hv::Held> held;
  hv::ShellPtr shell;
  WebKitWebView* view() const { return hv::shell_web_view(*shell); }
};

std::unique_ptr<ProbedWindow> open_probed_window(std::string& error) {
  auto window = std::make_unique<ProbedWindow>();
  window->held = hv::start_up();
  hv::Result<hv::ShellPtr> shell = hv::create_shell(*window->held);
  if (!shell) {
    error = shell.error();
    return nullptr;
  }
  window->shell = std::move(shell).value();
  std::string probe = hv::test::read_file(kProbeFile).value_or("");
  WebKitUserScript* script =
      webkit_user_script_new(probe.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(window->view()),
                                         script);
  webkit_user_script_unref(script);
  gtk_widget_show_all(GTK_WIDGET(hv::shell_window(*window->shell)));
  auto loaded = [&] {
    return !webkit_web_view_is_loading(window->view()) &&
           webkit_web_view_get_uri(window->view()) != nullptr;
  };
  if (!hv::test::spin_until(loaded, kPatience)) {
    error = "the page did not load";
    return nullptr;
  }
  return window;
}

// Runs a probe function in the page and gives the milliseconds it answers.
bool probe_ms(WebKitWebView* view, const char* body, double& ms, std::string& error) {
  hv::Result<std::string> seen = hv::test::call_js(view, body, kPatience);
  if (!seen) {
    error = seen.error();
    return false;
  }
  hv::Result<hv::json::Value> value = hv::json::parse(*seen);
  if (!value || !value->is_number()) {
    error = "the probe answered " + *seen;
    return false;
  }
  ms = value->as_double();
  return true;
}

constexpr const char* kStartUp = "return await window.__hvProbe.startUp;";
constexpr const char* kMarkPaid = "return await window.__hvProbe.markPaid();";

void BM_window_start_up(benchmark::State& state) {
  int scale = static_cast<int>(state.range(0));
  double blocked = 0;
  double longest = 0;
  for (auto _ : state) {
    auto home = portfolio_home(scale);
    std::string error;
    StallMeter meter;
    auto window = open_probed_window(error);
    double ms = 0;
    if (!window || !probe_ms(window->view(), kStartUp, ms, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    blocked += meter.blocked_ms();
    longest = std::max(longest, meter.longest_ms());
  }
  state.counters["ui_blocked_ms"] = benchmark::Counter(blocked, benchmark::Counter::kAvgIterations);
  state.counters["ui_longest_ms"] = longest;
}

void BM_window_mark_paid(benchmark::State& state) {
  int scale = static_cast<int>(state.range(0));
  auto home = portfolio_home(scale);
  std::string error;
  auto window = open_probed_window(error);
  double ms = 0;
  if (!window || !probe_ms(window->view(), kStartUp, ms, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double blocked = 0;
  double longest = 0;
  for (auto _ : state) {
    StallMeter meter;
    if (!probe_ms(window->view(), kMarkPaid, ms, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    blocked += meter.blocked_ms();
    longest = std::max(longest, meter.longest_ms());
  }
  state.counters["ui_blocked_ms"] = benchmark::Counter(blocked, benchmark::Counter::kAvgIterations);
  state.counters["ui_longest_ms"] = longest;
}

// Runs the Chromium probe for as many timings as the benchmark has
// iterations; gives them in milliseconds, or nothing with error set.
std::vector<double> chromium_timings(int scale, const char* mode, benchmark::IterationCount count,
                                     std::string& error) {
  auto home = portfolio_home(scale);
  std::string command = std::string(HV_NODE) + " " + kChromiumProbe + " " + kHarness + " " +
                        home->home() + " " + mode + " " + std::to_string(count);
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) error = "the Chromium probe failed";
  }
  hv::Result<hv::json::Value> answer = hv::json::parse(output.substr(0, output.find('\n')));
  const hv::json::Value* ms = answer ? answer->find("ms") : nullptr;
  std::vector<double> timings;
  if (ms != nullptr && ms->is_array()) {
    for (const hv::json::Value& each : ms->as_array()) timings.push_back(each.as_double());
  }
  if (timings.size() != static_cast<size_t>(count) && error.empty()) {
    error = "the Chromium probe answered " + output;
  }
  return timings;
}

void run_chromium(benchmark::State& state, const char* mode) {
  std::string error;
  std::vector<double> timings =
      chromium_timings(static_cast<int>(state.range(0)), mode, state.max_iterations, error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(timings[i++] / 1000);
}

void BM_chromium_start_up(benchmark::State& state) { run_chromium(state, "start"); }
void BM_chromium_mark_paid(benchmark::State& state) { run_chromium(state, "mark_paid"); }

}  // namespace

BENCHMARK(BM_window_start_up)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chromium_start_up)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_window_mark_paid)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chromium_mark_paid)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "halvemont-window-bench: no display (run under xvfb-run -a)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
