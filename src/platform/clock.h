#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace hv {

// A moment of the UTC calendar.
struct UtcTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Reads the clock (the system's, or the one set for tests) as UTC.
UtcTime utc_now();

// Formats a UTC moment with strftime directives ("%Y-%m-%d %H:%M UTC").
std::string format_utc(const UtcTime& t, const char* format);

// Replaces the clock with one that returns the given seconds since the epoch;
// an empty function restores the system clock. For tests only.
void set_clock_for_tests(std::function<std::time_t()> clock);

}  // namespace hv
