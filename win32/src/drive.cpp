/*
 * Maps Windows drive-C paths onto a Linux folder that is chosen from the environment on every
 * call, so a change to VRT_DRIVE_C takes effect at once.
 */
#include "win32/drive.h"

#include <cstdlib>

#include "win32/text.h"

namespace win32 {

std::filesystem::path drive_c_root() {
  if (const char* folder = std::getenv("VRT_DRIVE_C"); folder && *folder) return folder;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "talkgate" / "drive_c";
  const char* home = std::getenv("HOME");
  // With neither XDG_DATA_HOME nor HOME set, the folder falls under /tmp.
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "talkgate" / "drive_c";
}

std::filesystem::path map_windows_path(std::string_view windows_path) {
  std::string path(windows_path);
  for (char& c : path)
    if (c == '\\') c = '/';
  // Backslashes are already slashes here, so "C:\x" and "c:/x" are tested alike.
  const bool on_drive_c = path.size() >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':';
  if (!on_drive_c) return path;
  std::string_view rest = std::string_view(path).substr(2);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return drive_c_root() / rest;
}

std::filesystem::path map_windows_path(std::u16string_view windows_path) {
  // Wide text is converted to UTF-8 before mapping.
  return map_windows_path(std::string_view(utf16_to_utf8(windows_path)));
}

std::filesystem::path windows_folder() { return drive_c_root() / "Windows"; }

}  // namespace win32
