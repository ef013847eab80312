// StopSignals: while it lives, SIGINT and SIGTERM ask the console to stop by making
// fd() readable, so that the main loop notices them wherever it waits. A second signal
// ends the process at once, for a close that does not come back. SIGPIPE is ignored, so
// that a closed output shows up as a failed write rather than a sudden death.
//
// Thread safety: one instance per process; construct and destroy it on the main thread.
#pragma once

namespace host_console {

class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  int fd() const { return read_fd_; }

 private:
  int read_fd_ = -1;
};

}  // namespace host_console
