// The host's device-translator interfaces, in slot order. A translator implements
// ITranslate, IComConfig, IComConfig2 and IIntercom; the host implements the outgoing
// IDistributeEvent and its extended event sink. Slot N of an interface is its Nth
// virtual function (IUnknown's three first), so no interface has a virtual destructor.
#pragma once

#include <cstdint>

#include "talkgate/host_records.h"
#include "win32/bstr.h"
#include "win32/unknown.h"

namespace talkgate {

using win32::BSTR;
using win32::GUID;
using win32::HRESULT;
using win32::IUnknown;

// Declaration order is slot order. Inserting, removing or moving a virtual function shifts every
// later slot, and a host that calls by slot position would then reach the wrong operation. The
// trailing numbers must stay in step with that order.
struct ITranslate : IUnknown {
  // Slot 3, because IUnknown's three functions occupy slots 0 to 2.
  virtual HRESULT Vrt_CreateCommunicationObject() = 0;                                   // 3
  virtual HRESULT Vrt_ConnectCommunicationManager(GUID* iid, IUnknown* pIUnknown) = 0;    // 4
  virtual HRESULT Vrt_RequireCTManager(std::int32_t* ManagerRequired) = 0;                // 5
  virtual HRESULT Vrt_InitCommunication() = 0;                                           // 6
  virtual HRESULT Vrt_InitializePanel() = 0;                                             // 7
  virtual HRESULT Vrt_SetPanelOffline() = 0;                                             // 8
  // Panel IDs cross this interface as 32 bits. NewRecord stores the channel's panel ID in the
  // 16-bit ss_AccessPanelID, so only the low 16 bits reach records.
  virtual HRESULT Vrt_SetPanelID(std::int32_t panel_id) = 0;                             // 9
  virtual HRESULT Vrt_SetEventCounter(std::int32_t vl_Counter) = 0;                      // 10
  virtual HRESULT Vrt_GetPanelID(std::int32_t* panel_id) = 0;                            // 11
  virtual HRESULT Vrt_IncrementMonitorReq() = 0;                                         // 12
  virtual HRESULT Vrt_DecrementMonitorReq() = 0;                                         // 13
  // TranslationEngine::Poll is one such poll and runs on the host's poll thread, one at a time.
  // The engine's first link step waits for kFirstStepDelay, 30, of these polls.
  virtual HRESULT Vrt_PollPanelForEvents() = 0;                                          // 14
  virtual HRESULT Vrt_UnsolicitedEventRequest(std::int32_t ll_EventNumber, std::int32_t vb_WaitForEvent) = 0;  // 15
  virtual HRESULT Vrt_GetPanelEventSerialNumber(std::int32_t* num) = 0;                  // 16
  virtual HRESULT Vrt_CloseCommunication() = 0;                                          // 17
  virtual HRESULT Vrt_GetSystemStatus(_SYSTEM_STATUS* p_Status) = 0;                     // 18
  // tm is the C library's broken-down time structure.
  virtual HRESULT Vrt_ReadClock(tm* prl_Time) = 0;                                       // 19
  virtual HRESULT Vrt_SendPanelNextDirectCmd() = 0;                                      // 20
  virtual HRESULT Vrt_SetClock(std::int32_t vl_Time, std::int32_t vb_WaitForRsp) = 0;    // 21
  virtual HRESULT Vrt_SetDBEnabledFlag(std::int32_t vb_IsDBLoggingEvents) = 0;           // 22
  virtual HRESULT Vrt_DownloadFirmware() = 0;                                            // 23
  virtual HRESULT Vrt_IsDownloadFinished() = 0;                                          // 24
  virtual HRESULT Vrt_SetDownloadInProgressState(std::int32_t State) = 0;                // 25
  virtual HRESULT Vrt_ConnectToPanel(std::int32_t vb_Connect, std::int32_t vb_GenerateEvent) = 0;  // 26
  virtual HRESULT Vrt_IssueColdStartCmd() = 0;                                           // 27
  virtual HRESULT Vrt_ResetPowerUpFlag() = 0;                                            // 28
  virtual HRESULT Vrt_SetCommunicationType(std::int32_t type) = 0;                       // 29
  virtual HRESULT Vrt_GetCommunicationType(std::int32_t* type) = 0;                      // 30
  virtual HRESULT Vrt_SetCommunicationType2(std::int32_t type) = 0;                      // 31
  virtual HRESULT Vrt_GetCommunicationType2(std::int32_t* type) = 0;                     // 32
  virtual HRESULT Vrt_SetDST(std::int32_t dst) = 0;                                      // 33
  virtual HRESULT Vrt_GetDST(std::int32_t* dst) = 0;                                     // 34
  virtual HRESULT Vrt_SetPanelState(std::int32_t state) = 0;                             // 35
  virtual HRESULT Vrt_GetPanelState(std::int32_t* state) = 0;                            // 36
  virtual HRESULT Vrt_SetDirectCmd(unsigned char* pro_Data) = 0;                         // 37
  virtual HRESULT Vrt_SetPanelType(std::int32_t type) = 0;                               // 38
  virtual HRESULT Vrt_GetPanelType(std::int32_t* type) = 0;                              // 39
  virtual HRESULT Vrt_SetPanelTZInfo(_TZI* Value) = 0;                                   // 40
  virtual HRESULT Vrt_GetPanelTZInfo(_TZI* Value) = 0;                                   // 41
  // BSTR is the platform's length-prefixed wide string. The senders build theirs from ANSI text
  // with win32::widen_ansi.
  virtual HRESULT Vrt_SetPanelName(BSTR panelName) = 0;                                  // 42
  virtual HRESULT Vrt_IsPanelOnline(std::int32_t* Value) = 0;                            // 43
  virtual HRESULT Vrt_GetVersionInfo(std::int32_t* major, std::int32_t* minor, std::int32_t* build) = 0;  // 44
  // This is the last ITranslate slot, 45, so a new entry added here would take slot 46.
  virtual HRESULT Vrt_SetPanelPassword(BSTR password) = 0;                               // 45

