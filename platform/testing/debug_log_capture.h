// DebugLogCapture: a DebugLog of its own writing into a fresh drive C, and the texts it
// wrote, for tests that check what the platform link logs.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/translator_log.h"
#include "talkgate/debug_log.h"
#include "testing/scoped_drive_c.h"

namespace talkgate::test {

class DebugLogCapture {
 public:
  static constexpr std::int32_t kInstance = 7;

  DebugLogCapture() { std::filesystem::create_directories(drive_.path("ProgramData/Vrt")); }

  TranslatorLog translator_log(bool debug_enabled) { return TranslatorLog(log_, kInstance, debug_enabled); }

  // The texts of every debug-log line written so far, in order, without time and
  // instance number.
  std::vector<std::string> lines() const {
    std::vector<std::string> texts;
    const auto folder = drive_.path("ProgramData/Vrt/logs");
    if (!std::filesystem::exists(folder)) return texts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.path().filename().string().starts_with("Talkgate_")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "YYYY-MM-DD hh:mm:ss.mmm N: text"
        const auto separator = line.find(": ", 24);
        texts.push_back(separator == std::string::npos ? line : line.substr(separator + 2));
      }
    }
    return texts;
  }

  const win32::test::ScopedDriveC& drive() const { return drive_; }

 private:
  win32::test::ScopedDriveC drive_;
  const std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
  DebugLog log_{[this] { return now_; }};
};

}  // namespace talkgate::test
