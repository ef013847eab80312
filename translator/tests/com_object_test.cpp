// The translator as a COM object: its identity, its class factory, its connection
// point and the library's exports.
#include "testing/recording_sink.h"
#include "translator_library.h"
#include "win32/registry.h"

using namespace talkgate;
using namespace win32;

namespace {

// An IID that nothing in the translator answers; the tests use it to reach each refusal path:
// E_NOINTERFACE from QueryInterface, CONNECT_E_NOCONNECTION from the container,
// CLASS_E_CLASSNOTAVAILABLE from the class-object entry.
constexpr IID kUnknownIid = guid("{00000000-1111-2222-3333-444444444444}");

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; a failed lookup returns an empty pointer, and the caller then fails on its first use of
// it.
ComPtr<IConnectionPoint> connection_point(const ComPtr<ITranslate>& translate) {
  auto container = translate.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(IID_IDistributeEvent, point.put()), S_OK);
  return point;
}

}  // namespace

// COM identity: every interface of one object must give back the same IUnknown pointer, so each
// interface's IUnknown is compared with the one fetched first.
TEST(com_object, answers_its_five_interfaces_with_one_identity) {
  talkgate::test::TranslatorLibrary library;
  auto translate = library.create<ITranslate>(IID_ITranslate);
  ComPtr<IUnknown> identity;
  ASSERT_EQ(translate->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
  for (const IID& iid : {IID_ITranslate, IID_IComConfig, IID_IComConfig2, IID_IIntercom, IID_IConnectionPointContainer}) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(translate->QueryInterface(iid, object.put_void()), S_OK) << format_guid(iid);
    ComPtr<IUnknown> back;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, back.put_void()), S_OK);
    EXPECT_EQ(back.get(), identity.get()) << format_guid(iid);
  }
  // IDistributeEvent is the sink's interface and IConnectionPoint belongs to the separate
  // connection-point object, so the translator itself must refuse both, like an unknown IID.
  for (const IID& iid : {kUnknownIid, IID_IDistributeEvent, IID_IConnectionPoint}) {
    // Starts as a non-null value, so the check below proves that a refused QueryInterface clears
    // the out pointer rather than leaving it as it was.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(translate->QueryInterface(iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
}

TEST(com_object, com_config2_keeps_the_port_and_refuses_the_rest) {
  talkgate::test::TranslatorLibrary library;
  auto config = library.create<IComConfig2>(IID_IComConfig2);
  std::int32_t port = -1;
  EXPECT_EQ(config->Vrt_GetPlatformPort(&port), S_OK);
  // The port reads 0 until it is set.
  EXPECT_EQ(port, 0);
  EXPECT_EQ(config->Vrt_SetPlatformPort(8443), S_OK);
  EXPECT_EQ(config->Vrt_GetPlatformPort(&port), S_OK);
  EXPECT_EQ(port, 8443);
  using Option = HRESULT (IComConfig2::*)(std::int32_t);
  for (Option option : {&IComConfig2::Vrt_Config2Option1, &IComConfig2::Vrt_Config2Option2,
                        &IComConfig2::Vrt_Config2Option3, &IComConfig2::Vrt_Config2Option4,
                        &IComConfig2::Vrt_Config2Option5, &IComConfig2::Vrt_Config2Option6,
                        &IComConfig2::Vrt_Config2Option9, &IComConfig2::Vrt_Config2Option10,
                        &IComConfig2::Vrt_Config2Option11, &IComConfig2::Vrt_Config2Option12,
                        &IComConfig2::Vrt_Config2Option13, &IComConfig2::Vrt_Config2Option14,
                        &IComConfig2::Vrt_Config2Option15, &IComConfig2::Vrt_Config2Option16})
    EXPECT_EQ((config.get()->*option)(1), E_NOTIMPL);
  // Reading the port again proves that none of the refused calls stored its argument 1 in place of
  // 8443.
  EXPECT_EQ(config->Vrt_GetPlatformPort(&port), S_OK);
  EXPECT_EQ(port, 8443) << "the refused operations change nothing";
}

TEST(com_object, connection_point_takes_one_sink) {
  talkgate::test::TranslatorLibrary library;
  auto translate = library.create<ITranslate>(IID_ITranslate);
  auto point = connection_point(translate);
  talkgate::test::RecordingSink first, second;
  // Set to 99 so that a refused Advise visibly writes 0 into it, as the check after the second
  // Advise expects.
  DWORD cookie = 99;
  // Either null pointer is refused with E_POINTER before the slot is taken, so the next Advise
  // still succeeds and gets cookie 1.
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(point->Advise(&first, nullptr), E_POINTER);
  EXPECT_EQ(point->Advise(&first, &cookie), S_OK);
  EXPECT_EQ(cookie, 1u);
  EXPECT_EQ(point->Advise(&second, &cookie), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(cookie, 0u);

  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
  CONNECTDATA data[2]{};
  ULONG fetched = 0;
  // Asking for 2 when only 1 connection exists gives S_FALSE with fetched 1.
  EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  // The enumerator reports the sink as the IUnknown of its IHostEventSink face, which is the
  // pointer RecordingSink::QueryInterface hands out; the two casts reproduce that conversion.
  EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(static_cast<IHostEventSink*>(&first)));
  EXPECT_EQ(data[0].dwCookie, 1u);
  // The enumerator added a reference for the caller, so releasing it keeps first.refs balanced.
  data[0].pUnk->Release();

  // Initialising the panel sends one event, and it must reach only the sink that holds the slot.
  translate->Vrt_SetPanelID(3);
  translate->Vrt_InitializePanel();
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_TRUE(second.events.empty());
}

