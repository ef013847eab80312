// RecordingSink: a host event sink for tests. It answers IDistributeEvent and the
// host's extended sink interface and records every message it is given, with the
// record's bytes and its text, in arrival order. Everything else answers E_NOTIMPL.
//
// Not thread-safe: the translator calls its sink on the host's poll thread.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "talkgate/host_event_sink_base.h"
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

class RecordingSink final : public HostEventSinkBase {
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
