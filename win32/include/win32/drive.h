// Drive C of the Windows paths the system uses, mapped into one Linux folder.
//
// The folder is named by the environment variable VRT_DRIVE_C. Without it, the
// per-user default $XDG_DATA_HOME/talkgate/drive_c applies ($HOME/.local/share/... when
// XDG_DATA_HOME is unset). "C:\ProgramData\Vrt\logs\x" and "C:/ProgramData/Vrt/logs/x"
// both become <drive C>/ProgramData/Vrt/logs/x.
#pragma once

#include <filesystem>
#include <string_view>

namespace win32 {

std::filesystem::path drive_c_root();

// Maps a path on drive C (either separator, drive letter in either case). Any other
// path is taken as a Linux path, with backslashes turned into slashes.
std::filesystem::path map_windows_path(std::u16string_view windows_path);
std::filesystem::path map_windows_path(std::string_view windows_path);

// <drive C>/Windows, where bare private-profile names such as ACS.INI resolve.
std::filesystem::path windows_folder();

}  // namespace win32
