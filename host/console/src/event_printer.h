// EventPrinter: writes each host event as one line, readable or JSON, and flushes it at
// once, so that whoever reads the output sees every event as it arrives.
//
// Thread safety: print() may be called from any thread; lines never interleave.
#pragma once

#include <atomic>
#include <mutex>
#include <ostream>

#include "host_event.h"

namespace host_console {

class EventPrinter {
 public:
  EventPrinter(std::ostream& out, bool json) : out_(out), json_(json) {}

  void print(const HostEvent& event);
  // The output refused a write (a closed pipe, a full disk): nobody sees the events.
  bool failed() const { return failed_; }

 private:
  std::mutex mutex_;
  std::ostream& out_;
  const bool json_;
  std::atomic<bool> failed_{false};
};

}  // namespace host_console
