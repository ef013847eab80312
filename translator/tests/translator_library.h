// TranslatorLibrary: libtalkgate.so (or a test build of it) loaded the way the host's
// COM runtime loads it, through dlopen and its exports, in a fresh drive-C folder.
#pragma once

#include <gtest/gtest.h>

#include "talkgate/host_interfaces.h"
#include "talkgate/identifiers.h"
#include "testing/scoped_drive_c.h"
#include "win32/com.h"
#include "win32/com_ptr.h"
#include "win32/connection_point.h"
#include "win32/module.h"

namespace talkgate::test {

// Resolves the four exports once, at construction; every translator object then comes from the
// exported class factory, never from a constructor call.
class TranslatorLibrary {
 public:
  explicit TranslatorLibrary(const char* path = TALKGATE_LIBRARY_PATH)
      : library_(path),
        get_class_object_(library_.function<win32::DllGetClassObjectFn>("DllGetClassObject")),
        can_unload_now_(library_.function<win32::DllCanUnloadNowFn>("DllCanUnloadNow")),
        register_server_(library_.function<win32::DllRegisterServerFn>("DllRegisterServer")),
        unregister_server_(library_.function<win32::DllRegisterServerFn>("DllUnregisterServer")) {}

  // Each call fetches a new factory through DllGetClassObject; a result other than S_OK adds only
  // a non-fatal test failure, and the pointer is returned anyway.
  win32::ComPtr<win32::IClassFactory> factory() const {
    win32::ComPtr<win32::IClassFactory> factory;
    EXPECT_EQ(get_class_object_(CLSID_TalkgateTrans, win32::IID_IClassFactory, factory.put_void()), win32::S_OK);
    return factory;
  }
  // A new translator object, asked for `iid`.
  template <class Interface>
  win32::ComPtr<Interface> create(win32::REFIID iid) const {
    win32::ComPtr<Interface> object;
    // Goes through factory() on every call, so each object comes from a freshly fetched factory; a
    // failed CreateInstance is only an EXPECT, so callers check the result, as the tests do with
    // ASSERT_TRUE.
    EXPECT_EQ(factory()->CreateInstance(nullptr, iid, object.put_void()), win32::S_OK);
    return object;
  }

  win32::DllGetClassObjectFn get_class_object() const { return get_class_object_; }
  // These four simply forward to the resolved exports, with no arguments and the export's HRESULT
  // returned unchanged.
  win32::HRESULT can_unload_now() const { return can_unload_now_(); }
  win32::HRESULT register_server() const { return register_server_(); }
  win32::HRESULT unregister_server() const { return unregister_server_(); }
  const std::filesystem::path& path() const { return library_.path(); }

 private:
  // Declared before library_, so the drive-C folder is constructed before the library loads and
  // destroyed only after it is released, since members are destroyed in reverse order.
  win32::test::ScopedDriveC drive_;
  win32::SharedLibrary library_;
  win32::DllGetClassObjectFn get_class_object_;
  win32::DllCanUnloadNowFn can_unload_now_;
  win32::DllRegisterServerFn register_server_;
  // DllUnregisterServer has the same signature as DllRegisterServer, so one function type serves
  // both.
  win32::DllRegisterServerFn unregister_server_;
};

}  // namespace talkgate::test
