/*
 * Renders each host event either as one readable line or as one JSON object. kind_of sorts an
 * event into alarm, display, status or message by its channel, and for widened records by two
 * decoded fields. Both formats name that kind and read the record through decode_record and
 * field_number. The readable line starts with the local clock, poll and kind, while the JSON
 * object carries a UTC timestamp, the operation the event came through and the record's non-zero
 * fields.
 */
#include "event_formatter.h"

#include <ctime>
#include <vector>

#include <boost/json.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "record_fields.h"
#include "talkgate/host_records.h"

namespace host_console {

namespace codes = talkgate::host_codes;

namespace {

std::string_view operation_name(HostEventChannel channel) {
  switch (channel) {
    case HostEventChannel::AlarmMonitor: return "Vrt_DistributeVrtMessageWithTextEx";
    case HostEventChannel::DisplayText: return "Vrt_DistributeDisplayTextMessage";
    case HostEventChannel::Widened: return "Vrt_DistributeWidenedMessage";
  }
  return "";
}

// Names of the events the translator template sends itself (event class 4).
std::string_view panel_event_name(std::int64_t event_class, std::int64_t event_id) {
  // Other classes and unknown IDs come back empty, and the caller then prints only the numbers.
  if (event_class != 4) return "";
  switch (event_id) {
    case 76: return "panel offline";
    case 77: return "panel online";
    case 540: return "communication init failed";
    default: return "";
  }
}

std::string status_text(std::int64_t type, std::int64_t status) {
  const auto flag = [status](std::string_view name) {
    // Example: connected with status 1 reads "connected set", 0 reads "connected clear", and any
    // other value is printed as is, such as "connected 7".
    if (status == 0 || status == 1) return fmt::format("{} {}", name, status == 1 ? "set" : "clear");
    return fmt::format("{} {}", name, status);
  };
  switch (type) {
    case codes::kStatusLine:
      // Line status has its own words: 1 is "line ok" and 0 is "line error".
      if (status == 0 || status == 1) return status == 1 ? "line ok" : "line error";
      return fmt::format("line {}", status);
    case codes::kStatusConnected: return flag("connected");
    case codes::kStatusQueued: return flag("queued");
    case codes::kStatusAnalytic: return flag("analytic");
    default: return fmt::format("status type {} = {}", type, status);
  }
}

// Texts stay on the event's one line.
std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

std::string utc_timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // Milliseconds come from the same time point modulo 1000, since time_t keeps only whole seconds.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

}  // namespace

EventKind kind_of(const HostEvent& event) {
  switch (event.channel) {
    case HostEventChannel::AlarmMonitor: return EventKind::Alarm;
    case HostEventChannel::DisplayText: return EventKind::Display;
    case HostEventChannel::Widened: break;
  }
  // A widened record is a status only when both its message type and its data type say so;
  // anything else on that channel is a plain message.
  const auto fields = decode_record(event.record);
  const bool status = field_number(fields, "sb_MessageType") == codes::kStatusChange &&
                      field_number(fields, "sb_EventDataType") == codes::kDataStatus;
  return status ? EventKind::Status : EventKind::Message;
}

std::string_view kind_name(EventKind kind) {
  switch (kind) {
    case EventKind::Alarm: return "alarm";
    case EventKind::Status: return "status";
    case EventKind::Message: return "message";
    case EventKind::Display: return "display";
  }
  return "";
}

std::string local_clock(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Gives the time of day only, with no date, in the local zone; it is the leading column of every
  // readable line.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  return fmt::format("{:02}:{:02}:{:02}.{:03}", local.tm_hour, local.tm_min, local.tm_sec, millis);
}

std::string format_readable(const HostEvent& event) {
  const EventKind kind = kind_of(event);
  const auto fields = decode_record(event.record);
  const auto number = [&](std::string_view name) { return field_number(fields, name); };

  std::vector<std::string> parts;
  // Status events show the device and the status in words. Alarm and message events show class/ID
  // and the other nonzero parts. Display events skip the record fields except the serial number.
  if (kind == EventKind::Status) {
    parts.push_back(fmt::format("device {}", number("sb_DeviceID")));
    parts.push_back(status_text(number("sl_StatusType"), number("sl_Status")));
  } else if (kind != EventKind::Display) {
    const auto event_class = number("sb_EventType");
    const auto event_id = number("sb_EventID");
    const auto name = panel_event_name(event_class, event_id);
    parts.push_back(name.empty() ? fmt::format("{}/{}", event_class, event_id)
                                 : fmt::format("{}/{} {}", event_class, event_id, name));
    // This is the raw device number, not the station number (device - 1) that the board and call
    // book use; alarms show it even when it is 0.
    if (const auto device = number("sb_DeviceID"); device != 0 || kind == EventKind::Alarm)
      parts.push_back(fmt::format("device {}", device));
    // sb_EventParam decides whether sl_EventParamValue is printed.
    if (number("sb_EventParam") != 0) parts.push_back(fmt::format("param {}", number("sl_EventParamValue")));
    if (number("sb_EventDataType") == codes::kDataIntercom)
      parts.push_back(fmt::format("intercom {}", number("sl_IntercomData")));
  }
  if (const auto serial = number("sl_SerialNumber"); serial != 0) parts.push_back(fmt::format("serial {}", serial));
  if (!event.text.empty()) parts.push_back(fmt::format("\"{}\"", one_line(event.text)));
  if (!event.second_text.empty()) parts.push_back(fmt::format("\"{}\"", one_line(event.second_text)));
  if (event.value != 0) parts.push_back(fmt::format("value {}", event.value));

  return fmt::format("{}  poll {:<6}{:<9}{}", local_clock(event.received), event.poll, kind_name(kind),
                     fmt::join(parts, "  "));
}

std::string format_json(const HostEvent& event) {
  boost::json::object object;
  object["poll"] = event.poll;
  object["received"] = utc_timestamp(event.received);
  object["kind"] = kind_name(kind_of(event));
  object["via"] = operation_name(event.channel);
  for (const auto& field : decode_record(event.record)) {
    // Fields with their zero flag set are left out, so the object holds only what the record set.
    if (field.zero) continue;
    const boost::json::string_view name(field.name.data(), field.name.size());
    if (const auto* number = std::get_if<std::int64_t>(&field.value)) object[name] = *number;
    else object[name] = std::get<std::string>(field.value);
  }
  // text is written on every channel, even when empty; text2 and value are written only for
  // widened events, and only when set.
  object["text"] = event.text;
  if (event.channel == HostEventChannel::Widened) {
    if (!event.second_text.empty()) object["text2"] = event.second_text;
    if (event.value != 0) object["value"] = event.value;
  }
  // The raw record as hex, when there is one.
  if (!event.record.empty()) object["bytes"] = hex_bytes(event.record);
  return boost::json::serialize(object);
}

}  // namespace host_console
