/*
 * Exercises COM object creation against a per-test drive folder, so registrations made by the
 * external registration tool stay within one test. It covers creation from a registered server,
 * refusal after unregistering or without registering, a null output pointer, and the in-process
 * class table, which is asked before the registry.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "testing/scoped_drive_c.h"
#include "win32/com.h"
#include "win32/com_ptr.h"

using namespace win32;

// The test server's interface. It must not live in an anonymous namespace: the compiler
// would then know every implementation in this file (none) and devirtualise calls to it.
struct ICounter : IUnknown {
  virtual int Next() = 0;

 protected:
  ~ICounter() = default;
};

namespace {

constexpr CLSID kTestClsid = guid("{5D1B6C2E-7A0F-4E55-9C3B-2E8F11A0C001}");
constexpr IID kIidCounter = guid("{5D1B6C2E-7A0F-4E55-9C3B-2E8F11A0C002}");


// The tool and server paths come from the VRT_REGSVR_PATH and TEST_SERVER_PATH macros; std::system
// returns 0 when the command succeeds, and its output is discarded.
int regsvr(const std::string& flags) {
  return std::system((std::string(VRT_REGSVR_PATH) + " " + flags + " " + TEST_SERVER_PATH + " >/dev/null").c_str());
}

}  // namespace

TEST(com, create_instance_loads_the_registered_server) {
  test::ScopedDriveC drive;
  ASSERT_EQ(regsvr(""), 0);
  ComPtr<ICounter> counter;
  ASSERT_EQ(CoCreateInstance(kTestClsid, nullptr, CLSCTX_ALL, kIidCounter, counter.put_void()), S_OK);
  EXPECT_EQ(counter->Next(), 1);
  EXPECT_EQ(counter->Next(), 2);
  ComPtr<IUnknown> same;
  EXPECT_EQ(counter->QueryInterface(IID_IUnknown, same.put_void()), S_OK);
  ComPtr<IUnknown> none;
  EXPECT_EQ(counter->QueryInterface(guid("{00000000-0000-0000-0000-000000000001}"), none.put_void()), E_NOINTERFACE);
  // Both references are released first, so no object from the server is alive when
  // CoFreeUnusedLibraries runs.
  counter.reset();
  same.reset();
  CoFreeUnusedLibraries();
}

TEST(com, unregistered_or_unknown_classes_are_not_created) {
  test::ScopedDriveC drive;
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(kTestClsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void()), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(regsvr(""), 0);
  // Registering and then unregistering must leave the class unknown again.
  ASSERT_EQ(regsvr("-u"), 0);
  EXPECT_EQ(CoCreateInstance(kTestClsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void()), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(kTestClsid, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

namespace {

class LocalFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // refs starts at 1 for the stack owner, and Release never deletes because the factory lives on
  // the stack.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // Always fails but counts the call, so the test can see that the class table was consulted.
  HRESULT CreateInstance(IUnknown*, REFIID, void**) override {
    ++created;
    return E_OUTOFMEMORY;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  ULONG refs = 1;
  int created = 0;
};

}  // namespace

TEST(com, class_table_answers_before_the_registry_and_revoke_releases) {
  test::ScopedDriveC drive;
  LocalFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kTestClsid, &factory, CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(factory.refs, 2u);
  void* object = nullptr;
  // Nothing is registered in this drive, so E_OUTOFMEMORY rather than REGDB_E_CLASSNOTREG shows
  // the class table answered.
  EXPECT_EQ(CoCreateInstance(kTestClsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), E_OUTOFMEMORY);
  EXPECT_EQ(factory.created, 1);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.refs, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
}
