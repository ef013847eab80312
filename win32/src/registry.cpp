/*
 * Implements RegistryKey on top of the file-backed store. Every method opens its own
 * RegistryTransaction, so each read reloads the registry file under a shared lock and each change
 * rewrites it under an exclusive one. A key is only a root plus a backslash-joined path, and
 * opening checks existence once. Names match ignoring ASCII case but keep the spelling they were
 * written with.
 */
#include "win32/registry.h"

#include "registry_store.h"
#include "win32/drive.h"
#include "win32/text.h"

namespace win32 {

namespace {

using detail::RegistryTransaction;
using Mode = RegistryTransaction::Mode;

// Only the appended path loses its leading and trailing backslashes: join("A", "\B\") gives "A\B".
std::u16string join(std::u16string_view base, std::u16string_view path) {
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  if (base.empty()) return std::u16string(path);
  if (path.empty()) return std::u16string(base);
  return std::u16string(base) + u"\\" + std::u16string(path);
}

// The 32-bit view of HKEY_LOCAL_MACHINE\SOFTWARE lives under SOFTWARE\WOW6432Node.
std::u16string apply_view(RegistryRoot root, std::u16string_view path, RegistryView view) {
  std::u16string normal = join(u"", path);
  if (root != RegistryRoot::LocalMachine || view != RegistryView::Bits32) return normal;
  const std::u16string_view software = u"software";
  const std::u16string lower = ascii_lower(normal);
  if (lower != software && !lower.starts_with(u"software\\")) return normal;
  if (lower.starts_with(u"software\\wow6432node")) return normal;
  // The caller's spelling of the prefix is kept: "Software\Foo" becomes
  // "Software\WOW6432Node\Foo". Paths already under the node, or outside Software, are left alone.
  return join(join(normal.substr(0, software.size()), u"WOW6432Node"), std::u16string_view(normal).substr(software.size()));
}

}  // namespace

std::filesystem::path registry_file() { return windows_folder() / "registry.reg"; }

std::u16string_view root_name(RegistryRoot root) {
  return root == RegistryRoot::ClassesRoot ? u"HKEY_CLASSES_ROOT" : u"HKEY_LOCAL_MACHINE";
}

std::optional<RegistryKey> RegistryKey::open(RegistryRoot root, std::u16string_view path, RegistryView view) {
  // Nothing is created here; the view mapping is applied once, so later subkey calls work on the
  // mapped path.
  RegistryKey key(root, apply_view(root, path, view));
  if (!key.exists()) return std::nullopt;
  return key;
}

RegistryKey RegistryKey::create(RegistryRoot root, std::u16string_view path, RegistryView view) {
  RegistryKey key(root, apply_view(root, path, view));
  RegistryTransaction transaction(Mode::Write);
  // create makes every missing parent too, and commit rewrites the file even when the key already
  // existed.
  transaction.root(root).create(key.path_);
  transaction.commit();
  return key;
}

std::optional<RegistryKey> RegistryKey::open_subkey(std::u16string_view path) const {
  RegistryKey key(root_, join(path_, path));
  if (!key.exists()) return std::nullopt;
  return key;
}

RegistryKey RegistryKey::create_subkey(std::u16string_view path) const {
  // Native view, because this key's path already carries any WOW6432Node mapping from its own
  // opening.
  return create(root_, join(path_, path), RegistryView::Native);
}

bool RegistryKey::exists() const {
  RegistryTransaction transaction(Mode::Read);
  // root() adds the root node only to this in-memory copy, and a read transaction never commits,
  // so the file is untouched.
  return transaction.root(root_).find(path_) != nullptr;
}

void RegistryKey::set_string(std::u16string_view name, std::u16string_view value) const {
  RegistryTransaction transaction(Mode::Write);
  // Keyed by the lower-cased name, this replaces any value of either type with that name, while
  // the spelling given here is kept for listing and saving.
  transaction.root(root_).create(path_).values[ascii_lower(name)] =
      RegistryValue{std::u16string(name), std::u16string(value)};
  transaction.commit();
}

void RegistryKey::set_dword(std::u16string_view name, std::uint32_t value) const {
  RegistryTransaction transaction(Mode::Write);
  transaction.root(root_).create(path_).values[ascii_lower(name)] = RegistryValue{std::u16string(name), value};
  transaction.commit();
}

std::optional<std::u16string> RegistryKey::get_string(std::u16string_view name) const {
  RegistryTransaction transaction(Mode::Read);
  const auto* node = transaction.root(root_).find(path_);
  if (!node) return std::nullopt;
  auto it = node->values.find(ascii_lower(name));
  if (it == node->values.end()) return std::nullopt;
  // A value stored as a DWORD yields nullopt here, as a missing one does; get_dword treats text
  // values the same way.
  if (const auto* text = std::get_if<std::u16string>(&it->second.data)) return *text;
  return std::nullopt;
}

std::optional<std::uint32_t> RegistryKey::get_dword(std::u16string_view name) const {
  RegistryTransaction transaction(Mode::Read);
  const auto* node = transaction.root(root_).find(path_);
  if (!node) return std::nullopt;
  auto it = node->values.find(ascii_lower(name));
  if (it == node->values.end()) return std::nullopt;
  if (const auto* number = std::get_if<std::uint32_t>(&it->second.data)) return *number;
  return std::nullopt;
}

std::vector<std::u16string> RegistryKey::subkey_names() const {
  RegistryTransaction transaction(Mode::Read);
  std::vector<std::u16string> names;
  if (const auto* node = transaction.root(root_).find(path_))
    for (const auto& [key, child] : node->subkeys) names.push_back(child.name);
  return names;
}

std::vector<RegistryValue> RegistryKey::values() const {
  RegistryTransaction transaction(Mode::Read);
  std::vector<RegistryValue> values;
  if (const auto* node = transaction.root(root_).find(path_))
    for (const auto& [key, value] : node->values) values.push_back(value);
  return values;
}

bool RegistryKey::delete_tree(std::u16string_view subkey) const {
  RegistryTransaction transaction(Mode::Write);
  // An empty subkey erases this key itself, but an empty resulting path erases nothing, and the
  // file is only rewritten when something was removed.
  const bool erased = transaction.root(root_).erase(join(path_, subkey));
  if (erased) transaction.commit();
  return erased;
}

std::u16string RegistryKey::full_path() const { return join(root_name(root_), path_); }

}  // namespace win32
