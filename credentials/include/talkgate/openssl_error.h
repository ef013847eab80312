// The cipher module's error types. `error` carries a text message; `openssl_error` is
// raised when OpenSSL has queued errors on the calling thread, and its message lists
// them oldest first: a line feed, then per error "file:line text" (the position of the
// check that found it; only "text" for a check without position) and a line feed.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <utility>

namespace talkgate::Utilities {

class error : public std::exception {
 public:
  explicit error(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class openssl_error : public error {
 public:
  using error::error;
};

// Throws openssl_error if OpenSSL queued any error on this thread, or if `succeeded` is
// false (then naming `operation` when nothing was queued). Empties the queue.
void check_openssl(bool succeeded, const char* operation,
                   std::source_location where = std::source_location::current());
// The same for the queue alone, with no source position in the message.
void check_openssl_queue();

}  // namespace talkgate::Utilities
