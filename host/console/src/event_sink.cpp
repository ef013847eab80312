#include "event_sink.h"

#include <cstring>

#include "talkgate/identifiers.h"
#include "win32/bstr.h"
#include "win32/text.h"

namespace host_console {

using namespace win32;
using namespace talkgate;

namespace {

std::vector<std::uint8_t> bytes_of(const void* record, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), record, size);
  return bytes;
}

std::string utf8_of(BSTR text) { return utf16_to_utf8(bstr_view(text)); }

}  // namespace

ComPtr<CEventSink> CEventSink::Create(HostEventHandler handler) {
  return ComPtr<CEventSink>::adopt(new CEventSink(std::move(handler)));
}

HRESULT CEventSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDistributeEvent && iid != IID_IHostEventSink) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IHostEventSink*>(this);
  AddRef();
  return S_OK;
}

ULONG CEventSink::AddRef() { return ++m_References; }

ULONG CEventSink::Release() {
  const ULONG left = --m_References;
  if (left == 0) delete this;
  return left;
}

// No exception may reach the translator: a handler that throws fails the call.
HRESULT CEventSink::Vrt_DistributeDisplayTextMessage(BSTR Message) try {
  HostEvent event;
  event.channel = HostEventChannel::DisplayText;
  event.text = utf8_of(Message);
  m_Handler(std::move(event));
  return S_OK;
} catch (...) {
  return E_FAIL;
}

HRESULT CEventSink::Vrt_DistributeVrtMessageWithTextEx(_VRTMESSAGE* Message, BSTR TextInfo) try {
  if (!Message) return E_POINTER;
  HostEvent event;
  event.channel = HostEventChannel::AlarmMonitor;
  event.record = bytes_of(Message, sizeof *Message);
  event.text = utf8_of(TextInfo);
  m_Handler(std::move(event));
  return S_OK;
} catch (...) {
  return E_FAIL;
}

HRESULT CEventSink::Vrt_DistributeWidenedMessage(WidenedVrtMessage* Message, BSTR Text1, BSTR Text2,
                                                 std::int32_t Value) try {
  if (!Message) return E_POINTER;
  HostEvent event;
  event.channel = HostEventChannel::Widened;
  event.record = bytes_of(Message, sizeof *Message);
  event.text = utf8_of(Text1);
  event.second_text = utf8_of(Text2);
  event.value = Value;
  m_Handler(std::move(event));
  return S_OK;
} catch (...) {
  return E_FAIL;
}

HRESULT CEventSink::Vrt_DistributeVrtMessage(_OLDVRTMESSAGE*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_StartDatabaseThread(std::int32_t, unsigned char*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_WriteDownloadError(std::int32_t, unsigned char*, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_DistributeCurrentVideoPosition(std::int32_t, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_PanelCommunicationType(std::int32_t, std::int32_t*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_IsTimezoneActive(std::int32_t, std::int32_t*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_StartReaderDownload(std::int32_t, std::int32_t, unsigned char*, unsigned char*) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_AbortDatabaseThread(std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_WorkstationLookup(BSTR, std::int32_t*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_DistributeAccountMessage(BSTR, BSTR, _OLDVRTMESSAGE*, BSTR, std::int32_t) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_DistributeVrtMessageWithText(_OLDVRTMESSAGE*, BSTR) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_HostBasedDecisionRequest(std::int32_t, std::int32_t, std::int64_t, std::int32_t) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_UpdatePanelEventIndex(std::int32_t, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_LookupReaderInfo(std::int32_t, std::int32_t, _READER_INFO*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_LookupWorldTZ(std::int32_t, _TZI*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_DistributeVrtMessageEx(_VRTMESSAGE*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_DistributeAccountMessageEx(BSTR, BSTR, _VRTMESSAGE*, BSTR, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_DistributeSNMPAgentMessageEx(BSTR, BSTR, _VRTMESSAGE*, BSTR, std::int32_t) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_DistributeOPCMessageEx(BSTR, _VRTMESSAGE*, BSTR) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateRecordedFlashSize(std::int32_t, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateRecordedDipSwitchSettings(std::int32_t, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateRecordedFirmwareRev(std::int32_t, BSTR) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateNextConnectionDowngradable(std::int32_t, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateMasterKeyUpdatePending(std::int32_t, std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateClearPreviousMasterKey(std::int32_t) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_LookupMasterKey(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*,
                                        unsigned char*) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_IsSelectiveDownloadPanel(std::int32_t, std::int32_t*) { return E_NOTIMPL; }
HRESULT CEventSink::Vrt_UpdateBadgeRemainingUses(std::int32_t, std::int64_t, std::int32_t, std::int32_t) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_LookupFIPSModeMasterKey(std::int32_t, std::int32_t, std::int32_t*, unsigned char*) {
  return E_NOTIMPL;
}
HRESULT CEventSink::Vrt_LookupFIPSModeParameters(std::int32_t, _FIPS_MODE_CONTROLLER_ENCRTYPTION_PARAMS*) {
  return E_NOTIMPL;
}
#define TALKGATE_HOST_ENTRY(n) \
  HRESULT CEventSink::HostEntry##n() { return E_NOTIMPL; }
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

}  // namespace host_console
