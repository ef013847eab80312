/*
 * Converts GUIDs between their binary fields and the 38-character braced text. Formatting writes
 * upper-case hex. Parsing checks the length, the braces and the four dash positions, then reads
 * each field as hex digits of either case, returning nullopt on the first bad character.
 */
#include <cstdio>

#include "win32/text.h"
#include "win32/types.h"

namespace win32 {

std::string format_guid(const GUID& g) {
  // 38 characters plus the terminator.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::u16string format_guid_u16(const GUID& g) { return widen_ansi(format_guid(g)); }

std::optional<GUID> parse_guid(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  auto hex = [&](std::size_t at, int digits, std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
      const char c = text[at + static_cast<std::size_t>(i)];
      std::uint32_t nibble;
      if (c >= '0' && c <= '9') nibble = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') nibble = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') nibble = static_cast<std::uint32_t>(c - 'A' + 10);
      else return false;
      out = out * 16 + nibble;
    }
    return true;
  };
  for (std::size_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != '-') return std::nullopt;
  GUID g{};
  std::uint32_t value = 0;
  // value is reused for each field; Data2 and Data3 take four digits, so their casts lose nothing.
  if (!hex(1, 8, value)) return std::nullopt;
  g.Data1 = value;
  if (!hex(10, 4, value)) return std::nullopt;
  g.Data2 = static_cast<std::uint16_t>(value);
  if (!hex(15, 4, value)) return std::nullopt;
  g.Data3 = static_cast<std::uint16_t>(value);
  for (std::size_t i = 0; i < 8; ++i) {
    // The first two bytes of Data4 sit before the fourth dash: i = 0 and 1 read at 20 and 22, i =
    // 2 to 7 read at 25 through 35.
    const std::size_t at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    if (!hex(at, 2, value)) return std::nullopt;
    g.Data4[i] = static_cast<std::uint8_t>(value);
  }
  return g;
}

std::optional<GUID> parse_guid(std::u16string_view text) {
  // Non-ASCII units are refused before narrowing, because keeping only their low 8 bits could turn
  // one into a valid hex digit, brace or dash.
  for (char16_t c : text)
    if (c > 0x7F) return std::nullopt;
  return parse_guid(std::string_view(narrow_low8(text)));
}

}  // namespace win32
