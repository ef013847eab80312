// A persistent registry with the semantics the system relies on: keys with
// backslash-separated paths matched without regard to ASCII case, REG_SZ and REG_DWORD
// values, a "(default)" value with the empty name, and the 32- and 64-bit views of
// HKEY_LOCAL_MACHINE\SOFTWARE.
//
// The whole registry lives in one text file, <drive C>/Windows/registry.reg, in the
// familiar .reg layout. Every operation is one transaction: it takes an advisory lock
// on registry.lock (shared to read, exclusive to write), reads the file and, when it
// changes something, writes a new file and renames it into place. Operations are
// therefore safe between threads and between processes, and a crash never leaves a
// half-written registry.
//
// Failures to read or write the store throw std::system_error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace win32 {

enum class RegistryRoot { ClassesRoot, LocalMachine };
// Native is this process's own view, which is the 64-bit one.
enum class RegistryView { Native, Bits32, Bits64 };

struct RegistryValue {
  std::u16string name;  // empty for the default value
  std::variant<std::u16string, std::uint32_t> data;
};

// Names a key; holds no handle, so copies are cheap and never go stale.
class RegistryKey {
 public:
  // The key if it exists.
  static std::optional<RegistryKey> open(RegistryRoot root, std::u16string_view path,
                                         RegistryView view = RegistryView::Native);
  // Creates every missing level and returns the key.
  static RegistryKey create(RegistryRoot root, std::u16string_view path, RegistryView view = RegistryView::Native);

  std::optional<RegistryKey> open_subkey(std::u16string_view path) const;
  RegistryKey create_subkey(std::u16string_view path) const;

  void set_string(std::u16string_view name, std::u16string_view value) const;
  void set_dword(std::u16string_view name, std::uint32_t value) const;
  std::optional<std::u16string> get_string(std::u16string_view name) const;
  std::optional<std::uint32_t> get_dword(std::u16string_view name) const;

  std::vector<std::u16string> subkey_names() const;
  std::vector<RegistryValue> values() const;

  // Removes the subkey with everything under it; false when it did not exist.
  bool delete_tree(std::u16string_view subkey) const;
  bool exists() const;

  // "HKEY_CLASSES_ROOT\CLSID\{...}" as stored, after the view has been applied.
  std::u16string full_path() const;

 private:
  RegistryKey(RegistryRoot root, std::u16string path) : root_(root), path_(std::move(path)) {}
  RegistryRoot root_;
  std::u16string path_;  // relative to the root, view already applied
};

std::u16string_view root_name(RegistryRoot root);
std::filesystem::path registry_file();

}  // namespace win32
