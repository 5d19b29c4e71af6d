#include "platform/clock.h"

#include <utility>

namespace hv {

namespace {

std::function<std::time_t()>& test_clock() {
  static std::function<std::time_t()> clock;
  return clock;
}

}  // namespace

UtcTime utc_now() {
  std::time_t now = test_clock() ? test_clock()() : std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return UtcTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string format_utc(const UtcTime& t, const char* format) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

void set_clock_for_tests(std::function<std::time_t()> clock) { test_clock() = std::move(clock); }

}  // namespace hv
