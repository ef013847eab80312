// What the operator sees: event lines with the board's changes after them, JSON left
// alone, the board drawn in place on a terminal, and the replies to stations and calls.
#include <gtest/gtest.h>

#include <sstream>

#include "board_text.h"
#include "host_event_samples.h"
#include "operator_display.h"
#include "utc_time_zone.h"
#include "talkgate/host_records.h"

using namespace host_console;
using namespace host_console::test;
namespace codes = talkgate::host_codes;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, since each search resumes past the last match: "aaa" holds
// one "aa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Because the zone guard is a member, it is in place before each test body builds its display, and
// each test gets a fresh stream.
class host_console_operator_display : public ::testing::Test {
 protected:
  ScopedUtcTimeZone utc_;  // the lines carry local times
  std::ostringstream out_;
};

}  // namespace

// The second argument is the JSON switch and the null board means no terminal, so each board
// change becomes its own line after its event. Device 102 shows as station 101 on the board and
// device 0 as the exchange. The call event gets an alarm line but no board line.
TEST_F(host_console_operator_display, without_a_terminal_each_board_change_follows_its_event_as_a_line) {
  OperatorDisplay display(out_, false, nullptr);
  display.show(status_event(0, codes::kStatusLine, 1, 30));
  display.show(status_event(102, codes::kStatusLine, 1, 31));
  display.show(status_event(102, codes::kStatusLine, 1, 131));  // a repeat: no board line
  display.show(status_event(102, codes::kStatusConnected, 1, 140));
  display.show(call_event(15, 101, 102, 140));
  display.show(status_event(0, codes::kStatusLine, 0, 200));
  display.end_batch();  // nothing to redraw without a terminal

  EXPECT_EQ(out_.str(),
            "12:34:56.789  poll 30    status   device 0  line ok\n"
            "12:34:56.789  poll 30    board    exchange  line ok\n"
            "12:34:56.789  poll 31    status   device 102  line ok\n"
            "12:34:56.789  poll 31    board    station 101  line ok\n"
            "12:34:56.789  poll 131   status   device 102  line ok\n"
            "12:34:56.789  poll 140   status   device 102  connected set\n"
            "12:34:56.789  poll 140   board    station 101  line ok  connected\n"
            "12:34:56.789  poll 140   alarm    10/15  device 102  intercom 103  \"call event 15 [101 -> 102]\"\n"
            "12:34:56.789  poll 200   status   device 0  line error\n"
            "12:34:56.789  poll 200   board    exchange  line error\n");
}

// Two events give exactly two JSON lines and no escape character, although a terminal board was
// given, so JSON mode draws no board.
TEST_F(host_console_operator_display, json_output_keeps_to_one_object_per_event) {
  OperatorDisplay display(out_, true, std::make_unique<TerminalBoard>(out_, [] { return TerminalSize{24, 80}; }));
  display.show(status_event(102, codes::kStatusLine, 1));
  display.show(call_event(2, 101, 102));
  display.end_batch();
  const std::string out = out_.str();
  EXPECT_EQ(count_of(out, "\n"), 2u) << out;
  EXPECT_TRUE(out.starts_with("{\"poll\":1,")) << out;
  EXPECT_FALSE(contains(out, "\x1b")) << out;
  // The board is still kept for the commands.
  EXPECT_TRUE(contains(display.stations_reply(), "station 101   line ok")) << display.stations_reply();
  EXPECT_TRUE(contains(display.calls_reply(), "101 -> 102  ringing")) << display.calls_reply();
}

