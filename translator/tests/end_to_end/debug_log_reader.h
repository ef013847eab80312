// DebugLogReader: the translator's debug log read back as it grows. Each call returns
// the whole lines written since the last one, without their time and instance prefix,
// from the day files "Talkgate_YYYYMMDD.Log" in <drive C>/ProgramData/Vrt/logs (the
// folder is fixed at construction). A line still being written is left for later.
//
// Not thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace talkgate::test {

class DebugLogReader {
 public:
  DebugLogReader();

  std::vector<std::string> ReadNewLines();

 private:
  std::filesystem::path folder_;
  std::map<std::filesystem::path, std::uintmax_t> consumed_;  // day file -> bytes read
};

// "2026-12-06 21:32:05.123 1: text" -> "text"; text without that prefix stays as it is
// (the later parts of a text that holds line ends itself).
std::string WithoutLinePrefix(const std::string& line);

}  // namespace talkgate::test
