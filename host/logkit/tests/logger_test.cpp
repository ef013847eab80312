/*
 * Checks CLogger end to end under the drive-C folder that m_driveC provides: the file location,
 * the entry format, one line per entry, UTF-8 output, echoing, concurrent writers, and failures
 * reported on standard error. Each test counts lines in VortaError.log, so the log is expected to
 * start empty there.
 */
#include "logkit/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/scoped_drive_c.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class dbkit_logger : public testing::Test {
 protected:
  // Expected to equal CLogger::LogFolder() / "VortaError.log"; the first test checks this.
  fs::path LogFile() const { return m_driveC.path("ProgramData/Vrt/logs/VortaError.log"); }

  win32::test::ScopedDriveC m_driveC;
};

// Matches the timestamp without fixing its value, because the log uses local time.
const std::string kTimestamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})";

TEST_F(dbkit_logger, writes_entry_into_log_folder_of_drive_c) {
  CLogger::LogError(u"VortaError.log", CResult{CResult::kFailure}, u"Panelseed", 57, nullptr,
                    u"Talkgate Add On failed to login!", false);

  EXPECT_EQ(CLogger::LogFolder(), LogFile().parent_path());
  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), 1u);
  // The code is kFailure written in hex with eight digits.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTimestamp + " Panelseed:57 0x20010001 Talkgate Add On failed to login!")))
      << lines[0];
}

TEST_F(dbkit_logger, appends_exception_text_and_keeps_one_entry_per_line) {
  const std::runtime_error error("SQLSTATE 23505\nDETAIL: Key exists");
  CLogger::LogError(u"VortaError.log", CResult{CResult::kSuccess}, u"Dbkit", 3, nullptr, u"first", false);
  CLogger::LogError(u"VortaError.log", CResult{CResult::kFailure}, u"Dbkit", 4, &error, u"two\r\nparts", false);

  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), 2u);
  // kSuccess prints as eight zeros.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTimestamp + " Dbkit:3 0x00000000 first"))) << lines[0];
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex(kTimestamp + R"( Dbkit:4 0x20010001 two  parts \(exception: SQLSTATE 23505 DETAIL: Key exists\))")))
      << lines[1];
}

TEST_F(dbkit_logger, writes_wide_text_as_utf8) {
  CLogger::LogError(u"VortaError.log", CResult{}, u"Gr\u00f6\u00dfe", 1, nullptr, u"\u2713", false);

  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), 1u);
  // The expected bytes are the UTF-8 encodings of the same characters. The literal is split after
  // \x9f so that the 'e' is not read as another hex digit.
  EXPECT_NE(lines[0].find("Gr\xc3\xb6\xc3\x9f" "e:1 0x00000000 \xe2\x9c\x93"), std::string::npos) << lines[0];
}

TEST_F(dbkit_logger, echo_flag_copies_entry_to_standard_error) {
  testing::internal::CaptureStderr();
  CLogger::LogError(u"VortaError.log", CResult{}, u"Panelseed", 9, nullptr, u"echoed", true);
  CLogger::LogError(u"VortaError.log", CResult{}, u"Panelseed", 10, nullptr, u"quiet", false);
  const std::string echoed = testing::internal::GetCapturedStderr();

  // The echo is the whole entry, including its trailing newline.
  EXPECT_NE(echoed.find("Panelseed:9 0x00000000 echoed\n"), std::string::npos);
  EXPECT_EQ(echoed.find("quiet"), std::string::npos);
  // Echoing only copies the entry, so both calls still reach the file.
  EXPECT_EQ(ReadLines(LogFile()).size(), 2u);
}

TEST_F(dbkit_logger, concurrent_entries_stay_whole_lines) {
  constexpr int kThreads = 4;
  constexpr int kEntriesEach = 200;
  const std::u16string longText(300, u'x');
  std::vector<std::thread> writers;
  // Four threads write 200 entries each, 800 in all, with a 300-character message. Interleaved
  // writes would break the line count or the pattern.
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kEntriesEach; ++i)
        CLogger::LogError(u"VortaError.log", CResult{}, u"Writer", t, nullptr, longText, false);
    });
  }
  for (auto& writer : writers) writer.join();

  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEntriesEach));
  // [0-3] accepts each thread's index, which is passed as the line number.
  const std::regex whole(kTimestamp + " Writer:[0-3] 0x00000000 x{300}");
  for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST_F(dbkit_logger, refuses_file_name_with_folder_part) {
  testing::internal::CaptureStderr();
  CLogger::LogError(u"../escaped.log", CResult{}, u"Panelseed", 1, nullptr, u"text", false);
  const std::string complaint = testing::internal::GetCapturedStderr();

  EXPECT_NE(complaint.find("not a bare log file name"), std::string::npos);
  // Nothing is created one folder above the log folder.
  EXPECT_FALSE(fs::exists(CLogger::LogFolder().parent_path() / "escaped.log"));
}

TEST_F(dbkit_logger, unwritable_folder_is_reported_not_thrown) {
  // A regular file named ProgramData makes create_directories fail.
  std::ofstream(m_driveC.path("ProgramData")) << "a file where the folder should be";

  testing::internal::CaptureStderr();
  CLogger::LogError(u"VortaError.log", CResult{}, u"Panelseed", 1, nullptr, u"lost", false);
  const std::string complaint = testing::internal::GetCapturedStderr();

  // The failure is reported, and the test gets here only because LogError did not throw.
  EXPECT_NE(complaint.find("cannot write"), std::string::npos);
}

}  // namespace
