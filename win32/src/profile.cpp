/*
 * Reads INI-style profile files for the integer and string profile calls. Each call resolves the
 * file name and reads the whole file afresh. The file is decoded as UTF-16LE when it starts with
 * an FF FE mark and byte-per-character otherwise, then scanned line by line for the key in the
 * matching section. Sections and keys match ignoring ASCII case, and a missing file or key falls
 * back to the caller's default.
 */
#include "win32/profile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "win32/drive.h"
#include "win32/text.h"

namespace win32 {

namespace {

std::u16string read_profile_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    // Pairs are little-endian, so bytes 0x41 0x00 give U+0041; an odd final byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
  }
  return widen_ansi(bytes);
}

std::u16string_view trim(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Lines before any section header are ignored. ';' starts a comment only as a line's first
// non-blank character, and the first matching key wins over later duplicates.
std::optional<std::u16string> find_value(std::u16string_view section, std::u16string_view key,
                                         const std::u16string& file_name) {
  const std::u16string text = read_profile_text(resolve_profile_path(file_name));
  bool in_section = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    // Splitting on '\n' and then trimming also removes the '\r' of CRLF files.
    const std::u16string_view line = trim(std::u16string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const std::size_t close = line.find(u']');
      // For "[ Main ]" close is 7 and the name is "Main"; a header without ']' ends the current
      // section.
      in_section = close != std::u16string_view::npos && ascii_iequals(trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!in_section) continue;
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos || !ascii_iequals(trim(line.substr(0, equals)), key)) continue;
    std::u16string_view value = trim(line.substr(equals + 1));
    // Matching outer quotes are stripped once after trimming, so spaces inside the quotes are
    // kept.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::u16string(value);
  }
  return std::nullopt;
}

std::u16string text_of(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

// A name with no '/', '\' or ':' is taken from the Windows folder, so "ACS.INI" becomes
// <drive>/Windows/ACS.INI; any other name goes through drive-path mapping.
std::filesystem::path resolve_profile_path(std::u16string_view file_name) {
  const bool bare = file_name.find_first_of(u"/\\:") == std::u16string_view::npos;
  if (bare) return windows_folder() / utf16_to_utf8(file_name);
  return map_windows_path(file_name);
}

// The default applies only when the key is absent: "abc" gives 0 and "7abc" gives 7, because
// parsing stops at the first non-digit.
UINT GetPrivateProfileIntW(const char16_t* section, const char16_t* key, std::int32_t default_value,
                           const char16_t* file_name) {
  const auto value = find_value(text_of(section), text_of(key), text_of(file_name));
  if (!value) return static_cast<UINT>(default_value);
  std::u16string_view digits = trim(*value);
  bool negative = false;
  if (!digits.empty() && (digits.front() == u'-' || digits.front() == u'+')) {
    negative = digits.front() == u'-';
    digits.remove_prefix(1);
  }
  UINT result = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') break;
    result = result * 10 + static_cast<UINT>(c - u'0');
  }
  // Unsigned arithmetic wraps modulo 2^32, so "-5" gives 0u - 5 = 4294967291, the bits of -5.
  return negative ? 0u - result : result;
}

DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* default_value,
                               char16_t* buffer, DWORD size, const char16_t* file_name) {
  if (!buffer || size == 0) return 0;
  const auto value = find_value(text_of(section), text_of(key), text_of(file_name));
  const std::u16string text = value ? *value : std::u16string(trim(text_of(default_value)));
  // At most size - 1 characters are copied, so size 5 turns "ODBC;DSN=x" into "ODBC" and returns
  // 4, not counting the terminator.
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = u'\0';
  return static_cast<DWORD>(count);
}

}  // namespace win32
