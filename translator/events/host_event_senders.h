// HostEventSenders: the twelve senders through which everything the translator
// reports reaches the host. Each fills one _VRTMESSAGE (size, next serial number,
// time, panel ID and the sender's own fields) and delivers it either as an
// alarm-monitor event with text (through the sink's Vrt_DistributeVrtMessageWithTextEx)
// or as a status change (through the channel's DistributeMessage).
//
// Device arguments are host device numbers: a station number + 1, cut to 16 bits
// (the called party of a call event keeps 32 bits);
// device 0 is the intercom exchange. Senders take no lock of their own and may be
// called with the station and call locks held. They run on the host's poll thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/translator_log.h"
#include "talkgate/host_interfaces.h"

namespace talkgate {

// What the senders need of the translator template.
class HostEventChannel {
 public:
  virtual std::int32_t PanelId() const = 0;
  virtual std::uint32_t NextSerialNumber() = 0;
  // The host's extended event sink, or null while none is advised.
  virtual IHostEventSink* EventSink() const = 0;
  // Delivers a record as a widened status message; fails at once without a sink.
  virtual HRESULT DistributeMessage(const _VRTMESSAGE& message) = 0;

 protected:
  ~HostEventChannel() = default;
};

// The system time as the kernel last ticked it (a few milliseconds behind at most), as
// the host platform's own local-time reads are: a fraction of the cost of the exact
// clock, and records carry whole seconds.
std::chrono::system_clock::time_point TickClockNow();

// Station number to host device number: + 1, cut to 16 bits.
inline std::int16_t DeviceOf(std::int32_t station) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(station) + 1u);
}

class HostEventSenders {
 public:
  // A plain function: it is read for every record.
  using Clock = std::chrono::system_clock::time_point (*)();

  HostEventSenders(HostEventChannel& channel, const TranslatorLog& log, Clock clock = TickClockNow);

  void SendPrivateCallToAlarmMonitor(std::int16_t caller, std::int32_t called);
  void SendCallDisconnectedToAlarmMonitor(std::int16_t caller, std::int32_t called);
  void SendCallIntercomFunctionToAlarmMonitor(std::int16_t device, std::int32_t function_code);
  void SendCallEstablishedToAlarmMonitor(std::int16_t caller, std::int32_t called);
  void SendCallQueuedToAlarmMonitor(std::int16_t caller, std::int32_t called);
  void SendExchangeErrorToAlarmMonitor(std::int16_t device, std::int32_t line_code);
  void SendCallQueuedRemovedToAlarmMonitor(std::int16_t caller, std::int32_t called);
  void SendTextToAlarmMonitor(std::string text);
  void SendLineErrorToIconMap(std::int16_t device, std::int32_t error);
  void SendConnectedStateToIconMap(std::int16_t device, std::int32_t state);
  void SendQueuedStateToIconMap(std::int16_t device, std::int32_t state);
  void SendAnalyticEventToIconMap(std::int16_t device, std::int32_t on);

 private:
  _VRTMESSAGE NewRecord();
  void SendCallEvent(const char* sender, std::int16_t event_id, const char* format, std::int16_t caller,
                     std::int32_t called);
  void DeliverText(const char* sender, _VRTMESSAGE& record, const std::string& text);
  void DeliverStatus(std::int16_t device, std::uint32_t status_type, std::uint32_t status);
  std::uint32_t TimeNow();

  HostEventChannel& channel_;
  const TranslatorLog& log_;
  Clock clock_;
  // sl_Time counts whole seconds: the local-time conversion runs once per second of the
  // clock, not once per record (a poll can send one record per station).
  std::chrono::sys_seconds stamped_second_ = std::chrono::sys_seconds::min();
  std::uint32_t stamped_time_ = 0;
};

// sl_Time: universal seconds since 1970 of a local date and time and its bias, or
// 0xFFFFFFFF when the date cannot be expressed (year outside 1970-2037 and the like).
std::uint32_t HostEventTime(const win32::SYSTEMTIME& local, std::int32_t bias_minutes);

}  // namespace talkgate
