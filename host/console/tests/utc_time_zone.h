// Local time read as UTC for the life of the object, so that the console's local
// times in expected lines do not depend on the machine's zone. Restores TZ after.
// Thread safety: none; the environment is process-wide, so hold it in a fixture.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace host_console::test {

class ScopedUtcTimeZone {
 public:
  ScopedUtcTimeZone() {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~ScopedUtcTimeZone() {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  ScopedUtcTimeZone(const ScopedUtcTimeZone&) = delete;
  ScopedUtcTimeZone& operator=(const ScopedUtcTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace host_console::test
