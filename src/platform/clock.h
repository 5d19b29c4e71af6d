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

// A source of the current time in seconds since the epoch: the system's, or
// any other that a caller hands down (a test's fixed or moving time).
using Clock = std::function<std::time_t()>;

// Returns the system's clock.
Clock system_clock();

// Converts seconds since the epoch to the UTC calendar.
UtcTime utc_time(std::time_t seconds);

// Reads a clock as UTC.
UtcTime utc_now(const Clock& clock);

// Formats a UTC moment with strftime directives ("%Y-%m-%d %H:%M UTC").
std::string format_utc(const UtcTime& t, const char* format);

}  // namespace hv
