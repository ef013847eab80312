#pragma once
// CLogger: the host's error log.
//
// Each call appends one line to the named file in the host's log folder,
// <drive C>/ProgramData/Vrt/logs (drive C as win32/drive.h maps it: the folder
// named by VRT_DRIVE_C). Line format (local time, code in hex):
//
//   2024-05-01 12:34:56.789 Panelseed:57 0x20010001 Talkgate Add On failed to login! (exception: <what()>)
//
// The "(exception: ...)" part appears only when an exception is given. Line
// breaks inside the message or the exception text become spaces, so that one
// entry is always one line. Text is written as UTF-8.
//
// Thread safety: LogError may be called from any thread; lines are appended
// whole (one write with O_APPEND under a process-wide lock), also when several
// processes share the file.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>

#include "reskit/result.h"

class CLogger {
 public:
  CLogger() = delete;

  /// Appends one entry to logFileName (a bare file name) in LogFolder().
  /// Never throws: when the entry cannot be written, the reason goes to
  /// standard error. bEchoToStderr also copies the entry to standard error.
  static void LogError(std::u16string_view logFileName, CResult result, std::u16string_view source,
                       std::int32_t line, const std::exception* pException, std::u16string_view message,
                       bool bEchoToStderr) noexcept;

  /// The folder the log files are written to.
  static std::filesystem::path LogFolder();
};
