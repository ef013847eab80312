// Wakeups: what wakes the console's main thread. It waits, up to a deadline, for a stop
// request (a readable stop descriptor), lines of input or their end, and the end of
// the translator's blocking initialisation, which runs on another thread.
//
// Thread safety: wait() on the main thread only; notify_init_done() from any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace host_console {

class Wakeups {
 public:
  // -1 for either descriptor: no such source. The descriptors stay the caller's; the
  // stop descriptor must be non-blocking, since it is drained.
  Wakeups(int stop_fd, int input_fd);
  Wakeups(const Wakeups&) = delete;
  Wakeups& operator=(const Wakeups&) = delete;
  ~Wakeups();

  void notify_init_done();

  struct Wake {
    bool stop = false;
    bool init_done = false;
    bool input_ended = false;
    std::vector<std::string> lines;  // complete lines, without their line ends
  };
  // Returns as soon as something happened, or empty at the deadline (none: no limit).
  // Each stop request is reported once.
  Wake wait(std::optional<std::chrono::steady_clock::time_point> deadline);

 private:
  void read_input(Wake& wake);

  int stop_fd_;
  int input_fd_;
  int init_done_fd_;
  std::string partial_line_;
};

}  // namespace host_console
