/*
 * Implements the generic ITranslate and IComConfig behaviour that a translator class inherits:
 * most operations store or return a member, a few run short sequences that send host events. Every
 * template event goes through SendTemplateEvent, which builds a zeroed _VRTMESSAGE and hands it to
 * DistributeMessage, and that forwards it through DistributeWidened to the sink advised on the
 * connection point. Serial numbers come from one lock-guarded counter, shared by template events,
 * Vrt_GetPanelEventSerialNumber and Vrt_SetEventCounter. m_PanelState == 1 means online, and
 * Vrt_InitializePanel and Vrt_SetPanelOffline send an event only when that state changes.
 */
#include "template/device_translator.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "com/enumerators.h"
#include "events/widened_message.h"
#include "talkgate/identifiers.h"
#include "win32/profile.h"

namespace talkgate {

using namespace win32;

namespace {

// Host events the template sends itself.
constexpr std::int16_t kPanelOnline = 77;
constexpr std::int16_t kPanelOffline = 76;
constexpr std::int16_t kInitFailed = 540;

}  // namespace

// EnableEventStorageInPanel is read from section Service of ACS.INI, defaulting to 0. The
// connection point's callback stores whatever sink the host advises in m_pDistributeEvent, which
// EventSink and DistributeMessage then use.
CDeviceTranslator::CDeviceTranslator()
    : m_EventStorageInPanel(static_cast<std::int32_t>(
          GetPrivateProfileIntW(u"Service", u"EnableEventStorageInPanel", 0, u"ACS.INI"))),
      m_ConnectionPoint({ControllingUnknown(), this,
                         [this](ComPtr<IHostEventSink> sink) { m_pDistributeEvent = std::move(sink); }}) {}

HRESULT CDeviceTranslator::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = NewConnectionPointEnumerator({&m_ConnectionPoint});
  return S_OK;
}

HRESULT CDeviceTranslator::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // Only the IDistributeEvent point exists; any other IID returns CONNECT_E_NOCONNECTION with
  // *point already set to null.
  if (iid != IID_IDistributeEvent) return CONNECT_E_NOCONNECTION;
  *point = &m_ConnectionPoint;
  // The caller receives its own reference, as COM requires of an out-pointer.
  m_ConnectionPoint.AddRef();
  return S_OK;
}

// Pre-increment: the first number after construction is 1, and after Vrt_SetEventCounter(100) the
// next is 101.
std::uint32_t CDeviceTranslator::NextSerialNumber() {
  std::lock_guard lock(m_TemplateLock);
  return ++m_EventSerial;
}

HRESULT CDeviceTranslator::DistributeMessage(const _VRTMESSAGE& message) {
  // The sink may still be null if the host has not advised one.
  return DistributeWidened(m_pDistributeEvent.get(), message, [this] { return NextSerialNumber(); });
}

void CDeviceTranslator::SendTemplateEvent(std::int16_t event_id) {
  _VRTMESSAGE record;
  // Zero-filling makes every field not set below, including the whole event data, 0.
  std::memset(&record, 0, sizeof record);
  record.sl_Size = sizeof record;
  record.sb_EventType = 4;
  record.sb_EventID = event_id;
  record.sb_EventDataType = host_codes::kDataEmpty;
  // The panel ID is narrowed to the record's int16 field.
  record.ss_AccessPanelID = static_cast<std::int16_t>(m_PanelId);
  DistributeMessage(record);
}

std::int32_t CDeviceTranslator::CloseCommunicationStep() {
  SendTemplateEvent(kPanelOffline);
  return 1;
}

HRESULT CDeviceTranslator::Vrt_ConnectCommunicationManager(GUID*, IUnknown*) { return S_OK; }

