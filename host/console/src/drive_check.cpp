/*
 * Checks the drive-C folder in three steps and stops at the first that fails: the folder must
 * exist, be a directory, and be writable and searchable by this user.
 */
#include "drive_check.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "win32/drive.h"

namespace host_console {

std::optional<std::string> drive_c_problem() {
  const std::filesystem::path root = win32::drive_c_root();
  const char* variable = std::getenv("VRT_DRIVE_C");
  // The wording tells whether the path came from a non-empty VRT_DRIVE_C or from the default.
  const std::string named = (variable && *variable ? "the VRT_DRIVE_C folder " : "the default drive-C folder ") +
                            root.string();
  std::error_code error;
  // The error_code form does not throw; a failed status reads as not existing.
  const auto status = std::filesystem::status(root, error);
  if (!std::filesystem::exists(status))
    return named + " does not exist; create it and register the translator there with vrt-regsvr";
  if (!std::filesystem::is_directory(status)) return named + " is not a folder; point VRT_DRIVE_C at a folder";
  // The registry takes a lock file beside itself, so even reading it needs write access.
  if (::access(root.c_str(), W_OK | X_OK) != 0)
    return named + " is not writable; give this user write access or point VRT_DRIVE_C elsewhere";
  return std::nullopt;
}

}  // namespace host_console
