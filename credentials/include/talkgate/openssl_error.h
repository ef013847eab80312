// The cipher module's error types. `error` carries a text message; `openssl_error` is
// raised when OpenSSL has queued errors on the calling thread, and its message lists
// them oldest first: a line feed, then per error "file:line text" (the position of the
// check that found it; only "text" for a check without position) and a line feed.
#pragma once

#include <exception>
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

}  // namespace talkgate::Utilities
