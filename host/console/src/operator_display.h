// OperatorDisplay: what the operator sees of the host events on the console's output.
// Every event is one line, readable or JSON, written and flushed as it arrives. The
// board of the exchange and the stations (from the status changes) and the book of
// calls in progress (from the alarm events) follow the events:
// - output that is no terminal gets one line per board change, right after its event;
// - on a terminal, the board stays at the top of the screen and is redrawn after each
//   batch of events (end_batch), when it has changed;
// - with JSON the output keeps to one object per event; board and calls are only
//   shown when asked for (stations_reply, calls_reply).
//
// Thread safety: every member may be called from any thread; lines never interleave.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "call_book.h"
#include "host_event.h"
#include "station_board.h"
#include "terminal_board.h"

namespace host_console {

class OperatorDisplay {
 public:
  // `terminal`: the board's place when the output is a terminal, else null; unused with JSON.
  OperatorDisplay(std::ostream& out, bool json, std::unique_ptr<TerminalBoard> terminal);

  void show(const HostEvent& event);
  void end_batch();

  std::string stations_reply() const;
  std::string calls_reply() const;

  // The output refused a write (a closed pipe, a full disk): nobody sees the events.
  bool failed() const { return failed_; }

 private:
  mutable std::mutex mutex_;
  std::ostream& out_;
  const bool json_;
  const std::unique_ptr<TerminalBoard> terminal_;
  StationBoard board_;
  CallBook calls_;
  bool board_changed_ = false;  // since the last drawing on the terminal
  std::atomic<bool> failed_{false};
};

}  // namespace host_console
