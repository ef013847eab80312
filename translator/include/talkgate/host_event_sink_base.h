// HostEventSinkBase: the host's extended event sink with every operation refused
// (E_NOTIMPL). A host-side sink derives from it and overrides only what it serves, as a
// rule the operations the translator calls: Vrt_DistributeVrtMessageWithTextEx,
// Vrt_DistributeDisplayTextMessage and the widened message of the 75th entry.
#pragma once

#include "talkgate/host_interfaces.h"

namespace talkgate {

// The overrides may be listed in any order, because slot positions come from the declarations in
// IHostEventSink, not from this class. Every HostEntry placeholder is covered below, so a derived
// sink need not repeat any of them.
class HostEventSinkBase : public IHostEventSink {
 public:
  HRESULT Vrt_DistributeDisplayTextMessage(BSTR) override { return win32::E_NOTIMPL; }
  // DeliverText sends alarm-monitor records with text through this entry and does not read the
  // result it returns.
  HRESULT Vrt_DistributeVrtMessageWithTextEx(_VRTMESSAGE*, BSTR) override { return win32::E_NOTIMPL; }
  // DistributeWidened returns this entry's result unchanged, so a sink that keeps this refusal
  // makes it report E_NOTIMPL, which is a failure code.
  HRESULT Vrt_DistributeWidenedMessage(WidenedVrtMessage*, BSTR, BSTR, std::int32_t) override {
    return win32::E_NOTIMPL;
  }
  // HostEventSenders builds only _VRTMESSAGE records, so none of its sends reach the
  // _OLDVRTMESSAGE entries.
  HRESULT Vrt_DistributeVrtMessage(_OLDVRTMESSAGE*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_StartDatabaseThread(std::int32_t, unsigned char*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_WriteDownloadError(std::int32_t, unsigned char*, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_DistributeCurrentVideoPosition(std::int32_t, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_PanelCommunicationType(std::int32_t, std::int32_t*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_IsTimezoneActive(std::int32_t, std::int32_t*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_StartReaderDownload(std::int32_t, std::int32_t, unsigned char*, unsigned char*) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_AbortDatabaseThread(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_WorkstationLookup(BSTR, std::int32_t*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_DistributeAccountMessage(BSTR, BSTR, _OLDVRTMESSAGE*, BSTR, std::int32_t) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_DistributeVrtMessageWithText(_OLDVRTMESSAGE*, BSTR) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_HostBasedDecisionRequest(std::int32_t, std::int32_t, std::int64_t, std::int32_t) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_UpdatePanelEventIndex(std::int32_t, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_LookupReaderInfo(std::int32_t, std::int32_t, _READER_INFO*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_LookupWorldTZ(std::int32_t, _TZI*) override { return win32::E_NOTIMPL; }
  // Slot 19, the plain Ex form, is a separate entry from the text-bearing slot 21, and overriding
  // one does not serve the other.
  HRESULT Vrt_DistributeVrtMessageEx(_VRTMESSAGE*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_DistributeAccountMessageEx(BSTR, BSTR, _VRTMESSAGE*, BSTR, std::int32_t) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_DistributeSNMPAgentMessageEx(BSTR, BSTR, _VRTMESSAGE*, BSTR, std::int32_t) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_DistributeOPCMessageEx(BSTR, _VRTMESSAGE*, BSTR) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateRecordedFlashSize(std::int32_t, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateRecordedDipSwitchSettings(std::int32_t, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateRecordedFirmwareRev(std::int32_t, BSTR) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateNextConnectionDowngradable(std::int32_t, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateMasterKeyUpdatePending(std::int32_t, std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateClearPreviousMasterKey(std::int32_t) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_LookupMasterKey(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*,
                              unsigned char*) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_IsSelectiveDownloadPanel(std::int32_t, std::int32_t*) override { return win32::E_NOTIMPL; }
  HRESULT Vrt_UpdateBadgeRemainingUses(std::int32_t, std::int64_t, std::int32_t, std::int32_t) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_LookupFIPSModeMasterKey(std::int32_t, std::int32_t, std::int32_t*, unsigned char*) override {
    return win32::E_NOTIMPL;
  }
  HRESULT Vrt_LookupFIPSModeParameters(std::int32_t, _FIPS_MODE_CONTROLLER_ENCRTYPTION_PARAMS*) override {
    return win32::E_NOTIMPL;
  }
// Pastes N into HostEntryN. Because of the override keyword, a number with no matching placeholder
// in IHostEventSink is a compile error.
#define TALKGATE_HOST_ENTRY(n) \
  HRESULT HostEntry##n() override { return win32::E_NOTIMPL; }
  // There are thirty-nine overrides, 36 through 74 inclusive, one for each placeholder. Dropping
  // one would leave that pure virtual for every derived sink to supply.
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

 protected:
  // Protected and non-virtual, as in the interfaces, so code outside the derived classes cannot
  // destroy a sink through this type.
  ~HostEventSinkBase() = default;
};

}  // namespace talkgate
