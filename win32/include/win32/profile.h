// Private-profile (INI file) reads with the platform's semantics: section and key
// names match without regard to ASCII case; values are trimmed of blanks and of one
// pair of enclosing quotes; a bare file name resolves in the Windows folder and a path
// on drive C is mapped (see drive.h). The file is read as 8-bit text (or UTF-16LE when
// it starts with a byte-order mark). A missing file, section or key gives the default.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "win32/types.h"

namespace win32 {

// Leading decimal digits (after blanks and one optional sign); text without digits
// reads as 0; the result wraps to 32 bits as the platform's does.
UINT GetPrivateProfileIntW(const char16_t* section, const char16_t* key, std::int32_t default_value,
                           const char16_t* file_name);

// Copies at most size - 1 characters and a terminator into buffer; returns the number
// of characters copied, without the terminator.
DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* default_value,
                               char16_t* buffer, DWORD size, const char16_t* file_name);

std::filesystem::path resolve_profile_path(std::u16string_view file_name);

}  // namespace win32
