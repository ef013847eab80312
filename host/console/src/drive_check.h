// Whether the drive-C folder (VRT_DRIVE_C, or the per-user default) can serve the
// console: it holds the registry through which the translator is found.
#pragma once

#include <optional>
#include <string>

namespace host_console {

// A sentence saying what is wrong, with a hint; nothing when the folder is usable.
std::optional<std::string> drive_c_problem();

}  // namespace host_console