TEST(com_object, unadvise_with_a_wrong_cookie_keeps_the_slot_but_silences_the_sink) {
  talkgate::test::TranslatorLibrary library;
  auto translate = library.create<ITranslate>(IID_ITranslate);
  auto point = connection_point(translate);
  talkgate::test::RecordingSink sink, other;
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  // Cookie 2 was never issued, yet Unadvise still answers S_OK and releases the sink, while the
  // slot stays held until cookie 1 is given back.
  EXPECT_EQ(point->Unadvise(2), S_OK);
  translate->Vrt_InitializePanel();
  EXPECT_TRUE(sink.events.empty()) << "no events after the sink was released";
  EXPECT_EQ(point->Advise(&other, &cookie), CONNECT_E_ADVISELIMIT) << "the slot stays taken";
  EXPECT_EQ(point->Unadvise(1), S_OK);
  EXPECT_EQ(point->Advise(&other, &cookie), S_OK);
  // RecordingSink starts at 1, so a count of 1 again means each AddRef taken through Advise was
  // matched by a Release.
  EXPECT_EQ(sink.refs, 1u) << "every reference on the sink was given back";
}

TEST(com_object, sink_without_the_host_interface_is_accepted_but_gets_no_events) {
  talkgate::test::TranslatorLibrary library;
  auto translate = library.create<ITranslate>(IID_ITranslate);
  auto point = connection_point(translate);
  // This sink answers only IUnknown and IDistributeEvent; Advise still accepts it with cookie 1,
  // but events go out only through IHostEventSink, so none arrive.
  talkgate::test::RecordingSink old_host(/*offer_host_sink=*/false);
  DWORD cookie = 0;
  EXPECT_EQ(point->Advise(&old_host, &cookie), S_OK);
  EXPECT_EQ(cookie, 1u);
  translate->Vrt_InitializePanel();
  EXPECT_TRUE(old_host.events.empty());
}

TEST(com_object, container_finds_only_the_distribute_event_point) {
  talkgate::test::TranslatorLibrary library;
  auto container = library.create<IConnectionPointContainer>(IID_IConnectionPointContainer);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(kUnknownIid, point.put()), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(container->FindConnectionPoint(IID_IDistributeEvent, point.put()), S_OK);
  IID iid{};
  // A null out pointer is refused before anything is written.
  EXPECT_EQ(point->GetConnectionInterface(nullptr), E_POINTER);
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_IDistributeEvent);
  ComPtr<IConnectionPointContainer> back;
  EXPECT_EQ(point->GetConnectionPointContainer(back.put()), S_OK);
  // The point must return the very container it came from, so the pointers are compared.
  EXPECT_EQ(back.get(), container.get());

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
  IConnectionPoint* found[2]{};
  ULONG fetched = 0;
  // S_FALSE with fetched 1 shows the container has exactly one point, the same object
  // FindConnectionPoint returned; the enumerator's added reference is given back below.
  EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(found[0], point.get());
  found[0]->Release();
}

TEST(com_object, class_factory_serves_only_its_class_and_supports_aggregation) {
  talkgate::test::TranslatorLibrary library;
  ComPtr<IClassFactory> factory;
  // The library's class-object entry is called directly here; a CLSID it does not serve is refused
  // with CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_EQ(library.get_class_object()(kUnknownIid, IID_IClassFactory, factory.put_void()),
            CLASS_E_CLASSNOTAVAILABLE);
  factory = library.factory();
  ASSERT_TRUE(factory);

  // An outer object may ask for IUnknown only; the inner object then delegates to it.
  struct Outer final : IUnknown {
    // Outer refuses every interface; only its counter matters, because the inner object's
    // interfaces forward AddRef and Release to it.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
  } outer;
  ComPtr<IUnknown> inner;
  void* refused = nullptr;
  // Under aggregation only IUnknown may be requested at creation, so asking for ITranslate with an
  // outer object gives CLASS_E_NOAGGREGATION.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ITranslate, &refused), CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.put_void()), S_OK);
  ITranslate* translate = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_ITranslate, reinterpret_cast<void**>(&translate)), S_OK);
  // The QueryInterface on the inner IUnknown added its reference to the outer object (1 to 2), and
  // the Release below takes it back to 1; the reference `inner` holds is counted separately by the
  // inner object.
  EXPECT_EQ(outer.refs, 2u) << "the inner object's interfaces count on the outer object";
  translate->Release();
  EXPECT_EQ(outer.refs, 1u);
}

