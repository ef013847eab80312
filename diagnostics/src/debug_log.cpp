#include "talkgate/debug_log.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "win32/drive.h"
#include "win32/local_time.h"
#include "win32/text.h"

namespace talkgate {

namespace {

constexpr std::u16string_view kFolder = u"C:\\ProgramData\\Vrt\\logs\\";

// One lock for every DebugLog object: they all write the same day files.
constinit std::mutex write_lock;
constinit std::atomic<std::int32_t> last_instance_number{0};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::chrono::year_month_day date_of(const win32::SYSTEMTIME& time) {
  return std::chrono::year{time.wYear} / std::chrono::month{time.wMonth} / std::chrono::day{time.wDay};
}

std::filesystem::path day_file(const std::filesystem::path& folder, std::chrono::year_month_day date) {
  char name[32];
  std::snprintf(name, sizeof name, "Talkgate_%04d%02u%02u.Log", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return folder / name;
}

// Prefix, text and line end as UTF-16, then the low 8 bits of at most kLineLimit units.
std::string compose_line(const win32::SYSTEMTIME& time, std::int32_t instance, std::u16string_view text) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02d %02d:%02d:%02d.%03d %d: ", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds, instance);
  std::u16string line = win32::widen_ansi(prefix);
  line.append(text);
  line.append(u"\r\n");
  return win32::narrow_low8(std::u16string_view(line).substr(0, DebugLog::kLineLimit));
}

void append_unless_full(std::FILE* file, const std::string& line) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0 || status.st_size >= DebugLog::kSizeLimit) return;
  // A short write or failed flush loses this line only; the log never throws for its files.
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}

}  // namespace

DebugLog& DebugLog::Instance() {
  // Never destroyed: other threads may still write while the process exits. It lives
  // in static storage rather than on the heap, so that unloading the library that
  // holds it leaves no allocation behind.
  alignas(DebugLog) static unsigned char storage[sizeof(DebugLog)];
  static DebugLog* const log = new (storage) DebugLog([] { return std::chrono::system_clock::now(); });
  return *log;
}

std::int32_t DebugLog::NextInstanceNumber() { return ++last_instance_number; }

DebugLog::DebugLog(Clock clock) : clock_(std::move(clock)) {}

void DebugLog::Write(std::int32_t instance, std::u16string_view text) {
  const std::lock_guard lock(write_lock);
  const win32::SYSTEMTIME now = win32::local_time_at(clock_());
  const std::string line = compose_line(now, instance, text);

  // Mapped at each write, so that a changed drive C applies to the next line.
  const std::filesystem::path folder = win32::map_windows_path(kFolder);
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);  // the last level only
  // "e": the programs the translator starts do not inherit the file.
  const File today(std::fopen(day_file(folder, date_of(now)).c_str(), "abe"));

  const std::chrono::sys_days week_ago = std::chrono::sys_days{date_of(now)} - std::chrono::days{kRetentionDays};
  std::filesystem::remove(day_file(folder, week_ago), ignored);

  if (today) append_unless_full(today.get(), line);
}

void DebugLog::Write(std::int32_t instance, std::string_view text) { Write(instance, win32::widen_ansi(text)); }

void DebugLog::Write(std::u16string_view text) { Write(0, text); }

}  // namespace talkgate
