// The harness, saving a growing portfolio in a loop, killed with SIGKILL at
// random moments and started again each time: after every kill "state.json"
// reads and holds either the last state acknowledged or the one being
// written, never less and never a broken file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "records/records.h"
#include "records/state_text_reader.h"
#include "support/harness_process.h"
#include "support/temp_home.h"

namespace hv {
namespace {

constexpr int kKills = 200;
// Each property carries long notes, so that the file grows by about 1.5 kB
// per save and every save takes a while to write and flush.
constexpr size_t kNotesBytes = 1500;

Bien nth_bien(int n) {
  Bien b;
  b.id = "b" + std::to_string(n);
  b.nom = "Bien n°" + std::to_string(n);
  b.surface = n + 0.5;
  b.notes = std::string(kNotesBytes, static_cast<char>('a' + n % 26));
  return b;
}

std::string save_call(int n) {
  Bien b = nth_bien(n);
  return R"({"cmd":"save_bien","args":{"payload":{"id":")" + b.id + R"(","nom":")" + b.nom +
         R"(","surface":)" + std::to_string(b.surface) + R"(,"notes":")" + b.notes + R"("}}})";
}

// The state after the first n saves.
AppState state_after(int n) {
  AppState s;
  for (int i = 1; i <= n; ++i) s.biens.push_back(nth_bien(i));
  return s;
}

// What the file holds: the number of saves it reflects, or -1 when it does
// not read as the state after some number of saves.
int saves_in_file(const test::TempHome& home) {
  auto text = test::read_file(home.data_file("state.json"));
  if (!text) return 0;
  Result<AppState> state = parse_app_state(*text);
  if (!state) {
    ADD_FAILURE() << "state.json does not read: " << state.error();
    return -1;
  }
  int n = static_cast<int>(state->biens.size());
  if (*state != state_after(n)) {
    ADD_FAILURE() << "state.json holds something else than the first " << n << " saves";
    return -1;
  }
  return n;
}

TEST(crash_safety_test, a_killed_harness_never_loses_an_acknowledged_save) {
  test::TempHome home;
  std::mt19937 random(20240305);
  // Mostly short waits, so that many kills land inside a save.
  std::uniform_int_distribution<int> wait_us(0, 20000);
  int saved = 0;  // saves that the file reflects
  int kills = 0, inside_save = 0, losses = 0;
  while (kills < kKills) {
    test::HarnessProcess harness(HV_HARNESS);
    ASSERT_GT(harness.port(), 0);
    std::atomic<int> acknowledged{saved}, sent{saved};
    std::thread client([&] {
      for (;;) {
        int n = acknowledged + 1;
        sent = n;
        std::string answer;
        if (harness.post_invoke(save_call(n), answer) != 200) return;
        if (answer.rfind(R"({"ok":)", 0) != 0) return;
        acknowledged = n;
      }
    });
    // Kill only once this run has saved once, so that the harness is busy
    // with the next save (mostly writing and flushing) when the kill comes.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (acknowledged == saved && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(random)));
    harness.kill_now();
    client.join();
    ++kills;
    // A temporary file left behind means the kill came between its write and
    // its rename; it goes, so that the next kill is counted on its own.
    if (test::path_exists(home.data_file("state.json.tmp"))) {
      ++inside_save;
      std::remove(home.data_file("state.json.tmp").c_str());
    }
    int in_file = saves_in_file(home);
    if (in_file != acknowledged && in_file != sent) {
      ++losses;
      ADD_FAILURE() << "after kill " << kills << ": " << in_file << " saves in the file, "
                    << acknowledged << " acknowledged, " << sent << " sent";
      if (in_file < 0) break;
    }
    saved = in_file;
  }
  std::printf("crash safety: %d kills (%d inside a save), %d losses, %d properties saved\n", kills,
              inside_save, losses, saved);
  EXPECT_EQ(losses, 0);
  EXPECT_GT(saved, 0) << "no save was ever acknowledged";
}

}  // namespace
}  // namespace hv
