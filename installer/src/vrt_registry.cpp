/*
 * Wraps one registry key for the installer. The constructor only stores the mode, path and root.
 * Open keeps the first view in which OpenKey succeeds, and WriteDword uses that key. Registry
 * calls report failure as std::system_error, which is caught here and turned into a false return
 * or an empty key.
 */
#include "vrt_registry.h"

#include <system_error>

namespace {

constexpr std::u16string_view kDefaultKeyPath = u"SOFTWARE\\Vorta\\Vigilon";

// The key in one view, or none when that fails (a missing key, or a store
// that cannot be read or written).
std::optional<win32::RegistryKey> OpenKey(bool bReadOnly, win32::RegistryRoot root, std::u16string_view path,
                                          win32::RegistryView view) {
  try {
    // Read-only opening needs an existing key, while a writable one creates a missing key.
    if (bReadOnly) return win32::RegistryKey::open(root, path, view);
    return win32::RegistryKey::create(root, path, view);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

CVrtRegistry::CVrtRegistry(bool bReadOnly, std::u16string_view keyPath, win32::RegistryRoot root)
    : m_bReadOnly(bReadOnly), m_keyPath(keyPath.empty() ? kDefaultKeyPath : keyPath), m_root(root) {}

bool CVrtRegistry::Open() {
  // A later view is tried only when the earlier one yields no key.
  for (const win32::RegistryView view : {win32::RegistryView::Bits32, win32::RegistryView::Bits64}) {
    m_key = OpenKey(m_bReadOnly, m_root, m_keyPath, view);
    if (m_key) return true;
  }
  return false;
}

bool CVrtRegistry::WriteDword(std::u16string_view valueName, std::uint32_t value) {
  if (m_bReadOnly || !m_key) return false;
  try {
    m_key->set_dword(valueName, value);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
