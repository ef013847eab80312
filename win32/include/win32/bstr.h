// BSTR: length-prefixed UTF-16 text. A 32-bit byte count precedes the characters, and
// a terminating zero unit follows them; the pointer addresses the first character.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

namespace win32 {

using BSTR = char16_t*;

BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// Owns one BSTR for the length of a scope.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text);
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept;
  Bstr& operator=(Bstr&& other) noexcept;
  ~Bstr();

  BSTR get() const { return text_; }
  std::u16string_view view() const;

 private:
  BSTR text_ = nullptr;
};

// The characters of a BSTR the caller passed in; a null BSTR is the empty text.
std::u16string_view bstr_view(BSTR text);

}  // namespace win32
