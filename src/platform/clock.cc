/*
 * Converts seconds since the epoch into UTC calendar fields, and formats those fields back into
 * text.
 */
#include "platform/clock.h"

namespace hv {

Clock system_clock() {
  return [] { return std::time(nullptr); };
}

UtcTime utc_time(std::time_t seconds) {
  std::tm tm{};
  // gmtime_r fills this local tm rather than a shared static one.
  gmtime_r(&seconds, &tm);
  return UtcTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

UtcTime utc_now(const Clock& clock) { return utc_time(clock()); }

std::string format_utc(const UtcTime& t, const char* format) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  char buf[128];
  // strftime returns 0 when the text would not fit in 128 bytes, so the result is then empty.
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace hv
