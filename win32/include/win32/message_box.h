// The platform's message box. There is no desktop here: the caption and text go to
// standard error and, as one line, to <drive C>/ProgramData/Vrt/logs/MessageBox.log.
#pragma once

#include "win32/types.h"

namespace win32 {

inline constexpr UINT MB_OK = 0;
inline constexpr int IDOK = 1;

int MessageBoxW(void* owner_window, const char16_t* text, const char16_t* caption, UINT type);

}  // namespace win32
