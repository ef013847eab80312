// RecordingSink: a host event sink for tests. It answers IDistributeEvent and the
// host's extended sink interface and records every message it is given, with the
// record's bytes and its text, in arrival order. Everything else answers E_NOTIMPL.
//
// Not thread-safe: the translator calls its sink on the host's poll thread.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "talkgate/host_interfaces.h"
#include "events/host_event_senders.h"
#include "events/widened_message.h"
#include "talkgate/identifiers.h"
#include "win32/text.h"

namespace talkgate::test {

struct RecordedEvent {
  enum class Via { TextEx, DisplayText, Widened } via = Via::TextEx;
  _VRTMESSAGE record{};           // TextEx
  WidenedVrtMessage widened{};    // Widened
  std::string text;               // TextEx, DisplayText (UTF-8)

  // Status fields of a widened status message.
  std::uint32_t status_type() const { return word(56); }
  std::uint32_t status() const { return word(64); }
  std::int16_t widened_device() const {
    std::int16_t device;
    std::memcpy(&device, widened.header + offsetof(_VRTMESSAGE, sb_DeviceID), 2);
    return device;
  }
  std::uint32_t word(std::size_t offset) const {
    std::uint32_t value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&widened) + offset, 4);
    return value;
  }
};

class RecordingSink final : public IHostEventSink {
 public:
  // offer_host_sink false: answers only IDistributeEvent, as a sink of an older host would.
  explicit RecordingSink(bool offer_host_sink = true) : offer_host_sink_(offer_host_sink) {}

  std::vector<RecordedEvent> events;
  std::uint32_t refs = 1;

  HRESULT QueryInterface(win32::REFIID iid, void** object) override {
    if (iid == win32::IID_IUnknown || iid == IID_IDistributeEvent || (offer_host_sink_ && iid == IID_IHostEventSink)) {
      *object = static_cast<IHostEventSink*>(this);
      AddRef();
      return win32::S_OK;
    }
    *object = nullptr;
    return win32::E_NOINTERFACE;
  }
  win32::ULONG AddRef() override { return ++refs; }
  win32::ULONG Release() override { return --refs; }

  HRESULT Vrt_DistributeDisplayTextMessage(BSTR Message) override {
    RecordedEvent event;
    event.via = RecordedEvent::Via::DisplayText;
    event.text = win32::utf16_to_utf8(win32::bstr_view(Message));
    events.push_back(event);
    return win32::S_OK;
  }
  HRESULT Vrt_DistributeVrtMessageWithTextEx(_VRTMESSAGE* Message, BSTR TextInfo) override {
    RecordedEvent event;
    event.via = RecordedEvent::Via::TextEx;
    event.record = *Message;
    event.text = win32::utf16_to_utf8(win32::bstr_view(TextInfo));
    events.push_back(event);
    return win32::S_OK;
  }
  HRESULT Vrt_DistributeWidenedMessage(WidenedVrtMessage* Message, BSTR, BSTR, std::int32_t) override {
    RecordedEvent event;
    event.via = RecordedEvent::Via::Widened;
    event.widened = *Message;
    events.push_back(event);
    return win32::S_OK;
  }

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
#define TALKGATE_HOST_ENTRY(n) \
  HRESULT HostEntry##n() override { return win32::E_NOTIMPL; }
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
  bool offer_host_sink_;
};

// A HostEventChannel over a sink, as the translator template provides one.
class RecordingChannel final : public HostEventChannel {
 public:
  explicit RecordingChannel(IHostEventSink* sink, std::int32_t panel_id = 7) : sink_(sink), panel_id_(panel_id) {}
  std::int32_t PanelId() const override { return panel_id_; }
  std::uint32_t NextSerialNumber() override { return ++serial_; }
  IHostEventSink* EventSink() const override { return sink_; }
  HRESULT DistributeMessage(const _VRTMESSAGE& message) override {
    return DistributeWidened(sink_, message, [this] { return NextSerialNumber(); });
  }
  void set_sink(IHostEventSink* sink) { sink_ = sink; }

 private:
  IHostEventSink* sink_;
  std::int32_t panel_id_;
  std::uint32_t serial_ = 0;
};

}  // namespace talkgate::test
