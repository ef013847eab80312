// ScopedDriveC: a fresh drive-C folder for one test, named by VRT_DRIVE_C while it lives.
// Restores the previous value and removes the folder on destruction.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace win32::test {

class ScopedDriveC {
 public:
  ScopedDriveC() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talkgate-drive-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    if (const char* old = std::getenv("VRT_DRIVE_C")) previous_ = old;
    ::setenv("VRT_DRIVE_C", root_.c_str(), 1);
  }
  ScopedDriveC(const ScopedDriveC&) = delete;
  ScopedDriveC& operator=(const ScopedDriveC&) = delete;
  ~ScopedDriveC() {
    if (previous_) ::setenv("VRT_DRIVE_C", previous_->c_str(), 1);
    else ::unsetenv("VRT_DRIVE_C");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path path(const std::filesystem::path& relative) const { return root_ / relative; }

 private:
  std::filesystem::path root_;
  std::optional<std::string> previous_;
};

}  // namespace win32::test
