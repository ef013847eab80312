#include "openssl_check.h"

#include <openssl/err.h>

#include <filesystem>
#include <string>

namespace talkgate::Utilities {

namespace {

std::string position_of(const std::source_location& where) {
  return std::filesystem::path(where.file_name()).filename().string() + ":" + std::to_string(where.line()) + " ";
}

// Takes every queued error of this thread, oldest first; empty when none was queued.
std::string take_queued_errors(const std::string& position) {
  std::string lines;
  while (const unsigned long code = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    lines += position + text + "\n";
  }
  return lines;
}

}  // namespace

void check_openssl(bool succeeded, const char* operation, std::source_location where) {
  const std::string position = position_of(where);
  std::string lines = take_queued_errors(position);
  if (lines.empty() && !succeeded) lines = position + operation + " failed without queuing an error\n";
  if (!lines.empty()) throw openssl_error("\n" + lines);
}

void check_openssl_queue() {
  const std::string lines = take_queued_errors("");
  if (!lines.empty()) throw openssl_error("\n" + lines);
}

}  // namespace talkgate::Utilities
