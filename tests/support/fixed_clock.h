#pragma once

#include <ctime>

namespace hv::test {

// Holds the program's clock at one moment (which the test may move) while it
// lives, and gives the system clock back afterwards.
class FixedClock {
 public:
  explicit FixedClock(std::time_t now);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  void set(std::time_t now) { now_ = now; }

 private:
  std::time_t now_;
};

// Seconds since the epoch of a UTC calendar moment.
std::time_t utc_seconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace hv::test