 protected:
  // The destructor is protected, so code that holds only this interface cannot delete the object
  // through it.
  ~ITranslate() = default;
};

// Setters and getters alternate: each Set at an odd slot is followed at the next slot by its Get,
// which takes a pointer to the same 32-bit value.
struct IComConfig : IUnknown {
  virtual HRESULT Vrt_SetComPort(std::int32_t value) = 0;        // 3
  virtual HRESULT Vrt_GetComPort(std::int32_t* value) = 0;       // 4
  virtual HRESULT Vrt_SetComPort2(std::int32_t value) = 0;       // 5
  virtual HRESULT Vrt_GetComPort2(std::int32_t* value) = 0;      // 6
  virtual HRESULT Vrt_SetBaudRate(std::int32_t value) = 0;       // 7
  virtual HRESULT Vrt_GetBaudRate(std::int32_t* value) = 0;      // 8
  virtual HRESULT Vrt_SetPanelAddress(std::int32_t value) = 0;   // 9
  virtual HRESULT Vrt_GetPanelAddress(std::int32_t* value) = 0;  // 10
  virtual HRESULT Vrt_SetPrimaryIP(std::int32_t value) = 0;      // 11
  virtual HRESULT Vrt_GetPrimaryIP(std::int32_t* value) = 0;     // 12
  virtual HRESULT Vrt_SetSecondaryIP(std::int32_t value) = 0;    // 13
  virtual HRESULT Vrt_GetSecondaryIP(std::int32_t* value) = 0;   // 14
  virtual HRESULT Vrt_SetByteSize(std::int32_t value) = 0;       // 15
  virtual HRESULT Vrt_GetByteSize(std::int32_t* value) = 0;      // 16
  virtual HRESULT Vrt_SetParity(std::int32_t value) = 0;         // 17
  virtual HRESULT Vrt_GetParity(std::int32_t* value) = 0;        // 18
  virtual HRESULT Vrt_SetStopBits(std::int32_t value) = 0;       // 19
  // Last slot, 20, after nine set-and-get pairs starting at slot 3.
  virtual HRESULT Vrt_GetStopBits(std::int32_t* value) = 0;      // 20

