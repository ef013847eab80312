/*
 * Builds HostEvent values by hand for the console's tests. Alarm-monitor events carry a full
 * record's bytes plus text. Widened events carry a zeroed widened-message image with the header
 * and chosen 32-bit words written in. Every event gets kSampleTime and the given poll number.
 */
#include "host_event_samples.h"

#include <cstring>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "talkgate/host_records.h"

namespace host_console::test {

namespace codes = talkgate::host_codes;

namespace {

talkgate::_VRTMESSAGE zeroed_record() {
  talkgate::_VRTMESSAGE record;
  std::memset(&record, 0, sizeof record);
  record.sl_Size = sizeof record;
  // Unlike the translator fake's records, these name panel 1.
  record.ss_AccessPanelID = 1;
  return record;
}

HostEvent alarm_event(const talkgate::_VRTMESSAGE& record, std::string text, std::uint64_t poll) {
  HostEvent event;
  event.channel = HostEventChannel::AlarmMonitor;
  event.record.resize(sizeof record);
  // The event's bytes are the whole record, sized to the record type.
  std::memcpy(event.record.data(), &record, sizeof record);
  event.text = std::move(text);
  event.poll = poll;
  event.received = kSampleTime;
  return event;
}

}  // namespace

HostEvent widened_event(talkgate::_VRTMESSAGE header, const std::map<std::size_t, std::uint32_t>& words,
                        std::uint64_t poll) {
  // The size field is set before the copy, so the copied header already reports the widened size.
  header.sl_Size = sizeof(talkgate::WidenedVrtMessage);
  std::vector<std::uint8_t> bytes(sizeof(talkgate::WidenedVrtMessage), 0);
  std::memcpy(bytes.data(), &header, 52);
  // Writes happen in ascending offset order and overwrite earlier bytes, including header bytes
  // below offset 52. Each offset plus 4 must lie within the message.
  for (const auto& [offset, word] : words) std::memcpy(bytes.data() + offset, &word, 4);
  HostEvent event;
  event.channel = HostEventChannel::Widened;
  event.record = std::move(bytes);
  event.poll = poll;
  event.received = kSampleTime;
  return event;
}

HostEvent status_event(std::int16_t device, std::uint32_t status_type, std::uint32_t status, std::uint64_t poll) {
  auto header = zeroed_record();
  header.sb_MessageType = codes::kStatusChange;
  header.sb_EventDataType = codes::kDataStatus;
  header.sb_DeviceID = device;
  // The status value is written twice, at offsets 60 and 64, and the status type goes at offset
  // 56.
  return widened_event(header, {{56, status_type}, {60, status}, {64, status}}, poll);
}

HostEvent call_event(std::int16_t event_id, std::int32_t caller, std::int32_t called, std::uint64_t poll) {
  auto record = zeroed_record();
  record.sb_EventType = codes::kIntercomEvent;
  record.sb_EventID = event_id;
  record.sb_EventDataType = codes::kDataIntercom;
  // Devices are station + 1. For example, caller 0 and called 5 become device 1 and intercom data
  // 6.
  record.sb_DeviceID = static_cast<std::int16_t>(caller + 1);
  record.su_EventData.us_IntercomData.sl_IntercomData = static_cast<std::uint32_t>(called + 1);
  return alarm_event(record, fmt::format("call event {} [{} -> {}]", event_id, caller, called), poll);
}

HostEvent line_alarm_event(std::int32_t station, std::uint32_t line_code, std::uint64_t poll) {
  auto record = zeroed_record();
  record.sb_EventType = codes::kIntercomEvent;
  record.sb_EventID = 20;
  record.sb_DeviceID = static_cast<std::int16_t>(station + 1);
  record.sb_EventParam = 1;
  record.sl_EventParamValue = line_code;
  return alarm_event(record,
                     fmt::format("{} [{}]", line_code == codes::kLineOk ? "Line OK detected" : "Line error detected",
                                 station),
                     poll);
}

}  // namespace host_console::test
