// DebugLog: the translator's daily debug log, one process-wide object.
//
// Every line goes to "C:\ProgramData\Vrt\logs\Talkgate_YYYYMMDD.Log" (drive C mapped as
// the Windows layer says, at each write), named by the local date of the line. A line
// is "YYYY-MM-DD hh:mm:ss.mmm N: text" followed by CR LF, where N is the writer's
// instance number; it is composed as UTF-16 and each unit is written as its low 8 bits,
// cut at 1024 bytes. A day file of 40 MiB or more takes no more lines. Each write also
// deletes the day file that is exactly seven days old. There is no buffering: each
// line opens, appends, flushes and closes its file.
//
// Whether a line is written at all is the caller's decision (the translator's debug
// switch); the log writes what it is given. Lines that cannot be written (folder
// missing, file in use, write failed) are dropped silently: the log never throws for
// its files, so catch blocks may use it.
//
// Thread safety: Write may be called from any thread; one process-wide mutex, shared by
// every DebugLog object, serialises the writes of the process, so lines never interleave.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talkgate {

class DebugLog {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr std::int32_t kRetentionDays = 7;
  static constexpr std::int32_t kSizeLimit = 41943040;
  static constexpr std::size_t kLineLimit = 1024;

  // The process-wide log on the system clock; created on first use.
  static DebugLog& Instance();
  // The next translator instance number of the process: 1, 2, 3 ...
  static std::int32_t NextInstanceNumber();

  // A log of its own with an injected clock, for tests of midnight and retention.
  explicit DebugLog(Clock clock);
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  void Write(std::int32_t instance, std::u16string_view text);
  // 8-bit text, widened with the ANSI code page (ISO-8859-1) first.
  void Write(std::int32_t instance, std::string_view text);
  // A line without translator object carries instance number 0.
  void Write(std::u16string_view text);

 private:
  Clock clock_;
};

}  // namespace talkgate
