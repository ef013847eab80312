/*
 * Checks the host communication classes under a drive C with an empty registry. The parameterised
 * suite runs once for the LAN class and once for the serial class, creating objects through
 * CoCreateInstance or the class factory and checking interfaces, identity, refusal and the
 * live-object count. A separate test ends the registration while an object is still held.
 */
#include <gtest/gtest.h>

#include "host_comm/communication_classes.h"
#include "host_comm/communication_interfaces.h"
#include "talkgate/identifiers.h"
#include "testing/scoped_drive_c.h"
#include "win32/com.h"
#include "win32/com_ptr.h"

using namespace win32;
using namespace host_comm;

namespace {

// Identity of a COM object: the pointer its IUnknown answers with.
IUnknown* Identity(IUnknown* object) {
  // The returned pointer is only compared; the caller's own reference keeps the object alive after
  // this one is released.
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
  return unknown.get();
}

class host_console_comm_classes : public ::testing::TestWithParam<CLSID> {
 protected:
  // Declared before classes_, so the drive exists before registration and outlives it.
  test::ScopedDriveC drive_;  // an empty registry: only the class table can answer
  CommunicationClasses classes_;
};

}  // namespace

TEST_P(host_console_comm_classes, object_answers_its_three_interfaces_with_one_identity) {
  ComPtr<ICommunication> first;
  ASSERT_EQ(CoCreateInstance(GetParam(), nullptr, CLSCTX_ALL, IID_ICommunication, first.put_void()), S_OK);
  ComPtr<ICommunication2> second;
  ASSERT_EQ(first->QueryInterface(IID_ICommunication2, second.put_void()), S_OK);
  ASSERT_TRUE(second);
  EXPECT_EQ(Identity(first.get()), Identity(second.get()));

  ComPtr<ICommunication> back;
  ASSERT_EQ(second->QueryInterface(IID_ICommunication, back.put_void()), S_OK);
  // Both pointers are the object's ICommunication base, so asking back from the second interface
  // returns the first pointer exactly.
  EXPECT_EQ(back.get(), first.get());
}

TEST_P(host_console_comm_classes, object_refuses_other_interfaces) {
  ComPtr<ICommunication> object;
  ASSERT_EQ(CoCreateInstance(GetParam(), nullptr, CLSCTX_ALL, IID_ICommunication, object.put_void()), S_OK);
  for (const IID& iid : {IID_IClassFactory, talkgate::IID_ITranslate, talkgate::IID_IDistributeEvent}) {
    // Preset to a non-null value so that the check below sees the refusal clear it.
    void* out = &object;  // must be cleared on refusal
    EXPECT_EQ(object->QueryInterface(iid, &out), E_NOINTERFACE) << format_guid(iid);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(object->QueryInterface(IID_ICommunication2, nullptr), E_POINTER);
}

TEST_P(host_console_comm_classes, objects_are_counted_until_their_last_release) {
  ComPtr<ICommunication> object;
  ASSERT_EQ(CoCreateInstance(GetParam(), nullptr, CLSCTX_ALL, IID_ICommunication, object.put_void()), S_OK);
  ComPtr<ICommunication2> second = object.query<ICommunication2>(IID_ICommunication2);
  // Two references to one object count as one live object; only the last release lowers the count.
  EXPECT_EQ(classes_.live_objects(), 1u);
  object.reset();
  EXPECT_EQ(classes_.live_objects(), 1u);
  second.reset();
  EXPECT_EQ(classes_.live_objects(), 0u);
}

TEST_P(host_console_comm_classes, factory_refuses_aggregation) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(GetParam(), CLSCTX_ALL, IID_IClassFactory, factory.put_void()), S_OK);
  ComPtr<IUnknown> outer;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, outer.put_void()), S_OK);
  ComPtr<IUnknown> inner;
  // The refused call must leave inner null. The next call, with no outer, still creates an object,
  // which the factory deletes once the interface is refused.
  EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, inner.put_void()), CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(inner);
  EXPECT_EQ(factory->CreateInstance(nullptr, talkgate::IID_ITranslate, inner.put_void()), E_NOINTERFACE);
  outer.reset();
  // Zero shows that the refused creation left no object behind.
  EXPECT_EQ(classes_.live_objects(), 0u);
}

INSTANTIATE_TEST_SUITE_P(host_console, host_console_comm_classes,
                         ::testing::Values(CLSID_LanCommunication, CLSID_SerialCommunication),
                         [](const auto& param_info) { return param_info.index == 0 ? "lan" : "serial"; });

TEST(host_console_comm_registration, are_gone_when_the_registration_ends_but_live_objects_stay_valid) {
  test::ScopedDriveC drive;
  ComPtr<ICommunication> object;
  {
    CommunicationClasses classes;
    ASSERT_EQ(CoCreateInstance(CLSID_LanCommunication, nullptr, CLSCTX_ALL, IID_ICommunication, object.put_void()),
              S_OK);
  }
  ComPtr<IUnknown> none;
  // After revocation the class table no longer knows the class, yet the object created earlier
  // still answers.
  EXPECT_EQ(CoCreateInstance(CLSID_LanCommunication, nullptr, CLSCTX_ALL, IID_ICommunication, none.put_void()),
            REGDB_E_CLASSNOTREG);
  ComPtr<ICommunication2> second;
  EXPECT_EQ(object->QueryInterface(IID_ICommunication2, second.put_void()), S_OK);
}
