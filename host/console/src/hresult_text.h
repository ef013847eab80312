// Readable HRESULTs for the console's messages: "0x80040154 (REGDB_E_CLASSNOTREG)".
#pragma once

#include <string>

#include "win32/types.h"

namespace host_console {

std::string describe_hresult(win32::HRESULT hr);

}  // namespace host_console
