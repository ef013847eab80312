/*
 * Allocates, measures and frees BSTRs as single malloc blocks: an 8-byte header whose last four
 * bytes hold the byte count, then the characters, then one zero unit. Every BSTR handed out points
 * past the header, so SysStringLen and SysFreeString step back from the character pointer. Bstr
 * pairs one allocation with one free, and bstr_view measures any BSTR by its stored count rather
 * than by scanning for the terminator, so embedded zero units are kept.
 */
#include "win32/bstr.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace win32 {

namespace {
// The byte count sits in the four bytes before the characters; the block starts
// four bytes earlier still, so that the characters are 8-byte aligned.
constexpr std::size_t kHeader = 8;

// Reads or writes the count in place; this holds only for pointers this file returned, since it
// reaches four bytes before text.
std::uint32_t& byte_count(BSTR text) { return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - 4); }
}  // namespace

BSTR SysAllocStringLen(const char16_t* text, UINT length) {
  const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(char16_t);
  // Example: length 3 needs 8 + 6 + 2 = 16 bytes, the last two for the terminator, which the
  // stored count leaves out.
  auto* block = static_cast<char*>(std::malloc(kHeader + bytes + sizeof(char16_t)));
  if (!block) return nullptr;
  auto* chars = reinterpret_cast<char16_t*>(block + kHeader);
  // With a null source the string is still allocated, as length zero units.
  if (text) std::memcpy(chars, text, bytes);
  else std::memset(chars, 0, bytes);
  chars[length] = u'\0';
  byte_count(chars) = static_cast<std::uint32_t>(bytes);
  return chars;
}

BSTR SysAllocString(const char16_t* text) {
  // A null source gives a null BSTR, which SysStringLen and bstr_view read as empty text.
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

void SysFreeString(BSTR text) {
  // Frees from the block start, eight bytes before the pointer the caller holds.
  if (text) std::free(reinterpret_cast<char*>(text) - kHeader);
}

// The stored count is in bytes: 6 bytes reads back as 3 characters.
UINT SysStringLen(BSTR text) { return text ? static_cast<UINT>(byte_count(text) / sizeof(char16_t)) : 0; }

std::u16string_view bstr_view(BSTR text) { return {text, SysStringLen(text)}; }

Bstr::Bstr(std::u16string_view text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
Bstr::Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
Bstr& Bstr::operator=(Bstr&& other) noexcept {
  // Swapping hands the old string to other, which frees it when destroyed.
  std::swap(text_, other.text_);
  return *this;
}
Bstr::~Bstr() { SysFreeString(text_); }
std::u16string_view Bstr::view() const { return bstr_view(text_); }

}  // namespace win32
