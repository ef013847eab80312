// Local time in the platform's broken-down form, and the time-zone bias.
#pragma once

#include <chrono>
#include <cstdint>

#include "win32/types.h"

namespace win32 {

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

SYSTEMTIME local_time_at(std::chrono::system_clock::time_point when);
void GetLocalTime(SYSTEMTIME* time);

// Minutes to add to local time to get universal time at `when`, daylight saving
// included (the platform's bias plus its daylight bias while that is in force).
std::int32_t local_bias_minutes(std::chrono::system_clock::time_point when);

}  // namespace win32
