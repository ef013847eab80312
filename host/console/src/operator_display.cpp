/*
 * Writes each event's line and folds the event into the station board and the call book under one
 * mutex, so the lines and the board state stay in step. end_batch redraws the terminal board when
 * either has changed since the last drawing. The reply methods read the same state under the lock.
 */
#include "operator_display.h"

#include "board_text.h"
#include "event_formatter.h"

namespace host_console {

OperatorDisplay::OperatorDisplay(std::ostream& out, bool json, std::unique_ptr<TerminalBoard> terminal)
    : out_(out), json_(json), terminal_(json ? nullptr : std::move(terminal)) {}

void OperatorDisplay::show(const HostEvent& event) {
  const std::string line = json_ ? format_json(event) : format_readable(event);
  std::lock_guard lock(mutex_);
  out_ << line << '\n';
  const auto change = board_.apply(event);
  const bool calls_changed = calls_.apply(event);
  if (change && !json_ && !terminal_) out_ << format_board_change(*change, event.poll, event.received) << '\n';
  board_changed_ = board_changed_ || change || calls_changed;
  out_ << std::flush;
  if (!out_) failed_ = true;
}

void OperatorDisplay::end_batch() {
  std::lock_guard lock(mutex_);
  if (!terminal_ || !board_changed_) return;
  terminal_->draw(board_block(board_, calls_, terminal_->width(), terminal_->max_lines()));
  board_changed_ = false;
  if (!out_) failed_ = true;
}

std::string OperatorDisplay::stations_reply() const {
  std::lock_guard lock(mutex_);
  return host_console::stations_reply(board_);
}

std::string OperatorDisplay::calls_reply() const {
  std::lock_guard lock(mutex_);
  return host_console::calls_reply(calls_);
}

}  // namespace host_console
