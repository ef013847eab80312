/*
 * Tests the day files of DebugLog on the fixture's clock and drive. It covers which date names the
 * file around midnight, which old file a write deletes, and the size at which a file stops taking
 * lines. It also covers silent loss when the folder cannot be made, and drive C being looked up
 * again at each write.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_fixture.h"

namespace talkgate::test {
namespace {

namespace fs = std::filesystem;
using debug_log_files = LogFixture;

TEST_F(debug_log_files, line_at_midnight_goes_to_the_new_date) {
  // The two lines are one millisecond apart, yet they land in different files, because the file
  // date and the line prefix come from the same local time.
  now_ = local_time(2026, 12, 6, 23, 59, 59, 999);
  log_.Write(1, u"before");
  now_ = local_time(2026, 12, 7, 0, 0, 0, 0);
  log_.Write(1, u"after");

  EXPECT_EQ(read_file(day_file("20261206")), "2026-12-06 23:59:59.999 1: before\r\n");
  EXPECT_EQ(read_file(day_file("20261207")), "2026-12-07 00:00:00.000 1: after\r\n");
}

struct RetentionCase {
  int year, month, day;
  std::string deleted;
  std::vector<std::string> kept;
};

TEST_F(debug_log_files, write_deletes_only_the_day_file_seven_calendar_days_old) {
  // Counting seven days back crosses a month end, a year end and both kinds of February.
  // 2024-03-01 minus 7 is 2024-02-23 because of 29 February, while 2026-03-01 minus 7 is
  // 2026-02-22. 20261124 is older still and must survive, since only the exact day is removed.
  const RetentionCase cases[] = {
      {2026, 12, 8, "20261201", {"20261130", "20261202", "20261124"}},
      {2027, 1, 3, "20261227", {"20261226", "20261228"}},
      {2024, 3, 1, "20240223", {"20240222", "20240224"}},  // leap year
      {2026, 3, 1, "20260222", {"20260221", "20260223"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    fs::create_directories(day_file(c.deleted).parent_path());
    for (const auto& name : c.kept) std::ofstream(day_file(name)) << "old\r\n";
    std::ofstream(day_file(c.deleted)) << "old\r\n";

    now_ = local_time(c.year, c.month, c.day);
    log_.Write(1, u"today");

    EXPECT_FALSE(fs::exists(day_file(c.deleted)));
    for (const auto& name : c.kept) EXPECT_TRUE(fs::exists(day_file(name))) << name;
  }
}

TEST_F(debug_log_files, day_file_at_40_mib_takes_no_line) {
  const fs::path file = day_file("20261206");
  fs::create_directories(file.parent_path());
  const std::uintmax_t line_size = std::string("2026-12-06 21:32:05.123 1: one more\r\n").size();
  // The size is checked before the append, so a file one byte short of the limit still takes a
  // whole line and ends above 40 MiB, while a file at the limit takes none.
  for (const std::uintmax_t size : {std::uintmax_t{DebugLog::kSizeLimit} - 1, std::uintmax_t{DebugLog::kSizeLimit}}) {
    std::ofstream{file};
    fs::resize_file(file, size);  // sparse: costs no disk
    log_.Write(1, u"one more");
    const std::uintmax_t grown = size < DebugLog::kSizeLimit ? line_size : 0;
    EXPECT_EQ(fs::file_size(file), size + grown) << "file of " << size << " bytes";
  }
}

TEST_F(debug_log_files, line_is_dropped_silently_when_the_parent_folder_is_missing) {
  win32::test::ScopedDriveC empty_drive;  // no ProgramData\Vrt here
  // The log creates only the last folder level, so without ProgramData\Vrt the file cannot open
  // and no parent folder is created either.
  EXPECT_NO_THROW(log_.Write(1, u"lost"));
  EXPECT_FALSE(fs::exists(empty_drive.path("ProgramData")));
}

TEST_F(debug_log_files, drive_c_is_mapped_at_each_write) {
  log_.Write(1, u"first drive");
  {
    win32::test::ScopedDriveC other;
    fs::create_directories(other.path("ProgramData/Vrt"));
    log_.Write(1, u"second drive");
    EXPECT_EQ(read_file(other.path("ProgramData/Vrt/logs/Talkgate_20261206.Log")),
              "2026-12-06 21:32:05.123 1: second drive\r\n");
  }
  // Once the scope ends the writes are back on the fixture drive, whose file holds only the first
  // line.
  EXPECT_EQ(read_file(day_file("20261206")), "2026-12-06 21:32:05.123 1: first drive\r\n");
}

}  // namespace
}  // namespace talkgate::test
