// The library's registry entries. The registrar script below is the class's whole
// registration; %MODULE% stands for the library's full path.
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

#include "com/module.h"
#include "talkgate/identifiers.h"
#include "win32/registry.h"

namespace talkgate {

using namespace win32;

namespace {

struct RegistrarEntry {
  std::u16string_view key;
  std::u16string_view value_name;  // empty: the default value
  std::u16string_view value;
};

constexpr std::u16string_view kClassKey = u"CLSID\\{1EBCCD0A-DA53-4050-9E51-F488419A123E}";

// HKEY_CLASSES_ROOT, in the order the registrar applies it.
constexpr RegistrarEntry kRegistrarScript[] = {
    {u"Talkgate.TalkgateTrans.1", u"", u"TalkgateTrans Class"},
    {u"Talkgate.TalkgateTrans.1\\CLSID", u"", u"{1EBCCD0A-DA53-4050-9E51-F488419A123E}"},
    {u"Talkgate.TalkgateTrans", u"", u"TalkgateTrans Class"},
    {u"Talkgate.TalkgateTrans\\CLSID", u"", u"{1EBCCD0A-DA53-4050-9E51-F488419A123E}"},
    {u"Talkgate.TalkgateTrans\\CurVer", u"", u"Talkgate.TalkgateTrans.1"},
    {kClassKey, u"", u"TalkgateTrans Class"},
    {u"ProgID", u"", u"Talkgate.TalkgateTrans.1"},
    {u"VersionIndependentProgID", u"", u"Talkgate.TalkgateTrans"},
    {u"InprocServer32", u"", u"%MODULE%"},
    {u"InprocServer32", u"ThreadingModel", u"Both"},
    {u"TypeLib", u"", u"{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}"},
};
constexpr std::size_t kFirstClassSubkey = 6;  // entries from here on are below the class key

constexpr std::u16string_view kTypeLibKey = u"TypeLib\\{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}";
constexpr std::u16string_view kTypeLibVersion = u"1.0";

std::u16string expand(std::u16string_view value, const std::u16string& module) {
  return value == u"%MODULE%" ? module : std::u16string(value);
}

// The type library travels inside the library, as resource 1; its registration
// names the library, its locale 0x409 and its help folder.
void RegisterTypeLibrary(const std::filesystem::path& module) {
  const auto version = RegistryKey::create(RegistryRoot::ClassesRoot, std::u16string(kTypeLibKey) + u"\\" +
                                                                           std::u16string(kTypeLibVersion));
  version.set_string(u"", u"Talkgate 1.0 Type Library");
  version.create_subkey(u"FLAGS").set_string(u"", u"0");
  version.create_subkey(u"HELPDIR").set_string(u"", module.parent_path().u16string());
  version.create_subkey(u"409\\win32").set_string(u"", module.u16string());
}

}  // namespace

HRESULT ComModule::Register(const std::filesystem::path& module) {
  try {
    const std::u16string module_text = module.u16string();
    // The class key is replaced whole.
    RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID").delete_tree(kClassKey.substr(6));
    for (std::size_t i = 0; i < std::size(kRegistrarScript); ++i) {
      const auto& entry = kRegistrarScript[i];
      std::u16string key(entry.key);
      if (i >= kFirstClassSubkey) key = std::u16string(kClassKey) + u"\\" + key;
      RegistryKey::create(RegistryRoot::ClassesRoot, key).set_string(entry.value_name, expand(entry.value, module_text));
    }
    RegisterTypeLibrary(module);
    return S_OK;
  } catch (const std::exception&) {
    return REGDB_E_WRITEREGDB;
  }
}

HRESULT ComModule::Unregister() {
  try {
    const RegistryKey classes_root = RegistryKey::create(RegistryRoot::ClassesRoot, u"");
    // The "CLSID" key itself stays; only the class's own key goes, whole.
    classes_root.delete_tree(kClassKey);
    classes_root.delete_tree(u"Talkgate.TalkgateTrans.1");
    classes_root.delete_tree(u"Talkgate.TalkgateTrans");
    classes_root.delete_tree(std::u16string(kTypeLibKey) + u"\\" + std::u16string(kTypeLibVersion));
    if (auto library = RegistryKey::open(RegistryRoot::ClassesRoot, kTypeLibKey);
        library && library->subkey_names().empty() && library->values().empty())
      classes_root.delete_tree(kTypeLibKey);
    return S_OK;
  } catch (const std::exception&) {
    return REGDB_E_WRITEREGDB;
  }
}

}  // namespace talkgate