 protected:
  ~IComConfig() = default;
};

// Sixteen operations of one 32-bit argument each (a pointer is 32 bits on the host's
// platform). Only the seventh and eighth, the platform port, do anything here.
struct IComConfig2 : IUnknown {
  // The options are named by position. Option9 sits at slot 11 because the platform port's set and
  // get take the seventh and eighth places, slots 9 and 10.
  virtual HRESULT Vrt_Config2Option1(std::int32_t value) = 0;   // 3
  virtual HRESULT Vrt_Config2Option2(std::int32_t value) = 0;   // 4
  virtual HRESULT Vrt_Config2Option3(std::int32_t value) = 0;   // 5
  virtual HRESULT Vrt_Config2Option4(std::int32_t value) = 0;   // 6
  virtual HRESULT Vrt_Config2Option5(std::int32_t value) = 0;   // 7
  virtual HRESULT Vrt_Config2Option6(std::int32_t value) = 0;   // 8
  virtual HRESULT Vrt_SetPlatformPort(std::int32_t port) = 0;   // 9
  // The only entry of this interface that takes a pointer rather than a value.
  virtual HRESULT Vrt_GetPlatformPort(std::int32_t* port) = 0;  // 10
  virtual HRESULT Vrt_Config2Option9(std::int32_t value) = 0;   // 11
  virtual HRESULT Vrt_Config2Option10(std::int32_t value) = 0;  // 12
  virtual HRESULT Vrt_Config2Option11(std::int32_t value) = 0;  // 13
  virtual HRESULT Vrt_Config2Option12(std::int32_t value) = 0;  // 14
  virtual HRESULT Vrt_Config2Option13(std::int32_t value) = 0;  // 15
  virtual HRESULT Vrt_Config2Option14(std::int32_t value) = 0;  // 16
  virtual HRESULT Vrt_Config2Option15(std::int32_t value) = 0;  // 17
  // Slot 18: sixteen entries after IUnknown's three.
  virtual HRESULT Vrt_Config2Option16(std::int32_t value) = 0;  // 18

 protected:
  ~IComConfig2() = default;
};

struct IIntercom : IUnknown {
  // DeviceOf maps a 32-bit station number to a 16-bit device number as station + 1. Station 4
  // becomes device 5, and station 65535 wraps to device 0, the exchange's number.
  virtual HRESULT Vrt_CancelIntercomCall(std::int32_t StationNum) = 0;                                         // 3
  virtual HRESULT Vrt_PlaceIntercomCall(std::int32_t Station1, std::int32_t Station2, std::int32_t Priority) = 0;  // 4

