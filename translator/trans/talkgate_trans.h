// CTalkgateTrans: the Talkgate device translator, the one COM class of the library.
//
// It builds on the host's translator template, answers IIntercom and IComConfig2
// itself, replaces the template's create, poll, close and system-status operations,
// and brings the link to the intercom platform up in InitCommunication: HTTP token
// login, then a WAMP client whose thread keeps the session. The event translation
// engine turns what the platform reports into host events on every poll.
//
// Thread safety: the host serialises calls on one object (the reference count is
// atomic all the same); Vrt_CloseCommunication may arrive while Vrt_InitCommunication
// is retrying the login on another thread and ends that loop. The WAMP client's threads
// only queue internal events. Locks, outermost first: station list, call list, event
// queue; the template lock guards the serial numbers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

#include "common/stop_signal.h"
#include "engine/link_operations.h"
#include "engine/translation_engine.h"
#include "events/host_event_senders.h"
#include "platform/connection_settings.h"
#include "platform/wamp_client_owner.h"
#include "template/device_translator.h"
#include "trans/connection_defaults.h"

namespace talkgate {

class CWampClient;

class CTalkgateTrans final : public IIntercom,
                             public IComConfig2,
                             public CDeviceTranslator,
                             private LinkOperations,
                             private WampClientOwner {
 public:
  // The class factory's CreateInstance: a new object, aggregated when `outer` is set.
  static HRESULT Create(IUnknown* outer, win32::REFIID iid, void** object);

  // IUnknown; delegates to the controlling unknown (the outer object when aggregated).
  HRESULT QueryInterface(win32::REFIID iid, void** object) override;
  win32::ULONG AddRef() override;
  win32::ULONG Release() override;

  // IIntercom
  HRESULT Vrt_CancelIntercomCall(std::int32_t StationNum) override;
  HRESULT Vrt_PlaceIntercomCall(std::int32_t Station1, std::int32_t Station2, std::int32_t Priority) override;

  // IComConfig2
  HRESULT Vrt_Config2Option1(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option2(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option3(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option4(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option5(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option6(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_SetPlatformPort(std::int32_t port) override;
  HRESULT Vrt_GetPlatformPort(std::int32_t* port) override;
  HRESULT Vrt_Config2Option9(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option10(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option11(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option12(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option13(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option14(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option15(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_Config2Option16(std::int32_t) override { return win32::E_NOTIMPL; }

  // ITranslate operations this class serves itself.
  HRESULT Vrt_CreateCommunicationObject() override;
  HRESULT Vrt_PollPanelForEvents() override;
  HRESULT Vrt_CloseCommunication() override;
  HRESULT Vrt_GetSystemStatus(_SYSTEM_STATUS* p_Status) override;

  virtual ~CTalkgateTrans();

 private:
  explicit CTalkgateTrans(IUnknown* outer);

  // The non-delegating IUnknown of an aggregated object.
  struct InnerUnknown final : IUnknown {
    explicit InnerUnknown(CTalkgateTrans& owner) : self(owner) {}
    HRESULT QueryInterface(win32::REFIID iid, void** object) override;
    win32::ULONG AddRef() override;
    win32::ULONG Release() override;
    CTalkgateTrans& self;
  };
  HRESULT InternalQueryInterface(win32::REFIID iid, void** object);

  // Template hook behind Vrt_InitCommunication: non-zero on success.
  std::int32_t InitCommunication() override;
  // Steps shared by InitCommunication and ReInitWampCommunication: address and port,
  // token login, client creation. `operation` names the caller in the log.
  bool StartPlatformLink(const char* operation);
  // Empties both lists and destroys the client, under both list locks; `operation`
  // names the caller in the log.
  void CloseLink(const char* operation);
  void DestroyClient();
  void LoadConfiguration();
  void WriteBanner() const;

  // LinkOperations: what the poll cycle asks of the platform.
  bool RequestDevicesRegistered() override;
  bool CallLegEventSubscribe() override;
  bool DeviceRegisteredUpdateEventSubscribe() override;
  bool OpenDoorEventSubscribe() override;
  bool AudioEventDetectionSubscribe() override;
  // Runs one link step on the client under both list locks: a close may destroy the
  // client while the poll runs the steps.
  bool RunLinkStep(bool (*step)(CWampClient*, const TranslatorLog&));
  void CloseWampCommunication() override;
  void ReInitWampCommunication() override;

  // WampClientOwner: how the client reaches this object from its threads.
  const TranslatorLog& Log() const override { return m_Log; }
  void PushEvent(InternalEvent event) override { m_Engine.Push(std::move(event)); }
  void rpc_callback(const std::string& uri, const ProcedureResult& result) override;
  void subscribe_callback(std::uint64_t subscription_id, const boost::json::array& args,
                          const boost::json::object& kwargs) override;

  InnerUnknown m_InnerUnknown{*this};
  IUnknown* m_pControllingUnknown;
  std::atomic<win32::ULONG> m_RefCount{0};

  DebugLog* m_pLog;
  std::int32_t m_InstanceNumber;
  bool m_bDebugLog;
  TranslatorLog m_Log;
  HostEventSenders m_Senders;
  TranslationEngine m_Engine;

  std::int32_t m_Port = 0;
  std::string m_UserName;
  std::string m_Password;
  StopSignal m_bStopRequested;
  boost::asio::io_context m_IoContext;
  ConnectionSettings m_Settings = TranslatorConnectionDefaults();
  std::unique_ptr<CWampClient> m_pWampClient;
};

}  // namespace talkgate
