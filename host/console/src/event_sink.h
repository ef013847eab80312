// CEventSink: the host's event sink, the object the console advises on the
// translator's IDistributeEvent connection point. It answers IDistributeEvent and the
// host's extended sink interface, and hands every message it is given to a handler as
// a HostEvent: alarm-monitor records with their text, display texts, and widened
// messages (the 75th entry). The other operations are not served (E_NOTIMPL).
//
// Thread safety: the translator may call the sink from any host thread (polls, the
// blocking initialisation, the close); the reference count is atomic, and the handler
// is called on the calling thread, so it must be thread-safe itself.
#pragma once

#include <atomic>
#include <functional>

#include "host_event.h"
#include "talkgate/host_interfaces.h"
#include "win32/com_ptr.h"

namespace host_console {

using HostEventHandler = std::function<void(HostEvent)>;

class CEventSink final : public talkgate::IHostEventSink {
 public:
  static win32::ComPtr<CEventSink> Create(HostEventHandler handler);

  win32::HRESULT QueryInterface(win32::REFIID iid, void** object) override;
  win32::ULONG AddRef() override;
  win32::ULONG Release() override;

  // What the translator calls.
  win32::HRESULT Vrt_DistributeDisplayTextMessage(talkgate::BSTR Message) override;
  win32::HRESULT Vrt_DistributeVrtMessageWithTextEx(talkgate::_VRTMESSAGE* Message, talkgate::BSTR TextInfo) override;
  win32::HRESULT Vrt_DistributeWidenedMessage(talkgate::WidenedVrtMessage* Message, talkgate::BSTR Text1,
                                              talkgate::BSTR Text2, std::int32_t Value) override;

  // The rest of the host's sink, not used by the translator.
  win32::HRESULT Vrt_DistributeVrtMessage(talkgate::_OLDVRTMESSAGE*) override;
  win32::HRESULT Vrt_StartDatabaseThread(std::int32_t, unsigned char*) override;
  win32::HRESULT Vrt_WriteDownloadError(std::int32_t, unsigned char*, std::int32_t) override;
  win32::HRESULT Vrt_DistributeCurrentVideoPosition(std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_PanelCommunicationType(std::int32_t, std::int32_t*) override;
  win32::HRESULT Vrt_IsTimezoneActive(std::int32_t, std::int32_t*) override;
  win32::HRESULT Vrt_StartReaderDownload(std::int32_t, std::int32_t, unsigned char*, unsigned char*) override;
  win32::HRESULT Vrt_AbortDatabaseThread(std::int32_t) override;
  win32::HRESULT Vrt_WorkstationLookup(talkgate::BSTR, std::int32_t*) override;
  win32::HRESULT Vrt_DistributeAccountMessage(talkgate::BSTR, talkgate::BSTR, talkgate::_OLDVRTMESSAGE*,
                                              talkgate::BSTR, std::int32_t) override;
  win32::HRESULT Vrt_DistributeVrtMessageWithText(talkgate::_OLDVRTMESSAGE*, talkgate::BSTR) override;
  win32::HRESULT Vrt_HostBasedDecisionRequest(std::int32_t, std::int32_t, std::int64_t, std::int32_t) override;
  win32::HRESULT Vrt_UpdatePanelEventIndex(std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_LookupReaderInfo(std::int32_t, std::int32_t, talkgate::_READER_INFO*) override;
  win32::HRESULT Vrt_LookupWorldTZ(std::int32_t, talkgate::_TZI*) override;
  win32::HRESULT Vrt_DistributeVrtMessageEx(talkgate::_VRTMESSAGE*) override;
  win32::HRESULT Vrt_DistributeAccountMessageEx(talkgate::BSTR, talkgate::BSTR, talkgate::_VRTMESSAGE*, talkgate::BSTR,
                                                std::int32_t) override;
  win32::HRESULT Vrt_DistributeSNMPAgentMessageEx(talkgate::BSTR, talkgate::BSTR, talkgate::_VRTMESSAGE*,
                                                  talkgate::BSTR, std::int32_t) override;
  win32::HRESULT Vrt_DistributeOPCMessageEx(talkgate::BSTR, talkgate::_VRTMESSAGE*, talkgate::BSTR) override;
  win32::HRESULT Vrt_UpdateRecordedFlashSize(std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_UpdateRecordedDipSwitchSettings(std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_UpdateRecordedFirmwareRev(std::int32_t, talkgate::BSTR) override;
  win32::HRESULT Vrt_UpdateNextConnectionDowngradable(std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_UpdateMasterKeyUpdatePending(std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_UpdateClearPreviousMasterKey(std::int32_t) override;
  win32::HRESULT Vrt_LookupMasterKey(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*,
                                     unsigned char*) override;
  win32::HRESULT Vrt_IsSelectiveDownloadPanel(std::int32_t, std::int32_t*) override;
  win32::HRESULT Vrt_UpdateBadgeRemainingUses(std::int32_t, std::int64_t, std::int32_t, std::int32_t) override;
  win32::HRESULT Vrt_LookupFIPSModeMasterKey(std::int32_t, std::int32_t, std::int32_t*, unsigned char*) override;
  win32::HRESULT Vrt_LookupFIPSModeParameters(std::int32_t,
                                              talkgate::_FIPS_MODE_CONTROLLER_ENCRTYPTION_PARAMS*) override;
#define TALKGATE_HOST_ENTRY(n) win32::HRESULT HostEntry##n() override;
  TALKGATE_HOST_ENTRY(36) TALKGATE_HOST_ENTRY(37) TALKGATE_HOST_ENTRY(38) TALKGATE_HOST_ENTRY(39)
  TALKGATE_HOST_ENTRY(40) TALKGATE_HOST_ENTRY(41) TALKGATE_HOST_ENTRY(42) TALKGATE_HOST_ENTRY(43)
  TALKGATE_HOST_ENTRY(44) TALKGATE_HOST_ENTRY(45) TALKGATE_HOST_ENTRY(46) TALKGATE_HOST_ENTRY(47)
  TALKGATE_HOST_ENTRY(48) TALKGATE_HOST_ENTRY(49) TALKGATE_HOST_ENTRY(50) TALKGATE_HOST_ENTRY(51)
  TALKGATE_HOST_ENTRY(52) TALKGATE_HOST_ENTRY(53) TALKGATE_HOST_ENTRY(54) TALKGATE_HOST_ENTRY(55)
  TALKGATE_HOST_ENTRY(56) TALKGATE_HOST_ENTRY(57) TALKGATE_HOST_ENTRY(58) TALKGATE_HOST_ENTRY(59)
  TALKGATE_HOST_ENTRY(60) TALKGATE_HOST_ENTRY(61) TALKGATE_HOST_ENTRY(62) TALKGATE_HOST_ENTRY(63)
  TALKGATE_HOST_ENTRY(64) TALKGATE_HOST_ENTRY(65) TALKGATE_HOST_ENTRY(66) TALKGATE_HOST_ENTRY(67)
  TALKGATE_HOST_ENTRY(68) TALKGATE_HOST_ENTRY(69) TALKGATE_HOST_ENTRY(70) TALKGATE_HOST_ENTRY(71)
  TALKGATE_HOST_ENTRY(72) TALKGATE_HOST_ENTRY(73) TALKGATE_HOST_ENTRY(74)
#undef TALKGATE_HOST_ENTRY

 private:
  explicit CEventSink(HostEventHandler handler) : m_Handler(std::move(handler)) {}
  ~CEventSink() = default;

  std::atomic<win32::ULONG> m_References{1};
  HostEventHandler m_Handler;
};

}  // namespace host_console
