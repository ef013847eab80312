/*
 * Turns a recorded host event into the one line the tests compare. Display texts pass through.
 * Widened messages become a status or panel line read from their header. Alarm-monitor records
 * show type, ID, device and data type, and add the intercom number and the parameter only when
 * set.
 */
#include "end_to_end/host_events.h"

#include <fmt/format.h>

#include <cstring>

namespace talkgate::test {

namespace {

// The host's codes, written out here rather than taken from the translator.
constexpr std::uint8_t kStatusChange = 1;   // sb_MessageType of a status change
constexpr std::uint8_t kIntercomData = 21;  // sb_EventDataType: us_IntercomData is filled

}  // namespace

_VRTMESSAGE HostEvent::record() const {
  // A widened message keeps its header as raw bytes. Copying them into a zeroed record lets
  // Describe read both kinds through the same fields.
  if (event.via != RecordedEvent::Via::Widened) return event.record;
  _VRTMESSAGE header{};
  std::memcpy(&header, event.widened.header, sizeof event.widened.header);
  return header;
}

std::string Describe(const HostEvent& host_event) {
  const RecordedEvent& event = host_event.event;
  if (event.via == RecordedEvent::Via::DisplayText) return "display: " + event.text;
  const _VRTMESSAGE record = host_event.record();
  if (event.via == RecordedEvent::Via::Widened) {
    if (record.sb_MessageType == kStatusChange)
      return fmt::format("status {} @{} = {}", event.status_type(), event.widened_device(), event.status());
    return fmt::format("panel {}/{} @{}", record.sb_EventType, record.sb_EventID, record.sb_DeviceID);
  }
  std::string text = fmt::format("alarm {}/{} @{} data {}", record.sb_EventType, record.sb_EventID,
                                 record.sb_DeviceID, record.sb_EventDataType);
  if (record.sb_EventDataType == kIntercomData)
    text += fmt::format(" intercom {}", record.su_EventData.us_IntercomData.sl_IntercomData);
  if (record.sb_EventParam != 0) text += fmt::format(" param {}", record.sl_EventParamValue);
  return text + ": " + event.text;
}

}  // namespace talkgate::test
