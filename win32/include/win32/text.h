// Conversions between the text forms the system mixes: UTF-16 wide text, UTF-8 on the
// Linux side, and 8-bit "ANSI" text. Our ANSI code page is ISO-8859-1: each byte widens
// to the UTF-16 unit of the same value, and narrowing keeps the low 8 bits of each unit.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

std::u16string widen_ansi(std::string_view ansi);
std::string narrow_low8(std::u16string_view wide);

// Lossless for valid input; invalid sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

// Case folding for the ASCII range, as the registry and profile files compare names.
std::u16string ascii_lower(std::u16string_view text);
bool ascii_iequals(std::u16string_view a, std::u16string_view b);

}  // namespace win32
