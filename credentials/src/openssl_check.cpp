/*
 * Turns the calling thread's OpenSSL error queue into openssl_error exceptions. Both checks drain
 * the whole queue into lines, each prefixed with the caller's file name and line where one is
 * given. check_openssl also throws when the call reported failure but queued nothing.
 */
#include "openssl_check.h"

#include <openssl/err.h>

#include <filesystem>
#include <string>

namespace talkgate::Utilities {

namespace {

std::string position_of(const char* file, unsigned line) {
  return std::filesystem::path(file).filename().string() + ":" + std::to_string(line) + " ";
}

// Takes every queued error of this thread, oldest first; empty when none was queued.
std::string take_queued_errors(const std::string& position) {
  std::string lines;
  // ERR_get_error returns 0 once the queue is empty, which ends the loop.
  while (const unsigned long code = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    lines += position + text + "\n";
  }
  return lines;
}

}  // namespace

void check_openssl(bool succeeded, const char* operation, const char* file, unsigned line) {
  const std::string position = position_of(file, line);
  std::string lines = take_queued_errors(position);
  // Covers a failure that left the queue empty, so the failed operation is never passed over in
  // silence.
  if (lines.empty() && !succeeded) lines = position + operation + " failed without queuing an error\n";
  if (!lines.empty()) throw openssl_error("\n" + lines);
}

void check_openssl_queue() {
  const std::string lines = take_queued_errors("");
  if (!lines.empty()) throw openssl_error("\n" + lines);
}

}  // namespace talkgate::Utilities
