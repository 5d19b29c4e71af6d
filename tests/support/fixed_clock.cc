#include "support/fixed_clock.h"

#include "platform/clock.h"

namespace hv::test {

FixedClock::FixedClock(std::time_t now) : now_(now) {
  set_clock_for_tests([this] { return now_; });
}

FixedClock::~FixedClock() { set_clock_for_tests({}); }

std::time_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

}  // namespace hv::test
