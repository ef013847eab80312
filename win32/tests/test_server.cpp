// A minimal in-process COM server for the runtime's tests: one class whose objects
// answer IUnknown and a counter interface, and the four usual exports.
#include <atomic>

#include "win32/com.h"
#include "win32/module.h"
#include "win32/registry.h"

using namespace win32;

// The same interface as the tests declare; external linkage keeps it one type.
struct ICounter : IUnknown {
  virtual int Next() = 0;

 protected:
  ~ICounter() = default;
};

namespace {

constexpr CLSID kClsid = guid("{5D1B6C2E-7A0F-4E55-9C3B-2E8F11A0C001}");
constexpr IID kIidCounter = guid("{5D1B6C2E-7A0F-4E55-9C3B-2E8F11A0C002}");

// Counts live Counter objects; DllCanUnloadNow reports S_OK only when it is zero.
std::atomic<int> g_live_objects{0};

class Counter final : public ICounter {
 public:
  Counter() { ++g_live_objects; }
  ~Counter() { --g_live_objects; }
  // Both accepted IIDs get the same ICounter pointer, since ICounter derives from IUnknown, and
  // each success adds a reference for the caller.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != kIidCounter) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<ICounter*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  int Next() override { return ++value_; }

 private:
  // Starts at 0; the first reference is taken in CreateInstance.
  std::atomic<ULONG> refs_{0};
  int value_ = 0;
};

class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    // No AddRef is needed: the factory is a static object whose AddRef and Release return fixed
    // counts, so references never decide its lifetime.
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* counter = new Counter;
    // The temporary reference keeps the object alive across QueryInterface: on success the count
    // goes 1, 2, 1 and the caller holds the last one; on failure it goes 1, 0 and Release deletes
    // the object.
    counter->AddRef();
    const HRESULT hr = counter->QueryInterface(iid, object);
    counter->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

std::u16string class_key() { return u"CLSID\\" + format_guid_u16(kClsid); }

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return g_live_objects == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer() {
  // Looks up the file of the library that contains this function, so the registration records this
  // module's own path.
  const auto module = module_path_of(reinterpret_cast<const void*>(&DllRegisterServer));
  RegistryKey::create(RegistryRoot::ClassesRoot, class_key() + u"\\InprocServer32").set_string(u"", module.u16string());
  return S_OK;
}

extern "C" HRESULT DllUnregisterServer() {
  // Removes the whole CLSID\{guid} subtree, InprocServer32 included; create makes sure a CLSID key
  // exists to call delete_tree on.
  RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID").delete_tree(format_guid_u16(kClsid));
  return S_OK;
}
