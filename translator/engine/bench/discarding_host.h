// The host's side of the benchmarks: an event channel and sink that take every record
// and keep nothing but a count. What the host does with a record is the host's cost;
// these measure the translator's.
//
// Not thread-safe: the poll thread alone sends host events.
#pragma once

#include <cstdint>

#include "events/host_event_senders.h"
#include "talkgate/host_event_sink_base.h"

namespace talkgate::bench {

class DiscardingSink final : public HostEventSinkBase {
 public:
  HRESULT QueryInterface(win32::REFIID, void** object) override {
    *object = nullptr;
    return win32::E_NOINTERFACE;
  }
  win32::ULONG AddRef() override { return 1; }
  win32::ULONG Release() override { return 1; }
  HRESULT Vrt_DistributeVrtMessageWithTextEx(_VRTMESSAGE*, BSTR) override { return win32::S_OK; }
};

// Alarm-monitor events with text go to the sink, status changes to DistributeMessage.
class DiscardingChannel final : public HostEventChannel {
 public:
  std::int32_t PanelId() const override { return 1; }
  std::uint32_t NextSerialNumber() override { return ++records_; }
  IHostEventSink* EventSink() const override { return &sink_; }
  HRESULT DistributeMessage(const _VRTMESSAGE&) override { return win32::S_OK; }

  // Records sent so far, of either kind.
  std::uint32_t records() const { return records_; }

 private:
  mutable DiscardingSink sink_;
  std::uint32_t records_ = 0;
};

}  // namespace talkgate::bench
