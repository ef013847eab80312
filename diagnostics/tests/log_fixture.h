// LogFixture: a DebugLog on a clock the test sets, writing into a fresh drive C whose
// "C:\ProgramData\Vrt" exists, so that the log can create its folder.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "talkgate/debug_log.h"
#include "testing/scoped_drive_c.h"

namespace talkgate::test {

// A local wall-clock time, as the log will read it back.
inline std::chrono::system_clock::time_point local_time(int year, int month, int day, int hour = 12,
                                                        int minute = 0, int second = 0, int millisecond = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&fields)) + std::chrono::milliseconds(millisecond);
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LogFixture : public ::testing::Test {
 protected:
  LogFixture() { std::filesystem::create_directories(drive_.path("ProgramData/Vrt")); }

  std::filesystem::path day_file(const std::string& yyyymmdd) const {
    return drive_.path("ProgramData/Vrt/logs/Talkgate_" + yyyymmdd + ".Log");
  }

  win32::test::ScopedDriveC drive_;
  std::chrono::system_clock::time_point now_ = local_time(2026, 12, 6, 21, 32, 5, 123);
  DebugLog log_{[this] { return now_; }};
};

}  // namespace talkgate::test
