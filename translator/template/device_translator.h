// CDeviceTranslator: the host's generic device translator. It implements ITranslate and
// IComConfig by storing and returning its members, runs the few generic sequences
// (panel start, panel offline, init failure, close step), numbers host events and
// carries the IDistributeEvent connection point through which the host advises its
// event sink. A translator class derives from it, overrides the InitCommunication hook,
// replaces the ITranslate operations it serves itself and implements IUnknown.
//
// Thread safety: the host serialises calls on one object; the serial number and the
// monitor-request count are guarded by the template lock, so NextSerialNumber may be
// called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "com/distribute_event_point.h"
#include "events/host_event_senders.h"
#include "talkgate/host_interfaces.h"
#include "win32/com_ptr.h"
#include "win32/connection_point.h"

namespace talkgate {

class CDeviceTranslator : public win32::IConnectionPointContainer,
                          public IComConfig,
                          public ITranslate,
                          public HostEventChannel {
 public:
  CDeviceTranslator();
  CDeviceTranslator(const CDeviceTranslator&) = delete;
  CDeviceTranslator& operator=(const CDeviceTranslator&) = delete;

  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(win32::IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(win32::REFIID iid, win32::IConnectionPoint** point) override;

  // ITranslate (the operations a translator class replaces stay abstract here)
  HRESULT Vrt_ConnectCommunicationManager(GUID* iid, IUnknown* pIUnknown) override;
  HRESULT Vrt_RequireCTManager(std::int32_t* ManagerRequired) override;
  HRESULT Vrt_InitCommunication() override;
  HRESULT Vrt_InitializePanel() override;
  HRESULT Vrt_SetPanelOffline() override;
  HRESULT Vrt_SetPanelID(std::int32_t panel_id) override;
  HRESULT Vrt_SetEventCounter(std::int32_t vl_Counter) override;
  HRESULT Vrt_GetPanelID(std::int32_t* panel_id) override;
  HRESULT Vrt_IncrementMonitorReq() override;
  HRESULT Vrt_DecrementMonitorReq() override;
  HRESULT Vrt_UnsolicitedEventRequest(std::int32_t ll_EventNumber, std::int32_t vb_WaitForEvent) override;
  HRESULT Vrt_GetPanelEventSerialNumber(std::int32_t* num) override;
  HRESULT Vrt_ReadClock(tm* prl_Time) override;
  HRESULT Vrt_SendPanelNextDirectCmd() override;
  HRESULT Vrt_SetClock(std::int32_t vl_Time, std::int32_t vb_WaitForRsp) override;
  HRESULT Vrt_SetDBEnabledFlag(std::int32_t vb_IsDBLoggingEvents) override;
  HRESULT Vrt_DownloadFirmware() override;
  HRESULT Vrt_IsDownloadFinished() override;
  HRESULT Vrt_SetDownloadInProgressState(std::int32_t State) override;
  HRESULT Vrt_ConnectToPanel(std::int32_t vb_Connect, std::int32_t vb_GenerateEvent) override;
  HRESULT Vrt_IssueColdStartCmd() override;
  HRESULT Vrt_ResetPowerUpFlag() override;
  HRESULT Vrt_SetCommunicationType(std::int32_t type) override;
  HRESULT Vrt_GetCommunicationType(std::int32_t* type) override;
  HRESULT Vrt_SetCommunicationType2(std::int32_t type) override;
  HRESULT Vrt_GetCommunicationType2(std::int32_t* type) override;
  HRESULT Vrt_SetDST(std::int32_t dst) override;
  HRESULT Vrt_GetDST(std::int32_t* dst) override;
  HRESULT Vrt_SetPanelState(std::int32_t state) override;
  HRESULT Vrt_GetPanelState(std::int32_t* state) override;
  HRESULT Vrt_SetDirectCmd(unsigned char* pro_Data) override;
  HRESULT Vrt_SetPanelType(std::int32_t type) override;
  HRESULT Vrt_GetPanelType(std::int32_t* type) override;
  HRESULT Vrt_SetPanelTZInfo(_TZI* Value) override;
  HRESULT Vrt_GetPanelTZInfo(_TZI* Value) override;
  HRESULT Vrt_SetPanelName(BSTR panelName) override;
  HRESULT Vrt_IsPanelOnline(std::int32_t* Value) override;
  HRESULT Vrt_GetVersionInfo(std::int32_t* major, std::int32_t* minor, std::int32_t* build) override;
  HRESULT Vrt_SetPanelPassword(BSTR password) override;

  // IComConfig
  HRESULT Vrt_SetComPort(std::int32_t value) override;
  HRESULT Vrt_GetComPort(std::int32_t* value) override;
  HRESULT Vrt_SetComPort2(std::int32_t value) override;
  HRESULT Vrt_GetComPort2(std::int32_t* value) override;
  HRESULT Vrt_SetBaudRate(std::int32_t value) override;
  HRESULT Vrt_GetBaudRate(std::int32_t* value) override;
  HRESULT Vrt_SetPanelAddress(std::int32_t value) override;
  HRESULT Vrt_GetPanelAddress(std::int32_t* value) override;
  HRESULT Vrt_SetPrimaryIP(std::int32_t value) override;
  HRESULT Vrt_GetPrimaryIP(std::int32_t* value) override;
  HRESULT Vrt_SetSecondaryIP(std::int32_t value) override;
  HRESULT Vrt_GetSecondaryIP(std::int32_t* value) override;
  HRESULT Vrt_SetByteSize(std::int32_t value) override;
  HRESULT Vrt_GetByteSize(std::int32_t* value) override;
  HRESULT Vrt_SetParity(std::int32_t value) override;
  HRESULT Vrt_GetParity(std::int32_t* value) override;
  HRESULT Vrt_SetStopBits(std::int32_t value) override;
  HRESULT Vrt_GetStopBits(std::int32_t* value) override;

  // HostEventChannel: what the host event senders need.
  std::int32_t PanelId() const override { return m_PanelId; }
  std::uint32_t NextSerialNumber() override;
  IHostEventSink* EventSink() const override { return m_pDistributeEvent.get(); }
  HRESULT DistributeMessage(const _VRTMESSAGE& message) override;

  // The connection point's view of the object.
  IUnknown* ControllingUnknown() { return static_cast<ITranslate*>(this); }
  void SetEventSink(win32::ComPtr<IHostEventSink> sink) { m_pDistributeEvent = std::move(sink); }

 protected:
  ~CDeviceTranslator() = default;

  // Hook behind Vrt_InitCommunication: non-zero on success.
  virtual std::int32_t InitCommunication() { return 1; }
  // Close step of Vrt_CloseCommunication: host event 76, success.
  std::int32_t CloseCommunicationStep();
  void SendTemplateEvent(std::int16_t event_id);

  std::int32_t m_PanelId = 0;
  std::int32_t m_PanelState = 0;
  std::int32_t m_CommunicationType = 0;
  std::int32_t m_CommunicationType2 = 0;
  std::int32_t m_EventStorageInPanel = 0;
  win32::ComPtr<IUnknown> m_pCommObject;
  win32::ComPtr<IUnknown> m_pCommObject2;
  win32::ComPtr<IHostEventSink> m_pDistributeEvent;
  DistributeEventPoint m_ConnectionPoint;

 private:
  std::mutex m_TemplateLock;  // guards m_EventSerial and m_MonitorRequests
  std::uint32_t m_EventSerial = 0;
  std::int32_t m_MonitorRequests = 0;
  bool m_bUnsolicitedEvents = false;
  std::int32_t m_ComPort = 0;
  std::int32_t m_ComPort2 = 0;
  std::int32_t m_BaudRate = 9600;
  std::int32_t m_PanelAddress = 0;
  std::int32_t m_PrimaryIP = 0;
  std::int32_t m_SecondaryIP = 0;
  std::int32_t m_ByteSize = 0;
  std::int32_t m_Parity = 0;
  std::int32_t m_StopBits = 0;
  std::int32_t m_Dst = 0;
  std::int32_t m_PanelType = 0;
  std::int32_t m_DbEnabled = 0;
  std::int32_t m_DownloadInProgress = 0;
  _TZI m_TimeZone{};
  std::u16string m_PanelName;
  std::u16string m_PanelPassword;
};

}  // namespace talkgate
