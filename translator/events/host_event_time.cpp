/*
 * Converts a local calendar time and its bias into seconds since 1970 UTC by hand. The bias is
 * added in minutes, the date is carried one day at a time across month and year ends, and the
 * result is counted in days from 1970.
 */
#include <array>

#include "events/host_event_senders.h"

namespace talkgate {

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::uint32_t HostEventTime(const win32::SYSTEMTIME& local, std::int32_t bias_minutes) {
  constexpr std::uint32_t kInvalid = 0xFFFFFFFF;
  // Universal time first: local + bias, carried through the calendar.
  std::int64_t minutes = static_cast<std::int64_t>(local.wHour) * 60 + local.wMinute + bias_minutes;
  int year = local.wYear;
  int month = local.wMonth;
  int day = local.wDay;
  // Month and day are checked before the carry, so 31 April is refused rather than rolled over.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return kInvalid;
  // Local 00:30 on 1 January 2000 with bias -60 gives -30 minutes. That becomes 1410 minutes,
  // 23:30, on 31 December 1999.
  while (minutes < 0) {
    minutes += 24 * 60;
    if (--day < 1) {
      if (--month < 1) {
        month = 12;
        --year;
      }
      day = days_in_month(year, month);
    }
  }
  while (minutes >= 24 * 60) {
    minutes -= 24 * 60;
    if (++day > days_in_month(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  const int hour = static_cast<int>(minutes / 60);
  const int minute = static_cast<int>(minutes % 60);
  // Years up to 2037 keep the count below 2^31.
  if (year < 1970 || year > 2037 || hour > 23 || minute > 59 || local.wSecond > 59) return kInvalid;
  std::int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += is_leap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += days_in_month(year, m);
  days += day - 1;
  return static_cast<std::uint32_t>(((days * 24 + hour) * 60 + minute) * 60 + local.wSecond);
}

}  // namespace talkgate
