/*
 * Implements a fake translator COM object and the class factory that makes it, both sharing one
 * journal owned by FakeTranslatorClass. The constructor registers the factory under
 * kFakeTranslatorClsid, and each CreateInstance yields a FakeTranslator that logs every host
 * operation it receives into the journal. It sends events to the sink given through Advise: a text
 * event from each poll and a widened event from the close. The close also sets the journal's
 * closed flag and wakes an initialisation blocked on it. The last Release logs "destroyed" and can
 * keep the communication object alive in the journal.
 */
#include "fake_translator.h"

#include <atomic>
#include <cstring>

#include <fmt/format.h>

#include "host_comm/communication_interfaces.h"
#include "talkgate/host_interfaces.h"
#include "talkgate/identifiers.h"
#include "win32/com.h"
#include "win32/com_ptr.h"
#include "win32/connection_point.h"

namespace host_console::test {

using namespace win32;
using namespace talkgate;

// State shared by the class, the factory and every translator, so it outlives each translator. The
// mutex guards the call list and the closed flag. behaviour is const and is read without the lock.
struct FakeJournal {
  explicit FakeJournal(FakeBehaviour b) : behaviour(std::move(b)) {}

  // Locked because the initialisation and the close can run on different threads and record at the
  // same time.
  void record(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }

