/*
 * Turns each translator report into one host record and delivers it. NewRecord starts every record
 * from a zeroed copy and stamps it with its size, the channel's next serial number, the cached
 * local time and the panel ID. Each sender then fills in its own event fields. Alarm-monitor
 * events carry text and go through DeliverText, which uses the sink's text-bearing entry or, when
 * no sink is advised, the channel's plain DistributeMessage. Icon-map senders build status-change
 * records in DeliverStatus and always use the channel. Texts show station numbers, so each device
 * is printed minus one.
 */
#include "events/host_event_senders.h"

#include <fmt/format.h>

#include <cstring>
#include <ctime>

#include "win32/local_time.h"
#include "win32/text.h"

namespace talkgate {

using namespace host_codes;

namespace {

// SendTextToAlarmMonitor cuts free text to this many bytes before it is widened: a 2500-byte text
// keeps only its first 1999 bytes.
constexpr std::size_t kTextLimit = 1999;

// Every byte of a new record is 0, padding included. Copied rather than cleared:
// a fixed-size copy is a few vector moves, a clear a string instruction that costs more.
constexpr _VRTMESSAGE kBlankRecord{};

}  // namespace

// Adds the coarse reading's whole seconds and nanoseconds, then casts the sum to the clock's own
// tick. now starts zeroed, so a reading left unfilled yields the epoch.
std::chrono::system_clock::time_point TickClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                                       std::chrono::nanoseconds(now.tv_nsec)));
}

HostEventSenders::HostEventSenders(HostEventChannel& channel, const TranslatorLog& log, Clock clock)
    : channel_(channel), log_(log), clock_(clock) {}

_VRTMESSAGE HostEventSenders::NewRecord() {
  _VRTMESSAGE record;
  std::memcpy(&record, &kBlankRecord, sizeof record);
  record.sl_Size = sizeof(_VRTMESSAGE);
  // Every record takes its serial number here, before any delivery is tried, so a record that
  // never reaches the host still uses one up.
  record.sl_SerialNumber = channel_.NextSerialNumber();
  record.sl_Time = TimeNow();
  // The panel ID is narrowed to 16 bits and only the low bits survive: 70000 becomes 4464.
  record.ss_AccessPanelID = static_cast<std::int16_t>(channel_.PanelId());
  return record;
}

std::uint32_t HostEventSenders::TimeNow() {
  const auto now = clock_();
  const auto second = std::chrono::floor<std::chrono::seconds>(now);
  if (second != stamped_second_) {
    stamped_second_ = second;
    stamped_time_ = HostEventTime(win32::local_time_at(now), win32::local_bias_minutes(now));
  }
  return stamped_time_;
}

// The sender name only labels the debug line for the no-sink case. In that case the record goes to
// DistributeMessage without its text, and sb_AssociatedText is left at 0.
void HostEventSenders::DeliverText(const char* sender, _VRTMESSAGE& record, const std::string& text) {
  IHostEventSink* sink = channel_.EventSink();
  if (!sink) {
    log_.debug([&] { return fmt::format("{}: m_pDistributeEvent is NULL", sender); });
    channel_.DistributeMessage(record);
    return;
  }
  record.sb_AssociatedText = 1;
  win32::Bstr bstr(win32::widen_ansi(text));
  sink->Vrt_DistributeVrtMessageWithTextEx(&record, bstr.get());
}

// Status-change records carry no text. Their type and value sit in us_StatusRequest, which Widen
// lays out anew for the host.
void HostEventSenders::DeliverStatus(std::int16_t device, std::uint32_t status_type, std::uint32_t status) {
  _VRTMESSAGE record = NewRecord();
  record.sb_MessageType = kStatusChange;
  record.sb_DeviceID = device;
  record.sb_EventDataType = kDataStatus;
  record.su_EventData.us_StatusRequest.sl_StatusType = status_type;
  record.su_EventData.us_StatusRequest.sl_Status = status;
  channel_.DistributeMessage(record);
}

void HostEventSenders::SendCallEvent(const char* sender, std::int16_t event_id, const char* format,
                                     std::int16_t caller, std::int32_t called) {
  _VRTMESSAGE record = NewRecord();
  record.sb_MessageType = kAlarmMonitorEvent;
  record.sb_EventType = kIntercomEvent;
  record.sb_EventID = event_id;
  record.sb_EventDataType = kDataIntercom;
  record.sb_DeviceID = caller;
  record.su_EventData.us_IntercomData.sl_IntercomData = static_cast<std::uint32_t>(called);
  // Device numbers wrap as station numbers do; so does the way back to the station.
  const auto called_station = static_cast<std::int32_t>(static_cast<std::uint32_t>(called) - 1u);
  // caller is promoted to int before the subtraction, so it never wraps, while the called party
  // wraps through unsigned. Device 5 calling device 8 prints [4 -> 7], and device 0 prints as -1
  // on either side.
  DeliverText(sender, record, fmt::format(fmt::runtime(format), caller - 1, called_station));
}

