// The twelve host event senders: record fields, bytes, texts and delivery paths.
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "events/host_event_senders.h"
#include "testing/recording_sink.h"
#include "testing/scoped_drive_c.h"
#include "win32/local_time.h"

using namespace talkgate;
using namespace std::chrono;

namespace {

// Reads a T at a byte offset with memcpy, so odd offsets such as 49 are read without alignment or
// aliasing trouble. This checks the layout the host sees, not the struct's field names.
template <class T>
T at(const void* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const std::uint8_t*>(bytes) + offset, sizeof value);
  return value;
}

// Members are built in declaration order: the drive before the log that writes into it, the sink
// before the channel that points to it, and the channel and log before the senders that hold them.
class host_event_senders : public ::testing::Test {
 protected:
  // The log folder's parent must exist: the log creates only its last level.
  void SetUp() override { std::filesystem::create_directories(drive_.path("ProgramData/Vrt")); }

  // Today's log is read whole and in binary, so the "\r\n" line ends survive for the finds below;
  // the name is the local year, month and day as eight digits.
  std::string todays_log() const {
    const auto day = win32::local_time_at(system_clock::now());
    char name[64];
    std::snprintf(name, sizeof name, "ProgramData/Vrt/logs/Talkgate_%04d%02d%02d.Log", day.wYear, day.wMonth,
                  day.wDay);
    std::ifstream file(drive_.path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  win32::test::ScopedDriveC drive_;
  test::RecordingSink sink_;
  // Panel ID 9 is what every alarm record must carry at offset 36.
  test::RecordingChannel channel_{&sink_, /*panel_id=*/9};
  TranslatorLog log_{DebugLog::Instance(), 1, true};
  HostEventSenders senders_{channel_, log_};
};

// One alarm-monitor sender with each field expected in its record and its text.
struct TextRow {
  const char* sender;
  std::function<void(HostEventSenders&)> send;
  std::int16_t event_id;
  std::uint8_t event_type;
  std::uint8_t data_type;
  std::int16_t device;
  std::uint32_t intercom_data;  // called device, for data type 21
  std::uint8_t param;
  std::uint32_t param_value;
  const char* text;
};

}  // namespace

TEST_F(host_event_senders, alarm_monitor_senders_fill_their_rows) {
  // Devices passed in are one above the station numbers the texts show: device 102 prints as 101
  // and intercom 103 as 102. Line code 11 reads "Line OK", while 10 and any other code (3 here)
  // read "Line error". Free text alone uses event type 30, data type 3 and device 0.
  const TextRow rows[] = {
      {"private call", [](auto& s) { s.SendPrivateCallToAlarmMonitor(102, 103); }, 2, 10, 21, 102, 103, 0, 0,
       "Call to Private Subscriber [101 -> 102]"},
      {"disconnected", [](auto& s) { s.SendCallDisconnectedToAlarmMonitor(102, 103); }, 4, 10, 21, 102, 103, 0, 0,
       "Call Disconnected [101 -> 102]"},
      {"intercom function", [](auto& s) { s.SendCallIntercomFunctionToAlarmMonitor(102, 6); }, 5, 10, 0, 102, 0, 1, 6,
       "Intercom Function [6]. Caller: 101"},
      {"established", [](auto& s) { s.SendCallEstablishedToAlarmMonitor(102, 103); }, 15, 10, 21, 102, 103, 0, 0,
       "Call Established [101 -> 102]"},
      {"queued", [](auto& s) { s.SendCallQueuedToAlarmMonitor(102, 103); }, 19, 10, 21, 102, 103, 0, 0,
       "Call Queued [101 -> 102]"},
      {"line ok", [](auto& s) { s.SendExchangeErrorToAlarmMonitor(102, 11); }, 20, 10, 0, 102, 0, 1, 11,
       "Line OK detected [101]"},
      {"line error", [](auto& s) { s.SendExchangeErrorToAlarmMonitor(102, 10); }, 20, 10, 0, 102, 0, 1, 10,
       "Line error detected [101]"},
      {"other line code", [](auto& s) { s.SendExchangeErrorToAlarmMonitor(102, 3); }, 20, 10, 0, 102, 0, 1, 3,
       "Line error detected [101]"},
      {"removed from queue", [](auto& s) { s.SendCallQueuedRemovedToAlarmMonitor(102, 103); }, 21, 10, 21, 102, 103,
       0, 0, "Call Removed from Queue [101 -> 102]"},
      {"free text", [](auto& s) { s.SendTextToAlarmMonitor("Connect Platform is up"); }, 0, 30, 3, 0, 0, 0, 0,
       "Connect Platform is up"},
  };
  for (const auto& row : rows) {
    // Cleared per row so that exactly one event belongs to each sender.
    sink_.events.clear();
    row.send(senders_);
    ASSERT_EQ(sink_.events.size(), 1u) << row.sender;
    const auto& event = sink_.events.front();
    // Alarm-monitor records go through the text-carrying path; the status test shows status
    // changes going through the widened one.
    EXPECT_EQ(event.via, test::RecordedEvent::Via::TextEx) << row.sender;
    EXPECT_EQ(event.text, row.text) << row.sender;
    const void* bytes = &event.record;
    // Offsets: 0 size, 4 message type, 5 event type, 6 text flag, 20 param value, 36 panel, 38
    // device, 42 event ID, 49 data type, 50 param, 56 intercom data.
    EXPECT_EQ(at<std::uint32_t>(bytes, 0), 104u) << row.sender;
    EXPECT_EQ(at<std::uint8_t>(bytes, 4), 0) << row.sender << ": alarm-monitor event";
    EXPECT_EQ(at<std::uint8_t>(bytes, 5), row.event_type) << row.sender;
    EXPECT_EQ(at<std::uint8_t>(bytes, 6), 1) << row.sender << ": text attached";
    EXPECT_EQ(at<std::uint32_t>(bytes, 20), row.param_value) << row.sender;
    EXPECT_EQ(at<std::int16_t>(bytes, 36), 9) << row.sender << ": panel ID";
    EXPECT_EQ(at<std::int16_t>(bytes, 38), row.device) << row.sender;
    EXPECT_EQ(at<std::int16_t>(bytes, 42), row.event_id) << row.sender;
    EXPECT_EQ(at<std::uint8_t>(bytes, 49), row.data_type) << row.sender;
    EXPECT_EQ(at<std::uint8_t>(bytes, 50), row.param) << row.sender;
    EXPECT_EQ(at<std::uint32_t>(bytes, 56), row.intercom_data) << row.sender;
    // One byte at each of these offsets must stay zero in every row's record.
    for (std::size_t zero : {7u, 16u, 24u, 28u, 32u, 40u, 44u, 51u, 52u, 60u})
      EXPECT_EQ(at<std::uint8_t>(bytes, zero), 0) << row.sender << " byte " << zero;
  }
}

// One counter serves text and status senders alike, so the status record in between takes 2; its
// serial is read as the word at offset 8 of the widened record.
TEST_F(host_event_senders, every_record_takes_the_next_serial_number) {
  senders_.SendTextToAlarmMonitor("a");
  senders_.SendLineErrorToIconMap(0, 1);
  senders_.SendTextToAlarmMonitor("b");
  ASSERT_EQ(sink_.events.size(), 3u);
  EXPECT_EQ(sink_.events[0].record.sl_SerialNumber, 1u);
  EXPECT_EQ(sink_.events[1].word(8), 2u);
  EXPECT_EQ(sink_.events[2].record.sl_SerialNumber, 3u);
}

// One status sender with its expected device, status type and status value.
struct StatusRow {
  const char* sender;
  std::function<void(HostEventSenders&)> send;
  std::int16_t device;
  std::uint32_t status_type;
  std::uint32_t status;
};

TEST_F(host_event_senders, status_senders_deliver_widened_status_changes) {
  // The line-error sender inverts: state 1 (error) sends status 0 and state 0 sends 1, both as
  // type 0. Connected passes its state unchanged (5), while analytic maps any non-zero state, 5
  // here, to 1.
  const StatusRow rows[] = {
      {"exchange line error", [](auto& s) { s.SendLineErrorToIconMap(0, 1); }, 0, 0, 0},
      {"exchange line ok", [](auto& s) { s.SendLineErrorToIconMap(0, 0); }, 0, 0, 1},
      {"connected passes the state", [](auto& s) { s.SendConnectedStateToIconMap(102, 5); }, 102, 110, 5},
      {"queued", [](auto& s) { s.SendQueuedStateToIconMap(102, 1); }, 102, 111, 1},
      {"analytic on for any non-zero", [](auto& s) { s.SendAnalyticEventToIconMap(102, 5); }, 102, 113, 1},
      {"analytic off", [](auto& s) { s.SendAnalyticEventToIconMap(102, 0); }, 102, 113, 0},
  };
  for (const auto& row : rows) {
    sink_.events.clear();
    row.send(senders_);
    ASSERT_EQ(sink_.events.size(), 1u) << row.sender;
    const auto& event = sink_.events.front();
    EXPECT_EQ(event.via, test::RecordedEvent::Via::Widened) << row.sender;
    // 216 is the widened record's size word; header byte 4 set to 1 marks a status change and byte
    // 49 holds data type 19.
    EXPECT_EQ(event.word(0), 216u) << row.sender;
    EXPECT_EQ(event.widened.header[4], 1) << row.sender << ": status change";
    EXPECT_EQ(event.widened.header[49], 19) << row.sender;
    EXPECT_EQ(event.widened_device(), row.device) << row.sender;
    EXPECT_EQ(event.status_type(), row.status_type) << row.sender;
    EXPECT_EQ(event.word(60), row.status) << row.sender << ": left from the copy";
    // The status is read both as the raw word at 60 and through the accessor; the word at 68 stays
    // zero.
    EXPECT_EQ(event.status(), row.status) << row.sender;
    EXPECT_EQ(event.word(68), 0u) << row.sender;
  }
}

TEST_F(host_event_senders, station_numbers_above_32766_wrap_in_the_device_only) {
  // The record's device field is 16 bits, so device 40001 wraps to 40001 − 65536 = −25535 and
  // prints as station −25536. The intercom data is 32 bits and keeps 40002, printed as 40001.
  senders_.SendPrivateCallToAlarmMonitor(DeviceOf(40000), 40001 + 1);
  ASSERT_EQ(sink_.events.size(), 1u);
  EXPECT_EQ(sink_.events[0].record.sb_DeviceID, static_cast<std::int16_t>(40001));
  EXPECT_EQ(sink_.events[0].record.su_EventData.us_IntercomData.sl_IntercomData, 40002u);
  EXPECT_EQ(sink_.events[0].text, "Call to Private Subscriber [-25536 -> 40001]");
}

TEST_F(host_event_senders, free_text_is_cut_to_1999_characters) {
  // 2500 characters in give a text of 1999.
  senders_.SendTextToAlarmMonitor(std::string(2500, 'x'));
  ASSERT_EQ(sink_.events.size(), 1u);
  EXPECT_EQ(sink_.events[0].text.size(), 1999u);
}

TEST_F(host_event_senders, without_a_sink_text_senders_only_log_and_status_senders_deliver_nothing) {
  // With no sink, each text sender writes one "m_pDistributeEvent is NULL" line instead, checked
  // below with its "\r\n" end.
  channel_.set_sink(nullptr);
  senders_.SendCallQueuedToAlarmMonitor(2, 3);
  senders_.SendTextToAlarmMonitor("x");
  senders_.SendQueuedStateToIconMap(2, 1);
  EXPECT_TRUE(sink_.events.empty());
  const std::string log = todays_log();
  EXPECT_NE(log.find("1: SendCallQueuedToAlarmMonitor: m_pDistributeEvent is NULL\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("1: SendTextToAlarmMonitor: m_pDistributeEvent is NULL\r\n"), std::string::npos) << log;
}

TEST_F(host_event_senders, line_and_analytic_senders_log_their_state_with_a_trailing_blank) {
  // Line state 1 logs "on" and analytic state 0 logs "off"; the device is logged as its station
  // number, 102 as 101, followed by a blank before the line end.
  senders_.SendLineErrorToIconMap(102, 1);
  senders_.SendAnalyticEventToIconMap(102, 0);
  const std::string log = todays_log();
  EXPECT_NE(log.find("CTalkgateTrans::SendLineErrorToIconMap set Line error on. Device: 101 \r\n"), std::string::npos);
  EXPECT_NE(log.find("CTalkgateTrans::SendAnalyticEventToIconMap set Line Error off. Device: 101 \r\n"),
            std::string::npos);
}

// A local wall time, its bias in minutes (UTC = local + bias), and the expected seconds since 1970
// UTC, or 0xFFFFFFFF when refused.
struct TimeRow {
  win32::SYSTEMTIME local;
  std::int32_t bias;
  std::uint32_t expected;
};

TEST(host_event_time, counts_universal_seconds_and_refuses_what_cannot_be_expressed) {
  // With bias −60, local 22:32:05 is 21:32:05 UTC, the same second as the row before. With bias
  // 60, local 00:30 on the year's first day is 01:30 UTC, 1767225600 + 5400; with bias −60 it is
  // 1800 s before that year's start. Milliseconds are dropped. Refused: before 1970, a 2038 date,
  // month 13, a leap day of a common year and second 60.
  const TimeRow rows[] = {
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 0, 0},
      {{2026, 12, 0, 6, 21, 32, 5, 123}, 0, 1796592725},
      {{2026, 12, 0, 6, 22, 32, 5, 0}, -60, 1796592725},        // UTC+1
      {{2024, 2, 0, 29, 12, 0, 0, 0}, 0, 1709208000},           // leap day
      {{2026, 1, 0, 1, 0, 30, 0, 0}, 60, 1767231000},           // bias carries into the next hour
      {{2026, 1, 0, 1, 0, 30, 0, 0}, -60, 1767223800},          // and back into the old year
      {{1969, 12, 0, 31, 23, 0, 0, 0}, 0, 0xFFFFFFFF},
      {{2038, 1, 0, 1, 0, 0, 0, 0}, 0, 0xFFFFFFFF},
      {{2026, 13, 0, 1, 0, 0, 0, 0}, 0, 0xFFFFFFFF},
      {{2026, 2, 0, 29, 0, 0, 0, 0}, 0, 0xFFFFFFFF},
      {{2026, 2, 0, 1, 0, 0, 60, 0}, 0, 0xFFFFFFFF},
  };
  for (const auto& row : rows)
    EXPECT_EQ(HostEventTime(row.local, row.bias), row.expected)
        << row.local.wYear << "-" << row.local.wMonth << "-" << row.local.wDay << " bias " << row.bias;
}

TEST_F(host_event_senders, the_largest_station_number_wraps_without_overflow) {
  // The largest number gives device field 0, printed as −1. The called device 0x80000000 is the
  // smallest int32 and prints as 2147483647, so subtracting one wraps around.
  senders_.SendCallDisconnectedToAlarmMonitor(DeviceOf(2147483647), static_cast<std::int32_t>(0x80000000u));
  ASSERT_EQ(sink_.events.size(), 1u);
  EXPECT_EQ(sink_.events[0].record.sb_DeviceID, static_cast<std::int16_t>(0));
  EXPECT_EQ(sink_.events[0].text, "Call Disconnected [-1 -> 2147483647]");
}

namespace {

// The clock the next test's senders read: a free function returning whatever the test last stored.
system_clock::time_point moved_now;
system_clock::time_point MovedClock() { return moved_now; }

}  // namespace

TEST_F(host_event_senders, records_carry_the_second_of_the_clock_at_each_send) {
  // Built with the moved clock in place of the system clock, sharing the fixture's channel so its
  // sink records these sends.
  HostEventSenders senders{channel_, log_, MovedClock};
  const auto second = system_clock::from_time_t(1796592725);
  // The expected seconds come from the same conversion, using the local time and bias at each
  // instant.
  const auto expected = [](system_clock::time_point at) {
    return HostEventTime(win32::local_time_at(at), win32::local_bias_minutes(at));
  };
  // +100 ms and +999 ms share a second, +1 s is the next and +3 s +1 ms jumps ahead. The final +2
  // s goes back, and its record follows the clock back instead of keeping the later second.
  const system_clock::time_point sends[] = {second + 100ms, second + 999ms, second + 1s, second + 3s + 1ms,
                                            second + 2s};  // the last one: the clock set back
  for (const auto at : sends) {
    moved_now = at;
    senders.SendTextToAlarmMonitor("x");
  }
  ASSERT_EQ(sink_.events.size(), std::size(sends));
  for (std::size_t i = 0; i < std::size(sends); ++i)
    EXPECT_EQ(sink_.events[i].record.sl_Time, expected(sends[i])) << "send " << i;
  // Checked directly too: sub-second differences give the same second, and a full second adds one.
  EXPECT_EQ(sink_.events[1].record.sl_Time, sink_.events[0].record.sl_Time);
  EXPECT_EQ(sink_.events[2].record.sl_Time, sink_.events[0].record.sl_Time + 1);
}

// The tick clock is read between two system-clock readings: it must not be after the later one,
// and may be at most 100 ms behind the earlier one.
TEST(host_event_tick_clock, stays_within_a_few_ticks_of_the_system_clock) {
  const auto before = system_clock::now();
  const auto tick = TickClockNow();
  const auto after = system_clock::now();
  EXPECT_LE(tick, after);
  EXPECT_GT(tick, before - 100ms);
}