TEST(com_object, library_unloads_only_without_objects_or_locks) {
  talkgate::test::TranslatorLibrary library;
  EXPECT_EQ(library.can_unload_now(), S_OK);
  {
    // The block ends the ComPtr's life, so the check after it sees no live objects again.
    auto translate = library.create<ITranslate>(IID_ITranslate);
    EXPECT_EQ(library.can_unload_now(), S_FALSE);
  }
  EXPECT_EQ(library.can_unload_now(), S_OK);
  auto factory = library.factory();
  factory->LockServer(TRUE);
  EXPECT_EQ(library.can_unload_now(), S_FALSE);
  factory->LockServer(FALSE);
  // `factory` is still held here, so a held class factory alone does not keep the library loaded;
  // only the LockServer count does.
  EXPECT_EQ(library.can_unload_now(), S_OK);
}

TEST(com_object, registration_writes_the_class_and_unregistration_removes_it_whole) {
  talkgate::test::TranslatorLibrary library;
  // An unrelated class key made beforehand must survive unregistration; it is the one subkey that
  // the last check expects to be left under CLSID.
  RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID\\{00000000-0000-0000-0000-00000000000A}");
  ASSERT_EQ(library.register_server(), S_OK);

  const std::u16string clsid = u"{1EBCCD0A-DA53-4050-9E51-F488419A123E}";
  // InprocServer32 and the type library's win32 entry must both name the canonical path of the
  // library, so the test path is resolved before comparing.
  const std::u16string module = std::filesystem::canonical(library.path()).u16string();
  struct Expected {
    std::u16string key, name, value;
  };
  // An empty name means the key's default value; CurVer links the version-independent ProgID to
  // the versioned one.
  const Expected table[] = {
      {u"Talkgate.TalkgateTrans.1", u"", u"TalkgateTrans Class"},
      {u"Talkgate.TalkgateTrans.1\\CLSID", u"", clsid},
      {u"Talkgate.TalkgateTrans", u"", u"TalkgateTrans Class"},
      {u"Talkgate.TalkgateTrans\\CLSID", u"", clsid},
      {u"Talkgate.TalkgateTrans\\CurVer", u"", u"Talkgate.TalkgateTrans.1"},
      {u"CLSID\\" + clsid, u"", u"TalkgateTrans Class"},
      {u"CLSID\\" + clsid + u"\\ProgID", u"", u"Talkgate.TalkgateTrans.1"},
      {u"CLSID\\" + clsid + u"\\VersionIndependentProgID", u"", u"Talkgate.TalkgateTrans"},
      {u"CLSID\\" + clsid + u"\\InprocServer32", u"", module},
      {u"CLSID\\" + clsid + u"\\InprocServer32", u"ThreadingModel", u"Both"},
      {u"CLSID\\" + clsid + u"\\TypeLib", u"", u"{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}"},
      {u"TypeLib\\{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}\\1.0", u"", u"Talkgate 1.0 Type Library"},
      {u"TypeLib\\{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}\\1.0\\409\\win32", u"", module},
  };
  for (const auto& row : table) {
    const auto key = RegistryKey::open(RegistryRoot::ClassesRoot, row.key);
    ASSERT_TRUE(key) << utf16_to_utf8(row.key);
    EXPECT_EQ(key->get_string(row.name), row.value) << utf16_to_utf8(row.key);
  }
  // Registered, the class is found by CoCreateInstance through the registry.
  ComPtr<ITranslate> created;
  EXPECT_EQ(CoCreateInstance(CLSID_TalkgateTrans, nullptr, CLSCTX_ALL, IID_ITranslate, created.put_void()), S_OK);
  // Dropping the only created object first lets CoFreeUnusedLibraries unload the library that COM
  // loaded through the registry before the entries are removed.
  created.reset();
  CoFreeUnusedLibraries();

  ASSERT_EQ(library.unregister_server(), S_OK);
  // Unregistration removes whole trees: the class key, the version-independent ProgID with its
  // CurVer, and the type library key with every version under it.
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::ClassesRoot, u"CLSID\\" + clsid));
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::ClassesRoot, u"Talkgate.TalkgateTrans"));
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::ClassesRoot, u"TypeLib\\{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}"));
  const auto clsid_key = RegistryKey::open(RegistryRoot::ClassesRoot, u"CLSID");
  ASSERT_TRUE(clsid_key) << "the CLSID key itself stays";
  EXPECT_EQ(clsid_key->subkey_names().size(), 1u);
}

TEST(com_object, library_carries_its_type_library_as_resource_1) {
  talkgate::test::TranslatorLibrary library;
  const auto typelib = find_resource(library.path(), u"TYPELIB", 1);
  ASSERT_TRUE(typelib);
  // The size is checked first so that reading 4 bytes stays inside the resource; "MSFT" is the
  // signature that opens a compiled type library.
  ASSERT_GT(typelib->size(), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(typelib->data()), 4), "MSFT");
}
