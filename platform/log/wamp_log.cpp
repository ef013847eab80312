/*
 * Builds the process-wide logger once under the init lock and publishes its address through an
 * atomic pointer, so get() reads it without locking. Until then, get() hands out a logger without
 * sinks, whose messages go nowhere.
 */
#include "platform/wamp_log.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "win32/drive.h"

namespace talkgate {

namespace {

constexpr const char* kPattern = "%^[%d/%m/%C %T] %n: %v%$";

std::mutex g_init_lock;
std::shared_ptr<spdlog::logger> g_logger;  // guarded by g_init_lock; never reset
// This is stored only after level, pattern and flushing are set, with release ordering matched by
// get()'s acquire, so no reader sees a half-configured logger; g_logger keeps it alive.
std::atomic<spdlog::logger*> g_current{nullptr};

spdlog::logger& Silent() {
  static spdlog::logger silent("WAMP-Client");
  return silent;
}

}  // namespace

void WampLog::init(spdlog::level::level_enum level, const std::string& name, const std::string& file) {
  std::lock_guard lock(g_init_lock);
  if (g_logger) {
    g_logger->info("Info::{}", "Logger has already been initialized.");
    return;
  }
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_color_sink_mt>()};
  std::string file_error;
  if (!file.empty()) {
    try {
      sinks.push_back(
          std::make_shared<spdlog::sinks::basic_file_sink_mt>(win32::map_windows_path(file).string(), false));
    } catch (const spdlog::spdlog_ex& error) {
      file_error = error.what();  // the client still logs to the console
    }
  }
  g_logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
  g_logger->set_level(level);
  g_logger->set_pattern(kPattern);
  // Trace is the lowest level, so every message is flushed at once.
  g_logger->flush_on(spdlog::level::trace);
  if (!file_error.empty()) g_logger->error("Cannot open the log file {}: {}", file, file_error);
  g_current.store(g_logger.get(), std::memory_order_release);
}

spdlog::logger& WampLog::get() {
  spdlog::logger* logger = g_current.load(std::memory_order_acquire);
  return logger ? *logger : Silent();
}

}  // namespace talkgate
