// The operator board in words: one line per board change when the output is not a
// terminal, a compact block for the terminal, and the replies to the stations and
// calls commands. Pure functions: no I/O.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "call_book.h"
#include "station_board.h"

namespace host_console {

// "exchange" for device 0, else "station N" with N = device - 1.
std::string device_name(std::int32_t device);

// "line ok  connected  queued  analytic alarm", naming only what is set; "line ?"
// while no line state has arrived.
std::string device_state_text(const DeviceState& state);

// One board change in the layout of the event lines, for example
//   14:02:11.533  poll 17    board    station 101  line ok  connected
std::string format_board_change(const BoardEntry& entry, std::uint64_t poll,
                                std::chrono::system_clock::time_point when);

// At most `max_lines` lines, none longer than `width`: a summary line, then the
// stations several to a line; what does not fit is counted in the last line.
std::vector<std::string> board_block(const StationBoard& board, const CallBook& calls, std::size_t width,
                                     std::size_t max_lines);

// The replies to "stations" and "calls", one item per line.
std::string stations_reply(const StationBoard& board);
std::string calls_reply(const CallBook& calls);

}  // namespace host_console
