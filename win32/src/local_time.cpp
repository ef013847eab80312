/*
 * Turns a system_clock instant into local broken-down time and into the UTC offset through
 * localtime_r, which fills the caller's tm rather than shared static storage.
 */
#include "win32/local_time.h"

#include <ctime>

namespace win32 {

SYSTEMTIME local_time_at(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(when);
  // The sub-second part, which time_t drops; before 1970 this remainder is negative and is moved
  // back into 0 to 999 below.
  const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0; tm_wday counts Sunday as 0.
  return SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                    static_cast<WORD>(local.tm_wday),        static_cast<WORD>(local.tm_mday),
                    static_cast<WORD>(local.tm_hour),        static_cast<WORD>(local.tm_min),
                    static_cast<WORD>(local.tm_sec),         static_cast<WORD>(millis < 0 ? millis + 1000 : millis)};
}

void GetLocalTime(SYSTEMTIME* time) {
  if (time) *time = local_time_at(std::chrono::system_clock::now());
}

std::int32_t local_bias_minutes(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is seconds east of UTC with daylight saving included: UTC+2 gives 7200 s, so the
  // bias is -120, and local time plus -120 minutes is UTC.
  return static_cast<std::int32_t>(-local.tm_gmtoff / 60);
}

}  // namespace win32
