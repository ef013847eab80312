#pragma once
// CVrtRegistry: the installer's access to one registry key.
//
// Read-only, Open opens an existing key in the 32-bit registry view and, if
// that fails, in the 64-bit view; writable, it creates or opens the key in the
// 32-bit view and, if that fails, in the 64-bit view. An empty key path means
// "SOFTWARE\Vorta\Vigilon". Writes succeed only on a writable, open key.
// Not thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win32/registry.h"

class CVrtRegistry {
 public:
  CVrtRegistry(bool bReadOnly, std::u16string_view keyPath, win32::RegistryRoot root);

  /// Whether the key is open afterwards.
  bool Open();
  bool IsOpen() const noexcept { return m_key.has_value(); }

  /// Stores a REG_DWORD; false unless the key is open and writable, or when the store fails.
  bool WriteDword(std::u16string_view valueName, std::uint32_t value);

 private:
  std::optional<win32::RegistryKey> m_key;  // none until opened
  bool m_bReadOnly;
  std::u16string m_keyPath;
  win32::RegistryRoot m_root;
};
