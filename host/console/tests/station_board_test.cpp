// The board model and the call book: what the status changes and the call events make
// of them, and what they leave alone.
#include <gtest/gtest.h>

#include "call_book.h"
#include "host_event_samples.h"
#include "station_board.h"
#include "talkgate/host_records.h"

using namespace host_console;
using namespace host_console::test;
namespace codes = talkgate::host_codes;

namespace {

// Builds an expected state. line_ok is nullopt when the device never reported its line, and the
// flags default to clear.
DeviceState state(std::optional<bool> line_ok, bool connected = false, bool queued = false, bool analytic = false) {
  DeviceState state;
  state.line_ok = line_ok;
  state.connected = connected;
  state.queued = queued;
  state.analytic = analytic;
  return state;
}

}  // namespace

// Each case uses a fresh board, so the change holds only the part its status type sets. Any first
// status, even analytic 0, creates the device's entry and counts as a change.
TEST(host_console_station_board, each_status_type_sets_its_part_of_the_device_state) {
  struct Case {
    std::uint32_t type;
    std::uint32_t status;
    DeviceState expected;
  };
  const Case cases[] = {
      {codes::kStatusLine, 1, state(true)},
      {codes::kStatusLine, 0, state(false)},
      {codes::kStatusConnected, 1, state(std::nullopt, true)},
      {codes::kStatusConnected, 5, state(std::nullopt, true)},  // passed through unchanged: any non-zero is set
      {codes::kStatusQueued, 1, state(std::nullopt, false, true)},
      {codes::kStatusAnalytic, 1, state(std::nullopt, false, false, true)},
      {codes::kStatusAnalytic, 0, state(std::nullopt)},  // a device's first status puts it on the board
  };
  for (const auto& c : cases) {
    StationBoard board;
    const auto change = board.apply(status_event(102, c.type, c.status));
    ASSERT_TRUE(change) << c.type << "=" << c.status;
    EXPECT_EQ(change->device, 102);
    EXPECT_EQ(change->state, c.expected) << c.type << "=" << c.status;
    EXPECT_EQ(board.devices().at(102), c.expected);
  }
}

TEST(host_console_station_board, states_accumulate_per_device_and_repeats_are_no_change) {
  StationBoard board;
  EXPECT_TRUE(board.apply(status_event(0, codes::kStatusLine, 1)));
  EXPECT_TRUE(board.apply(status_event(102, codes::kStatusLine, 1)));
  EXPECT_TRUE(board.apply(status_event(102, codes::kStatusConnected, 1)));
  // The translator re-sends every line state every 100 polls.
  EXPECT_FALSE(board.apply(status_event(102, codes::kStatusLine, 1)));
  const auto cleared = board.apply(status_event(102, codes::kStatusConnected, 0));
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->state, state(true));
  const auto error = board.apply(status_event(0, codes::kStatusLine, 0));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->state.line_ok, false);

  ASSERT_EQ(board.devices().size(), 2u);
  EXPECT_EQ(board.devices().begin()->first, 0);  // the exchange leads
  EXPECT_EQ(board.devices().at(102), state(true));
}

// Unknown status type 42, a call event, a line alarm and display text all give no change and add
// no device.
TEST(host_console_station_board, events_other_than_known_status_changes_leave_it_alone) {
  StationBoard board;
  EXPECT_FALSE(board.apply(status_event(5, 42, 1)));  // no place on the board
  EXPECT_FALSE(board.apply(call_event(2, 101, 102)));
  EXPECT_FALSE(board.apply(line_alarm_event(101, codes::kLineOk)));
  HostEvent display;
  display.channel = HostEventChannel::DisplayText;
  display.text = "Communication object failed";
  EXPECT_FALSE(board.apply(display));
  EXPECT_TRUE(board.devices().empty());
}

// Calls are keyed by the (from, to) pair. Event 2 adds a ringing call stamped with the event's
// time, and 15 makes it established, where a repeat is no change. Event 4 removes the call, and 4
// for a call not in the book is no change.
TEST(host_console_call_book, follows_a_call_from_ringing_to_its_end) {
  CallBook book;
  EXPECT_TRUE(book.apply(call_event(2, 101, 102)));
  ASSERT_EQ(book.calls().size(), 1u);
  EXPECT_EQ(book.calls().at({101, 102}).state, CallState::Ringing);
  EXPECT_EQ(book.calls().at({101, 102}).since, kSampleTime);

  EXPECT_TRUE(book.apply(call_event(15, 101, 102)));
  EXPECT_EQ(book.calls().at({101, 102}).state, CallState::Established);
  EXPECT_FALSE(book.apply(call_event(15, 101, 102)));

  EXPECT_TRUE(book.apply(call_event(4, 101, 102)));
  EXPECT_TRUE(book.calls().empty());
  EXPECT_FALSE(book.apply(call_event(4, 101, 102)));  // a call it never knew
}

// Event 19 adds a queued call and 21 removes it from the book; 15 then adds it back as
// established. Because the key has a direction, 102 -> 101 becomes a third entry beside 101 -> 102
// and 104 -> 200.
TEST(host_console_call_book, queued_call_leaves_the_queue_and_returns_when_answered) {
  CallBook book;
  EXPECT_TRUE(book.apply(call_event(19, 104, 200)));
  EXPECT_TRUE(book.apply(call_event(2, 101, 102)));
  EXPECT_EQ(book.calls().at({104, 200}).state, CallState::Queued);
  EXPECT_TRUE(book.apply(call_event(21, 104, 200)));
  EXPECT_FALSE(book.calls().contains({104, 200}));
  EXPECT_TRUE(book.apply(call_event(15, 104, 200)));
  EXPECT_EQ(book.calls().at({104, 200}).state, CallState::Established);
  // The same stations the other way round are another call.
  EXPECT_TRUE(book.apply(call_event(2, 102, 101)));
  EXPECT_EQ(book.calls().size(), 3u);
}

// A line alarm, call event 5 and a status event all leave the book empty and report no change.
TEST(host_console_call_book, alarm_events_that_are_no_call_events_are_ignored) {
  CallBook book;
  EXPECT_FALSE(book.apply(line_alarm_event(101, codes::kLineError)));
  EXPECT_FALSE(book.apply(call_event(5, 101, 102)));  // an intercom function, not a call
  EXPECT_FALSE(book.apply(status_event(102, codes::kStatusConnected, 1)));
  EXPECT_TRUE(book.calls().empty());
}
