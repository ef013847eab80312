// vrt-reg: lists registry keys and values.
#include <cstdio>
#include <iostream>
#include <string>

#include "win32/registry.h"
#include "win32/text.h"

namespace {

constexpr const char* kUsage =
    "usage: vrt-reg query KEY [-s]\n"
    "  Prints the values of KEY and the names of its subkeys; with -s, the whole\n"
    "  tree below it. KEY starts with HKEY_CLASSES_ROOT (HKCR) or\n"
    "  HKEY_LOCAL_MACHINE (HKLM), for example HKCR\\CLSID.\n";

// Prints the key's full path, one indented line per value and a blank line, then either each
// subkey's full path or, when recursive, each subkey's whole listing, depth first.
void print_key(const win32::RegistryKey& key, bool recursive) {
  std::cout << win32::utf16_to_utf8(key.full_path()) << "\n";
  for (const auto& value : key.values()) {
    const std::string name = value.name.empty() ? "(Default)" : win32::utf16_to_utf8(value.name);
    if (const auto* text = std::get_if<std::u16string>(&value.data)) {
      std::cout << "    " << name << "    REG_SZ    " << win32::utf16_to_utf8(*text) << "\n";
    } else {
      // 16 bytes fit the longest output, 0xffffffff, plus the terminator; 42 prints as 0x2a.
      char number[16];
      // Any value that is not a string is taken to be a DWORD.
      std::snprintf(number, sizeof number, "0x%x", std::get<std::uint32_t>(value.data));
      std::cout << "    " << name << "    REG_DWORD    " << number << "\n";
    }
  }
  std::cout << "\n";
  for (const auto& name : key.subkey_names()) {
    if (recursive) {
      // A subkey that cannot be opened is skipped without a message.
      if (auto child = key.open_subkey(name)) print_key(*child, true);
    } else {
      std::cout << win32::utf16_to_utf8(key.full_path() + u"\\" + name) << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
    std::cout << kUsage;
    return 0;
  }
  // Only query KEY, or query KEY followed by -s or /s, is accepted; anything else gets the usage
  // text and exit status 2.
  const bool recursive = argc == 4 && (std::string(argv[3]) == "-s" || std::string(argv[3]) == "/s");
  if (argc < 3 || std::string(argv[1]) != "query" || (argc == 4 && !recursive) || argc > 4) {
    std::cerr << kUsage;
    return 2;
  }
  std::u16string path = win32::utf8_to_utf16(argv[2]);
  // Splits at the first backslash: HKCR\CLSID\{X} gives root hkcr and rest CLSID\{X}, while a bare
  // HKLM has no backslash, so the whole argument is the root and rest is empty.
  const std::size_t slash = path.find(u'\\');
  const std::u16string root_text = win32::ascii_lower(path.substr(0, slash));
  const std::u16string rest = slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
  win32::RegistryRoot root;
  if (root_text == u"hkcr" || root_text == u"hkey_classes_root") {
    root = win32::RegistryRoot::ClassesRoot;
  } else if (root_text == u"hklm" || root_text == u"hkey_local_machine") {
    root = win32::RegistryRoot::LocalMachine;
  } else {
    std::cerr << "vrt-reg: unknown root in '" << argv[2] << "'\n" << kUsage;
    return 2;
  }
  // A missing key and an exception from the store both exit with status 1, which keeps 2 for usage
  // errors.
  try {
    const auto key = win32::RegistryKey::open(root, rest);
    if (!key) {
      std::cerr << "vrt-reg: the key " << argv[2] << " does not exist\n";
      return 1;
    }
    print_key(*key, recursive);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "vrt-reg: " << error.what() << "\n";
    return 1;
  }
}