  const FakeBehaviour behaviour;
  mutable std::mutex mutex;
  // Waited on by Vrt_InitCommunication when init_waits_for_close is set, and notified by
  // Vrt_CloseCommunication.
  std::condition_variable closed_changed;
  // Set once and never cleared. The journal is shared, so after any translator of this class has
  // closed, a later waiting initialisation returns at once.
  bool closed = false;
  std::vector<std::string> calls;
  // Filled by Release when keep_communication_object is set, so the communication object stays
  // referenced for as long as the journal lives.
  ComPtr<IUnknown> kept_communication_object;
};

namespace {

// All bytes are zero except sl_Size, which holds the record's own size.
_VRTMESSAGE zeroed_record() {
  _VRTMESSAGE record;
  std::memset(&record, 0, sizeof record);
  record.sl_Size = sizeof record;
  return record;
}

// One object serves every interface through static_casts of this. The reference count starts at 1
// for the creator.
class FakeTranslator final : public ITranslate,
                             public IComConfig,
                             public IComConfig2,
                             public IIntercom,
                             public IConnectionPointContainer,
                             public IConnectionPoint {
 public:
  explicit FakeTranslator(std::shared_ptr<FakeJournal> journal) : journal_(std::move(journal)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // IUnknown maps to the ITranslate base, so every IUnknown query returns the same pointer.
    // IConnectionPoint is not listed here and is reached only through FindConnectionPoint.
    if (iid == IID_IUnknown || iid == IID_ITranslate) *object = static_cast<ITranslate*>(this);
    else if (iid == IID_IComConfig) *object = static_cast<IComConfig*>(this);
    else if (iid == IID_IComConfig2) *object = static_cast<IComConfig2*>(this);
    else if (iid == IID_IIntercom) *object = static_cast<IIntercom*>(this);
    else if (iid == IID_IConnectionPointContainer) *object = static_cast<IConnectionPointContainer*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // The count is atomic because the host calls in from more than one thread.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    // "destroyed" is recorded before the delete, so it is the final entry the tests see.
    if (left == 0) {
      journal_->record("destroyed");
      // Copies the reference before the delete destroys communication_, which keeps the object
      // alive in the journal.
      if (journal_->behaviour.keep_communication_object) journal_->kept_communication_object = communication_;
      delete this;
    }
    return left;
  }

  // The operations the host console uses.
  HRESULT Vrt_SetPanelID(std::int32_t panel_id) override {
    // Kept for the panel ID in the event sent by the close.
    panel_id_ = panel_id;
    journal_->record(fmt::format("Vrt_SetPanelID {}", panel_id));
    return S_OK;
  }
  HRESULT Vrt_SetCommunicationType(std::int32_t type) override {
    journal_->record(fmt::format("Vrt_SetCommunicationType {}", type));
    return S_OK;
  }
  HRESULT Vrt_SetPrimaryIP(std::int32_t value) override {
    // Prints the bit pattern as eight upper-case hex digits, so a negative value still shows its
    // full bits. For example, the tests' 0xA9FE0105 is logged as "Vrt_SetPrimaryIP 0xA9FE0105".
    journal_->record(fmt::format("Vrt_SetPrimaryIP 0x{:08X}", static_cast<std::uint32_t>(value)));
    return S_OK;
  }
  HRESULT Vrt_SetPlatformPort(std::int32_t port) override {
    journal_->record(fmt::format("Vrt_SetPlatformPort {}", port));
    return S_OK;
  }
  HRESULT Vrt_CreateCommunicationObject() override {
    journal_->record("Vrt_CreateCommunicationObject");
    // The creation result is passed back unchanged, so a failure to create the LAN object reaches
    // the caller. This must run before Vrt_InitCommunication, which needs communication_.
    return CoCreateInstance(CLSID_LanCommunication, nullptr, CLSCTX_ALL, IID_ICommunication, communication_.put_void());
  }
  HRESULT Vrt_InitCommunication() override {
    journal_->record("Vrt_InitCommunication");
    ComPtr<IUnknown> second;
    // Fails with E_FAIL before any waiting when no communication object exists or it lacks the
    // second interface.
    if (!communication_ || FAILED(communication_->QueryInterface(IID_ICommunication2, second.put_void())))
      return E_FAIL;
    if (journal_->behaviour.init_waits_for_close) {
      std::unique_lock lock(journal_->mutex);
      // The predicate covers a close that happened before the wait began, as well as spurious
      // wakeups.
      journal_->closed_changed.wait(lock, [this] { return journal_->closed; });
    }
    // Returned only after any wait, so init_result E_FAIL with waiting mimics an initialisation
    // ended by the close.
    return journal_->behaviour.init_result;
  }
  HRESULT Vrt_PollPanelForEvents() override {
    journal_->record("Vrt_PollPanelForEvents");
    // Counts this object's polls from 1. The third poll sends event ID 3 with the text "poll 3".
    ++polls_;
    auto record = zeroed_record();
    record.sb_EventType = 10;
    record.sb_EventID = static_cast<std::int16_t>(polls_);
    record.sb_AssociatedText = 1;
    send_text(record, fmt::format("poll {}", polls_));
    // Runs after the poll's event has gone to the sink. Tests use it to type input or end it at a
    // chosen poll.
    if (journal_->behaviour.after_poll) journal_->behaviour.after_poll(polls_);
    return S_OK;
  }
  HRESULT Vrt_CloseCommunication() override {
    journal_->record("Vrt_CloseCommunication");
    {
      // The flag is set under the lock and notified after the lock is released, so the woken
      // waiter can take the mutex at once.
      std::lock_guard lock(journal_->mutex);
      journal_->closed = true;
    }
    journal_->closed_changed.notify_all();
    // Sent only while a sink is advised. With panel ID 9, the console prints it as "4/76 panel
    // offline".
    if (sink_) {
      WidenedVrtMessage message;
      std::memset(&message, 0, sizeof message);
      auto record = zeroed_record();
      // The header says it is the size of the whole widened message, not of the plain record.
      record.sl_Size = sizeof message;
      record.sb_EventType = 4;
      record.sb_EventID = 76;
      record.ss_AccessPanelID = static_cast<std::int16_t>(panel_id_);
      // Only the header bytes come from the record. The rest of the widened message stays zero.
      std::memcpy(message.header, &record, sizeof message.header);
      sink_->Vrt_DistributeWidenedMessage(&message, nullptr, nullptr, 0);
    }
    return S_OK;
  }
  // Fills only two fields, and status must point to writable memory. The console shows
  // sb_Devices[0] as the panel state, which the tests expect as 1.
  HRESULT Vrt_GetSystemStatus(_SYSTEM_STATUS* status) override {
    journal_->record("Vrt_GetSystemStatus");
    status->sb_AsyncStatus = 0;
    status->sb_Devices[0] = 1;
    return S_OK;
  }
  HRESULT Vrt_CancelIntercomCall(std::int32_t station) override {
    journal_->record(fmt::format("Vrt_CancelIntercomCall {}", station));
    return S_OK;
  }
  HRESULT Vrt_PlaceIntercomCall(std::int32_t from, std::int32_t to, std::int32_t priority) override {
    journal_->record(fmt::format("Vrt_PlaceIntercomCall {} {} {}", from, to, priority));
    return E_FAIL;  // as before the platform link is complete
  }

  // The connection point, one sink.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  // Only the event interface has a point. The caller receives this object with one added
  // reference.
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (iid != IID_IDistributeEvent) return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }
  HRESULT GetConnectionInterface(IID*) override { return E_NOTIMPL; }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  // The cookie is always 1, which is why the tests expect "Unadvise 1".
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    journal_->record("Advise");
    sink->QueryInterface(IID_IHostEventSink, sink_.put_void());
    *cookie = 1;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    journal_->record(fmt::format("Unadvise {}", cookie));
    // After this, neither polls nor the close send anything.
    sink_.reset();
    return S_OK;
  }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  // Not used by the host console.
  HRESULT Vrt_ConnectCommunicationManager(GUID*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT Vrt_RequireCTManager(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_InitializePanel() override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelOffline() override { return E_NOTIMPL; }
  HRESULT Vrt_SetEventCounter(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPanelID(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_IncrementMonitorReq() override { return E_NOTIMPL; }
  HRESULT Vrt_DecrementMonitorReq() override { return E_NOTIMPL; }
  HRESULT Vrt_UnsolicitedEventRequest(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPanelEventSerialNumber(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_ReadClock(talkgate::tm*) override { return E_NOTIMPL; }
  HRESULT Vrt_SendPanelNextDirectCmd() override { return E_NOTIMPL; }
  HRESULT Vrt_SetClock(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_SetDBEnabledFlag(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_DownloadFirmware() override { return E_NOTIMPL; }
  HRESULT Vrt_IsDownloadFinished() override { return E_NOTIMPL; }
  HRESULT Vrt_SetDownloadInProgressState(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_ConnectToPanel(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_IssueColdStartCmd() override { return E_NOTIMPL; }
  HRESULT Vrt_ResetPowerUpFlag() override { return E_NOTIMPL; }
  HRESULT Vrt_GetCommunicationType(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetCommunicationType2(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetCommunicationType2(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetDST(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetDST(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelState(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPanelState(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetDirectCmd(unsigned char*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelType(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPanelType(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelTZInfo(_TZI*) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPanelTZInfo(_TZI*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelName(BSTR) override { return E_NOTIMPL; }
  HRESULT Vrt_IsPanelOnline(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_GetVersionInfo(std::int32_t*, std::int32_t*, std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelPassword(BSTR) override { return E_NOTIMPL; }
  HRESULT Vrt_SetComPort(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetComPort(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetComPort2(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetComPort2(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetBaudRate(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetBaudRate(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetPanelAddress(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPanelAddress(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPrimaryIP(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetSecondaryIP(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetSecondaryIP(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetByteSize(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetByteSize(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetParity(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetParity(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_SetStopBits(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetStopBits(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option1(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option2(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option3(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option4(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option5(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option6(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_GetPlatformPort(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option9(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option10(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option11(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option12(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option13(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option14(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option15(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Vrt_Config2Option16(std::int32_t) override { return E_NOTIMPL; }

 private:
  // The destructor is private, so only Release deletes the object.
  ~FakeTranslator() = default;

  void send_text(_VRTMESSAGE& record, const std::string& text) {
    if (!sink_) return;
    // Widens each byte to one UTF-16 unit, which keeps plain ASCII text such as "poll 3" intact.
    const Bstr wide(std::u16string(text.begin(), text.end()));
    sink_->Vrt_DistributeVrtMessageWithTextEx(&record, wide.get());
  }

  std::shared_ptr<FakeJournal> journal_;
  // The creator's reference. CreateInstance gives it up after QueryInterface has added the
  // caller's.
  std::atomic<ULONG> references_{1};
  ComPtr<IHostEventSink> sink_;
  ComPtr<IUnknown> communication_;
  std::int32_t panel_id_ = 0;
  int polls_ = 0;
};

class FakeFactory final : public IClassFactory {
 public:
  explicit FakeFactory(std::shared_ptr<FakeJournal> journal) : journal_(std::move(journal)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // The outer object is ignored. On an unknown iid the query fails, and the Release then deletes
  // the new translator, which records "destroyed".
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
    auto* translator = new FakeTranslator(journal_);
    const HRESULT hr = translator->QueryInterface(iid, object);
    translator->Release();
    return hr;
  }
  // Does nothing and always succeeds.
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~FakeFactory() = default;
  std::shared_ptr<FakeJournal> journal_;
  std::atomic<ULONG> references_{1};
};

}  // namespace

// The journal is made first so the factory can share it. adopt takes over the factory's initial
// reference.
FakeTranslatorClass::FakeTranslatorClass(FakeBehaviour behaviour)
    : journal_(std::make_shared<FakeJournal>(std::move(behaviour))) {
  const auto factory = ComPtr<IClassFactory>::adopt(new FakeFactory(journal_));
  // The cookie is kept so the destructor can revoke this registration.
  CoRegisterClassObject(kFakeTranslatorClsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
}

// After the revoke, creations under kFakeTranslatorClsid no longer reach this factory.
FakeTranslatorClass::~FakeTranslatorClass() { CoRevokeClassObject(cookie_); }

// Returns a copy taken under the lock, so the caller gets a consistent snapshot while other
// threads keep recording.
std::vector<std::string> FakeTranslatorClass::calls() const {
  std::lock_guard lock(journal_->mutex);
  return journal_->calls;
}

}  // namespace host_console::test
