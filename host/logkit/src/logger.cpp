/*
 * Formats error-log entries and appends them to files in the log folder. LogError builds the entry
 * with FormatEntry: a timestamp, source:line, the hex code, the message and any exception text,
 * each flattened onto one line. It then echoes the entry if asked, refuses any name that is not a
 * bare file name, and, under g_logMutex, creates the folder and writes the entry in one O_APPEND
 * write. Every failure, including one that throws, ends as a line on standard error instead of
 * leaving the noexcept function.
 */
#include "logkit/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>

#include "win32/drive.h"
#include "win32/local_time.h"
#include "win32/text.h"

namespace {

// Serializes folder creation and the write among the threads of this process.
std::mutex g_logMutex;

std::string LocalTimestamp() {
  win32::SYSTEMTIME now{};
  win32::GetLocalTime(&now);
  char text[64];  // room for any WORD values, which keeps the format checker quiet
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

// One entry must stay one line.
std::string OnOneLine(std::string text) {
  for (char& c : text) {
    // Both characters of a "\r\n" pair become spaces, so "two\r\nparts" becomes "two  parts".
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string FormatEntry(CResult result, std::u16string_view source, std::int32_t line,
                        const std::exception* pException, std::u16string_view message) {
  char code[16];
  // %08X pads to eight upper-case hex digits: success prints 0x00000000 and kFailure prints
  // 0x20010001.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result.Code()));
  std::string entry = LocalTimestamp() + ' ' + win32::utf16_to_utf8(source) + ':' + std::to_string(line) + ' ' +
                      code + ' ' + OnOneLine(win32::utf16_to_utf8(message));
  if (pException != nullptr) entry += " (exception: " + OnOneLine(pException->what()) + ')';
  entry += '\n';
  return entry;
}

bool IsBareFileName(std::u16string_view name) {
  // Refuses an empty name, ".", "..", and any name containing '/', such as "../escaped.log".
  return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string_view::npos;
}

// Appends text in one write so that concurrent writers never interleave lines.
std::error_code AppendToFile(const std::filesystem::path& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code error;
  const ssize_t written = ::write(fd, text.data(), text.size());
  if (written < 0) {
    error = {errno, std::generic_category()};
  } else if (static_cast<std::size_t>(written) != text.size()) {
    error = std::make_error_code(std::errc::no_space_on_device);
  }
  ::close(fd);
  return error;
}

}  // namespace

std::filesystem::path CLogger::LogFolder() { return win32::drive_c_root() / "ProgramData" / "Vrt" / "logs"; }

void CLogger::LogError(std::u16string_view logFileName, CResult result, std::u16string_view source,
                       std::int32_t line, const std::exception* pException, std::u16string_view message,
                       bool bEchoToStderr) noexcept {
  try {
    const std::string entry = FormatEntry(result, source, line, pException, message);
    // The echo happens before the name check, so even a refused entry reaches standard error when
    // echo is on.
    if (bEchoToStderr) std::fputs(entry.c_str(), stderr);

    if (!IsBareFileName(logFileName)) {
      std::fprintf(stderr, "CLogger: not a bare log file name: %s\n", win32::utf16_to_utf8(logFileName).c_str());
      return;
    }
    const std::filesystem::path folder = LogFolder();
    const std::filesystem::path file = folder / win32::utf16_to_utf8(logFileName);

    // The lock is taken only after formatting, so threads format their entries in parallel.
    const std::lock_guard lock(g_logMutex);
    std::error_code error;
    // create_directories succeeds when the folder already exists, and it fails when a regular file
    // stands in its path.
    std::filesystem::create_directories(folder, error);
    if (!error) error = AppendToFile(file, entry);
    if (error) std::fprintf(stderr, "CLogger: cannot write %s: %s\n", file.c_str(), error.message().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "CLogger: entry lost: %s\n", e.what());
  }
}
