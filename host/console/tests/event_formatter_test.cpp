/*
 * Checks format_readable, format_json and hex_bytes on a table of HostEvents: alarm-monitor
 * records with text, widened status and message records built by widened_event, and a display text
 * with no record. Each case gives the expected readable line, the JSON "kind" and "via", and the
 * exact set of non-zero record fields. The JSON test also checks poll, received time, text and the
 * hex of the record bytes. The fixture pins the time zone to UTC, so the readable times do not
 * depend on the machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <boost/json.hpp>

#include "event_formatter.h"
#include "host_event_samples.h"
#include "record_fields.h"
#include "utc_time_zone.h"
#include "talkgate/host_records.h"

using namespace host_console;
using talkgate::_VRTMESSAGE;
using talkgate::WidenedVrtMessage;
using host_console::test::ScopedUtcTimeZone;
using host_console::test::widened_event;

namespace {

using Fields = std::map<std::string, boost::json::value>;

const auto kReceived = host_console::test::kSampleTime;  // 2024-05-01 12:34:56.789 UTC

template <class Record>
std::vector<std::uint8_t> bytes_of(const Record& record) {
  // Copies the whole object, padding included, so the hex and JSON checks see the record exactly
  // as it lies in memory.
  std::vector<std::uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// memset also clears padding, unlike value-initialisation, so unset fields and padding bytes are
// reliably zero in the hex. sl_Size is filled in as a real record carries it, 104 here.
_VRTMESSAGE zeroed_record() {
  _VRTMESSAGE record;
  std::memset(&record, 0, sizeof record);
  record.sl_Size = sizeof record;
  return record;
}

HostEvent alarm_event(const _VRTMESSAGE& record, std::string text, std::uint64_t poll) {
  HostEvent event;
  event.channel = HostEventChannel::AlarmMonitor;
  event.record = bytes_of(record);
  event.text = std::move(text);
  event.poll = poll;
  event.received = kReceived;
  return event;
}

// Record fields of a JSON line: everything but the console's own keys.
Fields record_fields_of(const boost::json::object& object) {
  Fields fields;
  for (const auto& [key, value] : object)
    if (key != "poll" && key != "received" && key != "kind" && key != "via" && key != "text" && key != "bytes")
      fields.emplace(std::string(key), value);
  return fields;
}

class host_console_event_formatter : public ::testing::Test {
 protected:
  ScopedUtcTimeZone utc_;  // the lines carry local times
};

struct Case {
  const char* what;
  HostEvent event;
  std::string readable;
  std::string kind;
  std::string via;
  Fields fields;  // the non-zero record fields, exactly
};

// The readable lines pad the poll number to four characters and the kind to seven, each followed
// by two spaces. So "poll 17" is followed by four spaces and "poll 100" by three, "alarm" is
// followed by four spaces and "message" by two. Alarm lines then show event type/event ID, the
// device, the non-zero extras and the quoted text.
std::vector<Case> cases() {
  std::vector<Case> table;
  {
    auto record = zeroed_record();
    record.sb_EventType = 10;
    record.sb_AssociatedText = 1;
    record.sl_SerialNumber = 5;
    record.sl_Time = 1714566896;
    record.ss_AccessPanelID = 1;
    record.sb_DeviceID = 11;
    record.sb_EventID = 2;
    record.sb_EventDataType = 21;
    record.su_EventData.us_IntercomData.sl_IntercomData = 21;
    // With event data type 21 the expected line shows the intercom data as "intercom 21", and
    // "serial 5" appears because the serial number is non-zero.
    table.push_back({"private call",
                     alarm_event(record, "Call to Private Subscriber [10 -> 20]", 17),
                     "12:34:56.789  poll 17    alarm    10/2  device 11  intercom 21  serial 5  "
                     "\"Call to Private Subscriber [10 -> 20]\"",
                     "alarm",
                     "Vrt_DistributeVrtMessageWithTextEx",
                     {{"sl_Size", 104}, {"sb_EventType", 10}, {"sb_AssociatedText", 1}, {"sl_SerialNumber", 5},
                      {"sl_Time", 1714566896}, {"ss_AccessPanelID", 1}, {"sb_DeviceID", 11}, {"sb_EventID", 2},
                      {"sb_EventDataType", 21}, {"sl_IntercomData", 21}}});
  }
  {
    auto record = zeroed_record();
    record.sb_EventType = 10;
    record.sb_AssociatedText = 1;
    record.sl_SerialNumber = 9;
    record.sl_EventParamValue = 10;
    record.sb_EventParam = 1;
    record.sb_DeviceID = -32768;  // station 32767 cut to 16 bits
    record.sb_EventID = 20;
    // sl_EventParamValue appears as "param 10", and the device is printed as the signed value
    // stored in sb_DeviceID.
    table.push_back({"line error with a wrapped device",
                     alarm_event(record, "Line error detected [32767]", 3),
                     "12:34:56.789  poll 3     alarm    10/20  device -32768  param 10  serial 9  "
                     "\"Line error detected [32767]\"",
                     "alarm",
                     "Vrt_DistributeVrtMessageWithTextEx",
                     {{"sl_Size", 104}, {"sb_EventType", 10}, {"sb_AssociatedText", 1}, {"sl_SerialNumber", 9},
                      {"sl_EventParamValue", 10}, {"sb_DeviceID", -32768}, {"sb_EventID", 20},
                      {"sb_EventParam", 1}}});
  }
  {
    auto record = zeroed_record();
    record.sb_EventType = 30;
    record.sb_AssociatedText = 1;
    record.sb_EventDataType = 3;
    // The line break in the text becomes a space in the readable line, while JSON keeps the text
    // unchanged. With a zero serial number no "serial" item appears, but "device 0" still does.
    table.push_back({"free text with a line break",
                     alarm_event(record, "Connect Platform\nis down", 0),
                     "12:34:56.789  poll 0     alarm    30/0  device 0  \"Connect Platform is down\"",
                     "alarm",
                     "Vrt_DistributeVrtMessageWithTextEx",
                     {{"sl_Size", 104}, {"sb_EventType", 30}, {"sb_AssociatedText", 1}, {"sb_EventDataType", 3}}});
  }
  {
    auto header = zeroed_record();
    header.sb_MessageType = 1;
    header.sl_SerialNumber = 7;
    header.sb_DeviceID = 11;
    header.sb_EventDataType = 19;
    // With all the given status values at zero the line reads "line error". 216 is the widened
    // record's size, against 104 for the plain record.
    table.push_back({"line error status",
                     widened_event(header, {{56, 0}, {60, 0}, {64, 0}}, 12),
                     "12:34:56.789  poll 12    status   device 11  line error  serial 7",
                     "status",
                     "Vrt_DistributeWidenedMessage",
                     {{"sl_Size", 216}, {"sb_MessageType", 1}, {"sl_SerialNumber", 7}, {"sb_DeviceID", 11},
                      {"sb_EventDataType", 19}}});
  }
  {
    auto header = zeroed_record();
    header.sb_MessageType = 1;
    header.sb_DeviceID = 5;
    header.sb_EventDataType = 19;
    // The second values of the pairs come back as sl_StatusType, sl_StatusCopy and sl_Status. A
    // status type of 110 is shown as "connected" followed by the status value.
    table.push_back({"connected state passed through",
                     widened_event(header, {{56, 110}, {60, 5}, {64, 5}}, 12),
                     "12:34:56.789  poll 12    status   device 5  connected 5",
                     "status",
                     "Vrt_DistributeWidenedMessage",
                     {{"sl_Size", 216}, {"sb_MessageType", 1}, {"sb_DeviceID", 5}, {"sb_EventDataType", 19},
                      {"sl_StatusType", 110}, {"sl_StatusCopy", 5}, {"sl_Status", 5}}});
  }
  {
    auto header = zeroed_record();
    header.sb_MessageType = 1;
    header.sb_EventDataType = 19;
    // Setting only sl_Status to 1 gives "line ok".
    table.push_back({"exchange line ok",
                     widened_event(header, {{64, 1}}, 100),
                     "12:34:56.789  poll 100   status   device 0  line ok",
                     "status",
                     "Vrt_DistributeWidenedMessage",
                     {{"sl_Size", 216}, {"sb_MessageType", 1}, {"sb_EventDataType", 19}, {"sl_Status", 1}}});
  }
  {
    auto header = zeroed_record();
    header.sb_EventType = 4;
    header.sl_SerialNumber = 3;
    header.ss_AccessPanelID = 1;
    header.sb_EventID = 76;
    header.sb_EventDataType = 3;
    // For event type 4 with ID 76 the expected line names the event "panel offline" right after
    // "4/76", and prints no device.
    table.push_back({"template event at close",
                     widened_event(header, {}, 40),
                     "12:34:56.789  poll 40    message  4/76 panel offline  serial 3",
                     "message",
                     "Vrt_DistributeWidenedMessage",
                     {{"sl_Size", 216}, {"sb_EventType", 4}, {"sl_SerialNumber", 3}, {"ss_AccessPanelID", 1},
                      {"sb_EventID", 76}, {"sb_EventDataType", 3}}});
  }
  {
    // A display text carries no record, so it has no record fields and no "bytes" key in its JSON.
    HostEvent display;
    display.channel = HostEventChannel::DisplayText;
    display.text = "Failed creating Communication Object for panel 1 (0x80040154)";
    display.received = kReceived;
    table.push_back({"display text", display,
                     "12:34:56.789  poll 0     display  \"Failed creating Communication Object for panel 1 "
                     "(0x80040154)\"",
                     "display", "Vrt_DistributeDisplayTextMessage", {}});
  }
  return table;
}

}  // namespace

TEST_F(host_console_event_formatter, readable_line_shows_time_poll_kind_fields_and_text) {
  for (const auto& c : cases()) EXPECT_EQ(format_readable(c.event), c.readable) << c.what;
}

TEST_F(host_console_event_formatter, json_carries_exactly_the_non_zero_fields_the_text_and_the_bytes) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string line = format_json(c.event);
    // Each JSON event must stay on a single line, so the output can be read line by line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto object = boost::json::parse(line).as_object();
    EXPECT_EQ(object.at("poll").to_number<std::uint64_t>(), c.event.poll);
    EXPECT_EQ(object.at("received").as_string(), "2024-05-01T12:34:56.789Z");
    EXPECT_EQ(object.at("kind").as_string(), c.kind);
    EXPECT_EQ(object.at("via").as_string(), c.via);
    EXPECT_EQ(object.at("text").as_string(), c.event.text);
    EXPECT_EQ(record_fields_of(object), c.fields);
    if (c.event.record.empty()) {
      EXPECT_FALSE(object.contains("bytes"));
    } else {
      EXPECT_EQ(object.at("bytes").as_string(), hex_bytes(c.event.record));
    }
  }
}

// Each byte becomes two lowercase hex digits in memory order, so 104 bytes give 208 characters.
TEST_F(host_console_event_formatter, hex_is_the_record_byte_for_byte) {
  auto record = zeroed_record();
  record.sb_DeviceID = 0x1234;
  const std::string hex = hex_bytes(bytes_of(record));
  ASSERT_EQ(hex.size(), 208u);
  EXPECT_EQ(hex.substr(0, 8), "68000000");  // sl_Size 104, little-endian
  EXPECT_EQ(hex.substr(2 * 38, 4), "3412");  // sb_DeviceID at offset 38
  EXPECT_EQ(hex_bytes(std::vector<std::uint8_t>{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

// sc_String is converted from ISO-8859-1 to UTF-8, so byte 0xFC becomes 0xC3 0xBC. Card-access
// data comes out as one hex string of the whole su_EventData union. The expected 48 bytes are
// eight zero bytes, then sl_IssueCode 0x01020304 in little-endian order, then 36 zero bytes.
TEST_F(host_console_event_formatter, status_text_is_read_as_host_text_and_other_event_data_as_raw_bytes) {
  auto record = zeroed_record();
  record.sb_MessageType = 1;
  record.sb_EventDataType = 19;
  record.su_EventData.us_StatusRequest.sl_StatusType = 113;
  record.su_EventData.us_StatusRequest.sl_Status = 1;
  std::memcpy(record.su_EventData.us_StatusRequest.sc_String, "T\xfcr 3", 6);  // ISO-8859-1 u-umlaut
  auto object = boost::json::parse(format_json(alarm_event(record, "", 0))).as_object();
  EXPECT_EQ(object.at("sc_String").as_string(), "T\xc3\xbcr 3");
  EXPECT_EQ(object.at("sl_StatusType").to_number<int>(), 113);

  auto card = zeroed_record();
  card.sb_EventDataType = 2;  // card access: not decoded member by member
  card.su_EventData.us_DataCA.sl_IssueCode = 0x01020304;
  object = boost::json::parse(format_json(alarm_event(card, "", 0))).as_object();
  EXPECT_EQ(object.at("su_EventData").as_string(), "0000000000000000" "04030201" + std::string(72, '0'));
}

// The earlier cases set neither a second text nor a value. Here the readable line quotes both
// texts after the event name and ends with "value -2", and the JSON adds the keys text2 and value.
TEST_F(host_console_event_formatter, widened_texts_and_value_are_shown_when_a_host_gets_them) {
  auto header = zeroed_record();
  header.sb_EventType = 4;
  header.sb_EventID = 77;
  auto event = widened_event(header, {}, 1);
  event.text = "first";
  event.second_text = "second";
  event.value = -2;
  EXPECT_EQ(format_readable(event),
            "12:34:56.789  poll 1     message  4/77 panel online  \"first\"  \"second\"  value -2");
  const auto object = boost::json::parse(format_json(event)).as_object();
  EXPECT_EQ(object.at("text2").as_string(), "second");
  EXPECT_EQ(object.at("value").to_number<int>(), -2);
}