 protected:
  ~IIntercom() = default;
};

// Implemented by the host and called by the translator, the reverse of the four interfaces above.
// The record-taking entries split by slot: slots 3, 13 and 14 take _OLDVRTMESSAGE, and slots 19 to
// 23 take _VRTMESSAGE.
struct IDistributeEvent : IUnknown {
  virtual HRESULT Vrt_DistributeVrtMessage(_OLDVRTMESSAGE* Message) = 0;                                 // 3
  virtual HRESULT Vrt_StartDatabaseThread(std::int32_t PanelID, unsigned char* DownloadArray) = 0;        // 4
  virtual HRESULT Vrt_DistributeDisplayTextMessage(BSTR Message) = 0;                                    // 5
  virtual HRESULT Vrt_WriteDownloadError(std::int32_t vi_PanelID, unsigned char* pro_Ptr, std::int32_t vi_DataSize) = 0;  // 6
  virtual HRESULT Vrt_DistributeCurrentVideoPosition(std::int32_t ErrorCode, std::int32_t CurrentPosition) = 0;           // 7
  virtual HRESULT Vrt_PanelCommunicationType(std::int32_t PanelID, std::int32_t* CommType) = 0;           // 8
  virtual HRESULT Vrt_IsTimezoneActive(std::int32_t timeZone, std::int32_t* active) = 0;                  // 9
  virtual HRESULT Vrt_StartReaderDownload(std::int32_t PanelID, std::int32_t numReaders, unsigned char* ReaderArray,
                                          unsigned char* DownloadArray) = 0;                             // 10
  virtual HRESULT Vrt_AbortDatabaseThread(std::int32_t PanelID) = 0;                                     // 11
  virtual HRESULT Vrt_WorkstationLookup(BSTR WorkstationName, std::int32_t* WorkstationID) = 0;           // 12
  virtual HRESULT Vrt_DistributeAccountMessage(BSTR AccountNum, BSTR DefaultAccountName, _OLDVRTMESSAGE* Message,
                                               BSTR TextInfo, std::int32_t DefaultTemplate) = 0;          // 13
  virtual HRESULT Vrt_DistributeVrtMessageWithText(_OLDVRTMESSAGE* Message, BSTR TextInfo) = 0;          // 14
  // badgeID here and in slot 32 are the only 64-bit arguments in this table.
  virtual HRESULT Vrt_HostBasedDecisionRequest(std::int32_t PanelID, std::int32_t readerID, std::int64_t badgeID,
                                               std::int32_t time) = 0;                                   // 15
  virtual HRESULT Vrt_UpdatePanelEventIndex(std::int32_t PanelID, std::int32_t eventIndex) = 0;           // 16
  virtual HRESULT Vrt_LookupReaderInfo(std::int32_t PanelID, std::int32_t readerID, _READER_INFO* readerInfo) = 0;  // 17
  virtual HRESULT Vrt_LookupWorldTZ(std::int32_t PanelID, _TZI* tzInfo) = 0;                             // 18
  // Takes the same _VRTMESSAGE as slot 21, but with no text.
  virtual HRESULT Vrt_DistributeVrtMessageEx(_VRTMESSAGE* Message) = 0;                                  // 19
  virtual HRESULT Vrt_DistributeAccountMessageEx(BSTR AccountNum, BSTR DefaultAccountName, _VRTMESSAGE* Message,
                                                 BSTR TextInfo, std::int32_t DefaultTemplate) = 0;        // 20
  // DeliverText sends alarm-monitor records through this slot after setting sb_AssociatedText to
  // 1, with the text widened from ANSI. Free text is at most 1999 bytes before widening.
  virtual HRESULT Vrt_DistributeVrtMessageWithTextEx(_VRTMESSAGE* Message, BSTR TextInfo) = 0;           // 21
  virtual HRESULT Vrt_DistributeSNMPAgentMessageEx(BSTR Address, BSTR DefaultAgentName, _VRTMESSAGE* Message,
                                                   BSTR TextInfo, std::int32_t ManagerID) = 0;            // 22
  virtual HRESULT Vrt_DistributeOPCMessageEx(BSTR OPCSource, _VRTMESSAGE* Message, BSTR TextInfo) = 0;   // 23
  virtual HRESULT Vrt_UpdateRecordedFlashSize(std::int32_t PanelID, std::int32_t newFlashSize) = 0;       // 24
  virtual HRESULT Vrt_UpdateRecordedDipSwitchSettings(std::int32_t PanelID, std::int32_t newDipSwitchSettings) = 0;  // 25
  virtual HRESULT Vrt_UpdateRecordedFirmwareRev(std::int32_t PanelID, BSTR newFirmwareRev) = 0;           // 26
  virtual HRESULT Vrt_UpdateNextConnectionDowngradable(std::int32_t PanelID, std::int32_t vb_NextConnectionDowngradable) = 0;  // 27
  virtual HRESULT Vrt_UpdateMasterKeyUpdatePending(std::int32_t PanelID, std::int32_t vb_MasterKeyUpdatePending) = 0;  // 28
  virtual HRESULT Vrt_UpdateClearPreviousMasterKey(std::int32_t PanelID) = 0;                            // 29
  virtual HRESULT Vrt_LookupMasterKey(std::int32_t PanelID, std::int32_t segmentID, std::int32_t whichkey,
                                      std::int32_t allocatedBytes, std::int32_t* MasterKeySize,
                                      unsigned char* MasterKey) = 0;                                    // 30
  virtual HRESULT Vrt_IsSelectiveDownloadPanel(std::int32_t PanelID, std::int32_t* selectiveDownloadPanel) = 0;  // 31
  virtual HRESULT Vrt_UpdateBadgeRemainingUses(std::int32_t PanelID, std::int64_t badgeID, std::int32_t usesLeft,
                                               std::int32_t updateFailedRPC) = 0;                        // 32
  virtual HRESULT Vrt_LookupFIPSModeMasterKey(std::int32_t whichkey, std::int32_t allocatedBytes,
                                              std::int32_t* MasterKeySize, unsigned char* MasterKey) = 0;  // 33
  virtual HRESULT Vrt_LookupFIPSModeParameters(std::int32_t PanelID,
                                               _FIPS_MODE_CONTROLLER_ENCRTYPTION_PARAMS* fipsPARAMS) = 0;  // 34

