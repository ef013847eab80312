// The process-wide WAMP client log. One case per process: the logger is built once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wamp_log.h"
#include "testing/scoped_drive_c.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(wamp_log, appends_flushed_lines_in_its_pattern_and_is_built_only_once) {
  win32::test::ScopedDriveC drive;
  const auto file = drive.path("ProgramData/Vrt/logs/WampClient.log");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "line of an earlier run\n";

  WampLog::init(spdlog::level::trace, "WAMP-Client", "C:\\ProgramData\\Vrt\\logs\\WampClient.log");
  WampLog::get().trace("Registered function {}", "com.example.echo");
  WampLog::init(spdlog::level::off, "Other", "");

  // Read while the logger is alive: every message must already be in the file.
  const std::string stamp = R"(\[[0-3][0-9]/[01][0-9]/[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\] )";
  EXPECT_THAT(Lines(file), ElementsAre("line of an earlier run",
                                       MatchesRegex(stamp + "WAMP-Client: Registered function com\\.example\\.echo"),
                                       MatchesRegex(stamp + "WAMP-Client: Info::Logger has already been initialized\\.")));
}

}  // namespace
}  // namespace talkgate::test
