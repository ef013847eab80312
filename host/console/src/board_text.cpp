/*
 * Turns the station board and call book into operator text: per-change lines when output is not a
 * terminal, a block bounded in width and height for the terminal, and the listings for the
 * stations and calls commands. line_word and device_state_text give the wording these share, and
 * station_cell is the shorter form packed into the block's grid.
 */
#include "board_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "event_formatter.h"

namespace host_console {

namespace {

// An unset line_ok means no line state has arrived yet.
std::string_view line_word(const DeviceState& state) {
  if (!state.line_ok) return "?";
  return *state.line_ok ? "ok" : "error";
}

// "101 ok conn": what a station cell on the terminal board shows.
std::string station_cell(std::int32_t device, const DeviceState& state) {
  // Device 102 is shown as station 101; device 0 is the exchange and never gets a cell.
  std::string cell = fmt::format("{} {}", device - 1, line_word(state));
  if (state.connected) cell += " conn";
  if (state.queued) cell += " queued";
  if (state.analytic) cell += " ALARM";
  return cell;
}

// Cut to the width, without trailing blanks.
std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  // When the text is all blanks, npos + 1 wraps to 0 and everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string device_name(std::int32_t device) {
  return device == 0 ? std::string("exchange") : fmt::format("station {}", device - 1);
}

std::string device_state_text(const DeviceState& state) {
  std::string text = fmt::format("line {}", line_word(state));
  if (state.connected) text += "  connected";
  if (state.queued) text += "  queued";
  if (state.analytic) text += "  analytic alarm";
  return text;
}

// Poll and kind are padded to 6 and 9 as in format_readable, so board changes line up with event
// lines.
std::string format_board_change(const BoardEntry& entry, std::uint64_t poll,
                                std::chrono::system_clock::time_point when) {
  return fmt::format("{}  poll {:<6}{:<9}{}  {}", local_clock(when), poll, "board", device_name(entry.device),
                     device_state_text(entry.state));
}

std::vector<std::string> board_block(const StationBoard& board, const CallBook& calls, std::size_t width,
                                     std::size_t max_lines) {
  std::vector<std::string> lines;
  if (max_lines == 0) return lines;
  const auto& devices = board.devices();
  const auto exchange = devices.find(0);
  std::size_t stations = 0, line_errors = 0;
  for (const auto& [device, state] : devices) {
    if (device == 0) continue;
    ++stations;
    // Only lines reported in error count; an unset line_ok compares unequal to false.
    if (state.line_ok == false) ++line_errors;
  }
  lines.push_back(cut(fmt::format("exchange: {}   stations: {} ({} line error)   calls: {}",
                                  exchange == devices.end() ? "not reported" : device_state_text(exchange->second),
                                  stations, line_errors, calls.calls().size()),
                      width));

  constexpr std::size_t kCellWidth = 26;
  const std::size_t per_line = std::max<std::size_t>(1, width / kCellWidth);
  const std::size_t rows = max_lines - 1;
  // When they do not all fit, the last row counts the rest.
  const std::size_t shown = stations <= rows * per_line ? stations : (rows == 0 ? 0 : (rows - 1) * per_line);
  std::string row;
  std::size_t placed = 0;
  for (const auto& [device, state] : devices) {
    if (device == 0) continue;
    if (placed == shown) break;
    row += fmt::format("{:<{}}", station_cell(device, state), kCellWidth);
    // Flush a full row, or the partial last one once the final shown cell is placed.
    if (++placed % per_line == 0 || placed == shown) {
      lines.push_back(cut(std::move(row), width));
      row.clear();
    }
  }
  if (shown < stations && rows > 0)
    lines.push_back(cut(fmt::format("... {} more station(s): type stations", stations - shown), width));
  return lines;
}

std::string stations_reply(const StationBoard& board) {
  if (board.devices().empty())
    return "stations: none reported yet (the translator sends their states as status changes)\n";
  std::string reply = "stations (as the last status changes left them):\n";
  for (const auto& [device, state] : board.devices())
    reply += fmt::format("  {:<14}{}\n", device_name(device), device_state_text(state));
  return reply;
}

// Listed in the map's key order: by caller, then by called station.
std::string calls_reply(const CallBook& calls) {
  if (calls.calls().empty()) return "calls: none known in progress\n";
  std::string reply = "calls in progress (as the alarm events told them):\n";
  for (const auto& [parties, call] : calls.calls())
    reply += fmt::format("  {} -> {}  {:<12}since {}\n", parties.first, parties.second, call_state_name(call.state),
                         local_clock(call.since));
  return reply;
}

}  // namespace host_console