 protected:
  // As with the translator's interfaces, the destructor is protected and non-virtual, so the
  // host's object cannot be deleted through this pointer.
  ~IDistributeEvent() = default;
};

// The host's extended event sink, asked of the advised IDistributeEvent sink. Its
// table begins with IDistributeEvent; entries 36 to 74 are the host's own and are not
// called by the translator; the 75th entry takes a widened message.
struct IHostEventSink : IDistributeEvent {
  // These are placeholders that only hold slots. Entry numbers count from 1, while the slot
  // comments above count from 0. IDistributeEvent ends at slot 34, so HostEntry36 is slot 35 and
  // HostEntry74 is slot 73, which puts the widened-message entry at slot 74, the 75th.
  virtual HRESULT HostEntry36() = 0;
  virtual HRESULT HostEntry37() = 0;
  virtual HRESULT HostEntry38() = 0;
  virtual HRESULT HostEntry39() = 0;
  virtual HRESULT HostEntry40() = 0;
  virtual HRESULT HostEntry41() = 0;
  virtual HRESULT HostEntry42() = 0;
  virtual HRESULT HostEntry43() = 0;
  virtual HRESULT HostEntry44() = 0;
  virtual HRESULT HostEntry45() = 0;
  virtual HRESULT HostEntry46() = 0;
  virtual HRESULT HostEntry47() = 0;
  virtual HRESULT HostEntry48() = 0;
  virtual HRESULT HostEntry49() = 0;
  virtual HRESULT HostEntry50() = 0;
  virtual HRESULT HostEntry51() = 0;
  virtual HRESULT HostEntry52() = 0;
  virtual HRESULT HostEntry53() = 0;
  virtual HRESULT HostEntry54() = 0;
  virtual HRESULT HostEntry55() = 0;
  virtual HRESULT HostEntry56() = 0;
  virtual HRESULT HostEntry57() = 0;
  virtual HRESULT HostEntry58() = 0;
  virtual HRESULT HostEntry59() = 0;
  virtual HRESULT HostEntry60() = 0;
  virtual HRESULT HostEntry61() = 0;
  virtual HRESULT HostEntry62() = 0;
  virtual HRESULT HostEntry63() = 0;
  virtual HRESULT HostEntry64() = 0;
  virtual HRESULT HostEntry65() = 0;
  virtual HRESULT HostEntry66() = 0;
  virtual HRESULT HostEntry67() = 0;
  virtual HRESULT HostEntry68() = 0;
  virtual HRESULT HostEntry69() = 0;
  virtual HRESULT HostEntry70() = 0;
  virtual HRESULT HostEntry71() = 0;
  virtual HRESULT HostEntry72() = 0;
  virtual HRESULT HostEntry73() = 0;
  // The last placeholder. All 39 are needed, since removing or adding one moves the
  // widened-message entry off the 75th place.
  virtual HRESULT HostEntry74() = 0;
  // Entry 75: the widened message with two optional texts and a 32-bit value;
  // a negative result is failure.
  virtual HRESULT Vrt_DistributeWidenedMessage(WidenedVrtMessage* Message, BSTR Text1, BSTR Text2,
                                               std::int32_t Value) = 0;

 protected:
  // Same rule as the base interface, and HostEventSinkBase follows it with its own protected
  // destructor.
  ~IHostEventSink() = default;
};

}  // namespace talkgate