// The five call senders differ only in event ID, debug label and text, and each passes caller and
// called straight to SendCallEvent.
void HostEventSenders::SendPrivateCallToAlarmMonitor(std::int16_t caller, std::int32_t called) {
  SendCallEvent("SendPrivateCallToAlarmMonitor", 2, "Call to Private Subscriber [{} -> {}]", caller, called);
}

void HostEventSenders::SendCallDisconnectedToAlarmMonitor(std::int16_t caller, std::int32_t called) {
  SendCallEvent("SendCallDisconnectedToAlarmMonitor", 4, "Call Disconnected [{} -> {}]", caller, called);
}

void HostEventSenders::SendCallEstablishedToAlarmMonitor(std::int16_t caller, std::int32_t called) {
  SendCallEvent("SendCallEstablishedToAlarmMonitor", 15, "Call Established [{} -> {}]", caller, called);
}

void HostEventSenders::SendCallQueuedToAlarmMonitor(std::int16_t caller, std::int32_t called) {
  SendCallEvent("SendCallQueuedToAlarmMonitor", 19, "Call Queued [{} -> {}]", caller, called);
}

void HostEventSenders::SendCallQueuedRemovedToAlarmMonitor(std::int16_t caller, std::int32_t called) {
  SendCallEvent("SendCallQueuedRemovedToAlarmMonitor", 21, "Call Removed from Queue [{} -> {}]", caller, called);
}

// sb_MessageType is not set here, so it stays 0 from the blank record. The function code travels
// in parameter 1, and a negative code is sent as its unsigned bit pattern.
void HostEventSenders::SendCallIntercomFunctionToAlarmMonitor(std::int16_t device, std::int32_t function_code) {
  _VRTMESSAGE record = NewRecord();
  record.sb_EventType = kIntercomEvent;
  record.sb_EventID = 5;
  record.sb_EventDataType = kDataNone;
  record.sb_DeviceID = device;
  record.sb_EventParam = 1;
  record.sl_EventParamValue = static_cast<std::uint32_t>(function_code);
  DeliverText("SendCallIntercomFunctionToAlarmMonitor", record,
              fmt::format("Intercom Function [{}]. Caller: {}", function_code, device - 1));
}

void HostEventSenders::SendExchangeErrorToAlarmMonitor(std::int16_t device, std::int32_t line_code) {
  _VRTMESSAGE record = NewRecord();
  record.sb_EventType = kIntercomEvent;
  record.sb_EventID = 20;
  record.sb_EventDataType = kDataNone;
  record.sb_DeviceID = device;
  record.sb_EventParam = 1;
  record.sl_EventParamValue = static_cast<std::uint32_t>(line_code);
  // Only kLineOk gives the OK text; any other code reads as a line error. sb_EventID stays 20 in
  // both cases.
  const char* format = line_code == static_cast<std::int32_t>(kLineOk) ? "Line OK detected [{}]" : "Line error detected [{}]";
  DeliverText("SendExchangeErrorToAlarmMonitor", record, fmt::format(fmt::runtime(format), device - 1));
}

void HostEventSenders::SendTextToAlarmMonitor(std::string text) {
  _VRTMESSAGE record = NewRecord();
  record.sb_EventType = kFreeText;
  record.sb_EventDataType = kDataEmpty;
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  DeliverText("SendTextToAlarmMonitor", record, text);
}

void HostEventSenders::SendLineErrorToIconMap(std::int16_t device, std::int32_t error) {
  log_.debug([&] {
    return fmt::format("CTalkgateTrans::SendLineErrorToIconMap {}. Device: {} ",
                       error ? "set Line error on" : "set Line Error off", device - 1);
  });
  // The status is the inverse of error: any nonzero error sends 0, and zero sends 1.
  DeliverStatus(device, kStatusLine, error ? 0 : 1);
}

void HostEventSenders::SendConnectedStateToIconMap(std::int16_t device, std::int32_t state) {
  DeliverStatus(device, kStatusConnected, static_cast<std::uint32_t>(state));
}

void HostEventSenders::SendQueuedStateToIconMap(std::int16_t device, std::int32_t state) {
  DeliverStatus(device, kStatusQueued, static_cast<std::uint32_t>(state));
}

void HostEventSenders::SendAnalyticEventToIconMap(std::int16_t device, std::int32_t on) {
  log_.debug([&] {
    return fmt::format("CTalkgateTrans::SendAnalyticEventToIconMap {}. Device: {} ",
                       on ? "set Line error on" : "set Line Error off", device - 1);
  });
  // Any nonzero value of on is sent as 1.
  DeliverStatus(device, kStatusAnalytic, on ? 1 : 0);
}

}  // namespace talkgate