HRESULT CDeviceTranslator::Vrt_RequireCTManager(std::int32_t* ManagerRequired) {
  *ManagerRequired = 0;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_InitCommunication() {
  // A zero result from the hook sends event 540 and reports E_FAIL; any non-zero result succeeds
  // silently.
  if (InitCommunication() != 0) return S_OK;
  SendTemplateEvent(kInitFailed);
  return E_FAIL;
}

HRESULT CDeviceTranslator::Vrt_InitializePanel() {
  // Repeat calls while online send nothing, so event 77 goes out once per transition.
  if (m_PanelState == 1) return S_OK;
  m_PanelState = 1;
  SendTemplateEvent(kPanelOnline);
  // With events stored in the panel (m_EventStorageInPanel non-zero) the flag stays as it was.
  if (m_EventStorageInPanel == 0) m_bUnsolicitedEvents = true;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_SetPanelOffline() {
  // Event 76 goes out only when leaving the online state, but state and flag are cleared on every
  // call.
  if (m_PanelState == 1) SendTemplateEvent(kPanelOffline);
  m_PanelState = 0;
  m_bUnsolicitedEvents = false;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_SetPanelID(std::int32_t panel_id) {
  m_PanelId = panel_id;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_SetEventCounter(std::int32_t vl_Counter) {
  std::lock_guard lock(m_TemplateLock);
  // The int32 is reinterpreted: -1 becomes 4294967295, so the next serial number wraps to 0.
  m_EventSerial = static_cast<std::uint32_t>(vl_Counter);
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_GetPanelID(std::int32_t* panel_id) {
  *panel_id = m_PanelId;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_IncrementMonitorReq() {
  std::lock_guard lock(m_TemplateLock);
  ++m_MonitorRequests;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_DecrementMonitorReq() {
  std::lock_guard lock(m_TemplateLock);
  // Keeps the count from going below zero on unmatched decrements.
  if (m_MonitorRequests > 0) --m_MonitorRequests;
  return S_OK;
}

// Bookkeeping only: the flag has no effect on this translator, which stores no events
// in the panel.
HRESULT CDeviceTranslator::Vrt_UnsolicitedEventRequest(std::int32_t ll_EventNumber, std::int32_t) {
  // Example: with m_DbEnabled 1 and no panel storage, event number 5 turns the flag on; with
  // m_DbEnabled 0 the same call returns E_FAIL. 2 and -2 set the flag regardless, and -1 clears it
  // unless the host keeps events.
  const bool host_keeps_events = m_DbEnabled != 0 && m_EventStorageInPanel == 0;
  switch (ll_EventNumber) {
    case 2:
      m_bUnsolicitedEvents = true;
      return S_OK;
    case -2:
      m_bUnsolicitedEvents = false;
      return S_OK;
    case -1:
      if (!host_keeps_events) m_bUnsolicitedEvents = false;
      return S_OK;
    default:
      if (!host_keeps_events) return E_FAIL;
      m_bUnsolicitedEvents = true;
      return S_OK;
  }
}

HRESULT CDeviceTranslator::Vrt_GetPanelEventSerialNumber(std::int32_t* num) {
  *num = static_cast<std::int32_t>(NextSerialNumber());
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_ReadClock(tm* prl_Time) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r converts to local time using the process's time zone, not m_TimeZone.
  localtime_r(&now, &local);
  *prl_Time = tm{local.tm_sec,  local.tm_min,  local.tm_hour, local.tm_mday, local.tm_mon,
                 local.tm_year, local.tm_wday, local.tm_yday, local.tm_isdst};
  return S_OK;
}

// This translator never queues a direct command (Vrt_SetDirectCmd does nothing), so
// there is never a next one; answering at once keeps the host's thread free.
HRESULT CDeviceTranslator::Vrt_SendPanelNextDirectCmd() { return E_FAIL; }

HRESULT CDeviceTranslator::Vrt_SetClock(std::int32_t, std::int32_t) { return S_OK; }

HRESULT CDeviceTranslator::Vrt_SetDBEnabledFlag(std::int32_t vb_IsDBLoggingEvents) {
  m_DbEnabled = vb_IsDBLoggingEvents;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_DownloadFirmware() { return S_OK; }
HRESULT CDeviceTranslator::Vrt_IsDownloadFinished() { return S_OK; }

HRESULT CDeviceTranslator::Vrt_SetDownloadInProgressState(std::int32_t State) {
  m_DownloadInProgress = State;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_ConnectToPanel(std::int32_t, std::int32_t) { return S_OK; }
HRESULT CDeviceTranslator::Vrt_IssueColdStartCmd() { return S_OK; }
HRESULT CDeviceTranslator::Vrt_ResetPowerUpFlag() { return S_OK; }

// Expands to a setter and getter pair per member; neither validates the value and the getter
// writes through the pointer without a null check.
#define TALKGATE_STORE_AND_RETURN(Name, member)              \
  HRESULT CDeviceTranslator::Vrt_Set##Name(std::int32_t value) { \
    member = value;                                          \
    return S_OK;                                             \
  }                                                          \
  HRESULT CDeviceTranslator::Vrt_Get##Name(std::int32_t* value) { \
    *value = member;                                         \
    return S_OK;                                             \
  }

TALKGATE_STORE_AND_RETURN(CommunicationType, m_CommunicationType)
TALKGATE_STORE_AND_RETURN(CommunicationType2, m_CommunicationType2)
TALKGATE_STORE_AND_RETURN(DST, m_Dst)
TALKGATE_STORE_AND_RETURN(PanelState, m_PanelState)
TALKGATE_STORE_AND_RETURN(PanelType, m_PanelType)
TALKGATE_STORE_AND_RETURN(ComPort, m_ComPort)
TALKGATE_STORE_AND_RETURN(ComPort2, m_ComPort2)
TALKGATE_STORE_AND_RETURN(BaudRate, m_BaudRate)
TALKGATE_STORE_AND_RETURN(PanelAddress, m_PanelAddress)
TALKGATE_STORE_AND_RETURN(PrimaryIP, m_PrimaryIP)
TALKGATE_STORE_AND_RETURN(SecondaryIP, m_SecondaryIP)
TALKGATE_STORE_AND_RETURN(ByteSize, m_ByteSize)
TALKGATE_STORE_AND_RETURN(Parity, m_Parity)
TALKGATE_STORE_AND_RETURN(StopBits, m_StopBits)
#undef TALKGATE_STORE_AND_RETURN

HRESULT CDeviceTranslator::Vrt_SetDirectCmd(unsigned char*) { return S_OK; }

HRESULT CDeviceTranslator::Vrt_SetPanelTZInfo(_TZI* Value) {
  // A null pointer is rejected with E_INVALIDARG here and with E_POINTER in the getter.
  if (!Value) return E_INVALIDARG;
  m_TimeZone = *Value;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_GetPanelTZInfo(_TZI* Value) {
  if (!Value) return E_POINTER;
  *Value = m_TimeZone;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_SetPanelName(BSTR panelName) {
  // The text is copied into the u16string member.
  m_PanelName = bstr_view(panelName);
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_IsPanelOnline(std::int32_t* Value) {
  *Value = m_PanelState == 1 ? 1 : 0;
  return S_OK;
}

HRESULT CDeviceTranslator::Vrt_GetVersionInfo(std::int32_t* major, std::int32_t* minor, std::int32_t* build) {
  *major = 0;
  *minor = 0;
  *build = 0;
  // The outputs are zeroed even though the call reports E_NOTIMPL.
  return E_NOTIMPL;
}

HRESULT CDeviceTranslator::Vrt_SetPanelPassword(BSTR password) {
  m_PanelPassword = bstr_view(password);
  return S_OK;
}

}  // namespace talkgate
