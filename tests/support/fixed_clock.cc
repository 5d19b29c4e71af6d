/*
 * Builds fixed moments and clocks for tests, working in UTC throughout.
 */
#include "support/fixed_clock.h"

namespace hv::test {

std::time_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC whatever the local time zone; for example, 1970, 1, 2 gives
  // 86400.
  return timegm(&tm);
}

Clock fixed_clock(std::time_t now) {
  return [now] { return now; };
}

FigureMonth month_at(std::time_t now) { return figure_month(utc_time(now)); }

}  // namespace hv::test