// At 24 rows the block is a header, one station line and a rule, so rows 4 to 24 scroll. Each line
// goes to its row at column 1 and is cleared to its end. The lines sit between a cursor save and
// restore, so the scrolling output keeps its place.
TEST_F(host_console_operator_display, on_a_terminal_the_board_is_redrawn_in_its_region_after_a_changing_batch) {
  OperatorDisplay display(out_, false, std::make_unique<TerminalBoard>(out_, [] { return TerminalSize{24, 60}; }));
  display.show(status_event(0, codes::kStatusLine, 1));
  display.show(status_event(102, codes::kStatusLine, 1));
  display.end_batch();
  const std::string first = out_.str();
  EXPECT_FALSE(contains(first, "board    ")) << first;  // no change lines on a terminal
  // Two board lines and the rule: the rows below them scroll.
  EXPECT_EQ(count_of(first, "\x1b[4;24r"), 1u) << first;
  EXPECT_TRUE(contains(first, "\x1b" "7\x1b[1;1Hexchange: line ok   stations: 1 (0 line error)   calls: 0\x1b[K"))
      << first;
  EXPECT_TRUE(contains(first, "\x1b[2;1H101 ok\x1b[K")) << first;
  EXPECT_TRUE(contains(first, "\x1b[3;1H" + std::string(60, '-') + "\x1b" "8")) << first;

  // Empties the stream so that later checks see only what the next batches write.
  out_.str("");
  display.show(status_event(102, codes::kStatusLine, 1));  // a repeat
  display.end_batch();
  // A batch without changes writes no escape sequence, so nothing is redrawn.
  EXPECT_EQ(count_of(out_.str(), "\x1b"), 0u) << out_.str();

  display.show(status_event(102, codes::kStatusConnected, 1));
  display.end_batch();
  // Only row 2 is rewritten, now showing the connected flag.
  EXPECT_TRUE(contains(out_.str(), "\x1b[2;1H101 ok conn\x1b[K")) << out_.str();
  EXPECT_FALSE(contains(out_.str(), "r\x1b")) << out_.str();  // same height: the region stays
}

// Destroying the board resets the scroll region to the whole screen and puts the cursor on the
// bottom row, here row 30. At 5 rows the board writes nothing, not even when it ends.
TEST(host_console_terminal_board, gives_the_screen_back_to_scrolling_at_its_end) {
  std::ostringstream out;
  {
    TerminalBoard board(out, [] { return TerminalSize{30, 80}; });
    board.draw({"exchange: line ok"});
  }
  EXPECT_TRUE(out.str().ends_with("\x1b[r\x1b[30;1H")) << out.str();

  std::ostringstream tiny_out;
  {
    TerminalBoard tiny(tiny_out, [] { return TerminalSize{5, 80}; });
    tiny.draw({"exchange: line ok", "101 ok"});  // leaves too few rows to scroll in
  }
  EXPECT_EQ(tiny_out.str(), "");
}

// At 80 columns, twenty stations fill seven lines of three cells, plus the header. Device 105's
// line error shows as station 104 "error", and device 106's analytic status as "105 ok ALARM". The
// exchange is "not reported" because device 0 sent nothing.
TEST(host_console_board_text, block_stays_within_its_lines_and_counts_the_stations_left_out) {
  StationBoard board;
  for (std::int16_t device = 101; device <= 120; ++device) board.apply(status_event(device, codes::kStatusLine, 1));
  board.apply(status_event(105, codes::kStatusLine, 0));
  board.apply(status_event(106, codes::kStatusAnalytic, 1));
  CallBook calls;

  const auto all = board_block(board, calls, 80, 20);
  ASSERT_EQ(all.size(), 1u + 7u);  // three 26-column cells a line
  EXPECT_EQ(all[0], "exchange: not reported   stations: 20 (1 line error)   calls: 0");
  EXPECT_EQ(all[2], "103 ok                    104 error                 105 ok ALARM");

  // Four lines leave a header, two station lines and a summary: 20 - 6 = 14 stations left out.
  const auto bounded = board_block(board, calls, 80, 4);
  ASSERT_EQ(bounded.size(), 4u);
  EXPECT_EQ(bounded[3], "... 14 more station(s): type stations");

  // At 30 columns no line exceeds the width, and a limit of one line keeps only the header.
  for (const auto& line : board_block(board, calls, 30, 3)) EXPECT_LE(line.size(), 30u) << line;
  EXPECT_EQ(board_block(board, calls, 80, 1).size(), 1u);
}

// A device whose line was never reported shows "line ?". The call line is checked only up to
// "since", because its time follows.
TEST(host_console_board_text, replies_list_every_device_and_call_or_say_there_are_none) {
  StationBoard board;
  CallBook calls;
  EXPECT_TRUE(contains(stations_reply(board), "none reported yet"));
  EXPECT_TRUE(contains(calls_reply(calls), "none known in progress"));

  board.apply(status_event(0, codes::kStatusLine, 1));
  board.apply(status_event(103, codes::kStatusQueued, 1));
  calls.apply(call_event(19, 102, 200));
  EXPECT_EQ(stations_reply(board),
            "stations (as the last status changes left them):\n"
            "  exchange      line ok\n"
            "  station 102   line ?  queued\n");
  EXPECT_TRUE(calls_reply(calls).starts_with("calls in progress (as the alarm events told them):\n"
                                             "  102 -> 200  queued      since "))
      << calls_reply(calls);
}
