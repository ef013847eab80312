/*
 * Implements the COM runtime over one lazily created ComRuntime that guards two maps with one
 * mutex: registered factories keyed by cookie, and loaded server libraries keyed by their registry
 * path. CoCreateInstance goes through CoGetClassObject, which tries a registered factory first and
 * only then, for in-process contexts, reads InprocServer32, loads that library once and calls its
 * DllGetClassObject. Libraries stay open until CoFreeUnusedLibraries finds DllCanUnloadNow
 * answering S_OK. Factory methods and DllGetClassObject are called after the mutex is released.
 */
#include "win32/com.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "win32/module.h"
#include "win32/registry.h"
#include "win32/text.h"

namespace win32 {

namespace {

struct ClassEntry {
  CLSID clsid;
  IUnknown* factory;  // one reference held by the table
};

struct LoadedServer {
  std::unique_ptr<SharedLibrary> library;
  DllGetClassObjectFn get_class_object;
  DllCanUnloadNowFn can_unload_now;
};

// Process-wide COM state. Factories are called outside the lock, so that a factory
// may itself create objects.
class ComRuntime {
 public:
  static ComRuntime& instance() {
    static ComRuntime runtime;
    return runtime;
  }

  DWORD register_class(REFCLSID clsid, IUnknown* factory) {
    // AddRef comes before the lock; the table keeps this reference until revoke_class removes the
    // entry.
    factory->AddRef();
    std::lock_guard lock(mutex_);
    // Cookies start at 1 and rise, so the map iterates in registration order.
    const DWORD cookie = next_cookie_++;
    classes_.emplace(cookie, ClassEntry{clsid, factory});
    return cookie;
  }

  bool revoke_class(DWORD cookie) {
    IUnknown* factory = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = classes_.find(cookie);
      if (it == classes_.end()) return false;
      factory = it->second.factory;
      classes_.erase(it);
    }
    // Released outside the lock because the final Release may run arbitrary factory code.
    factory->Release();
    return true;
  }

  // A reference to the registered factory for `clsid`, or null.
  IUnknown* registered_factory(REFCLSID clsid) {
    std::lock_guard lock(mutex_);
    // When several entries share a CLSID, the one with the lowest cookie wins.
    for (auto& [cookie, entry] : classes_) {
      if (entry.clsid == clsid) {
        // The caller receives a reference of its own and must Release it.
        entry.factory->AddRef();
        return entry.factory;
      }
    }
    return nullptr;
  }

  HRESULT server_class_object(REFCLSID clsid, REFIID iid, void** object) {
    // The registry is read without the mutex; a store failure throws and is caught in
    // CoGetClassObject.
    const auto key = RegistryKey::open(RegistryRoot::ClassesRoot, u"CLSID\\" + format_guid_u16(clsid) + u"\\InprocServer32");
    if (!key) return REGDB_E_CLASSNOTREG;
    const auto path = key->get_string(u"");
    if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
    DllGetClassObjectFn get_class_object = nullptr;
    {
      std::lock_guard lock(mutex_);
      // Keyed by the exact path text, so a library is loaded once however many CLSIDs name that
      // same path.
      auto it = servers_.find(*path);
      if (it == servers_.end()) {
        LoadedServer server;
        try {
          server.library = std::make_unique<SharedLibrary>(utf16_to_utf8(*path));
        } catch (const std::exception&) {
          // Any load failure, a missing file included, becomes CO_E_DLLNOTFOUND.
          return CO_E_DLLNOTFOUND;
        }
        server.get_class_object = server.library->function<DllGetClassObjectFn>("DllGetClassObject");
        server.can_unload_now = server.library->function<DllCanUnloadNowFn>("DllCanUnloadNow");
        // Returning here destroys the local server and closes its library; nothing is cached, so
        // the next request loads it again.
        if (!server.get_class_object) return CO_E_ERRORINDLL;
        it = servers_.emplace(*path, std::move(server)).first;
      }
      get_class_object = it->second.get_class_object;
    }
    // Called unlocked so the server may reenter this runtime.
    return get_class_object(clsid, iid, object);
  }

  void free_unused_libraries() {
    // Declared outside the locked block so that the libraries close only when this vector goes out
    // of scope, after the mutex is released.
    std::vector<std::unique_ptr<SharedLibrary>> unloading;
    {
      std::lock_guard lock(mutex_);
      for (auto it = servers_.begin(); it != servers_.end();) {
        // A server that does not export DllCanUnloadNow stays loaded for good.
        if (it->second.can_unload_now && it->second.can_unload_now() == S_OK) {
          unloading.push_back(std::move(it->second.library));
          it = servers_.erase(it);
        } else {
          ++it;
        }
      }
    }
  }

 private:
  std::mutex mutex_;
  DWORD next_cookie_ = 1;
  std::map<DWORD, ClassEntry> classes_;
  std::map<std::u16string, LoadedServer> servers_;
};

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
  // The context and flags arguments are ignored.
  if (!factory || !cookie) return E_INVALIDARG;
  *cookie = ComRuntime::instance().register_class(clsid, factory);
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  return ComRuntime::instance().revoke_class(cookie) ? S_OK : E_INVALIDARG;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // A registered factory answers whatever the context.
  if (IUnknown* factory = ComRuntime::instance().registered_factory(clsid)) {
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
  }
  // Local or remote contexts alone never reach the registry: CLSCTX_LOCAL_SERVER (0x4) gives
  // REGDB_E_CLASSNOTREG.
  if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  try {
    return ComRuntime::instance().server_class_object(clsid, iid, object);
  } catch (const std::exception&) {
    return REGDB_E_CLASSNOTREG;  // the registry could not be read
  }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  // outer is passed on unchanged; whether aggregation is refused is the factory's decision.
  hr = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return hr;
}

void CoFreeUnusedLibraries() { ComRuntime::instance().free_unused_libraries(); }

}  // namespace win32
