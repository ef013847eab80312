/*
 * Turns SIGINT and SIGTERM into a readable byte on a pipe. The constructor makes the pipe and
 * installs the handlers; the destructor restores the default handlers and closes both ends.
 */
#include "stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace host_console {

namespace {

// Only async-signal-safe state: the handler writes one byte, or ends the process.
int g_write_fd = -1;
std::atomic<int> g_signals{0};

extern "C" void on_stop_signal(int) {
  // The first signal only writes to the pipe. Any later one, counted atomically, ends the process
  // with status 130.
  if (g_signals.fetch_add(1) > 0) {
    constexpr char kMessage[] = "talkgate-host: second signal, ending without a clean close\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(130);
  }
  (void)!::write(g_write_fd, "s", 1);
}

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  int fds[2];
  // Non-blocking, so the handler's write cannot stall when the pipe is full.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
  read_fd_ = fds[0];
  g_write_fd = fds[1];
  g_signals = 0;
  set_handler(SIGINT, on_stop_signal);
  set_handler(SIGTERM, on_stop_signal);
  set_handler(SIGPIPE, SIG_IGN);
}

StopSignals::~StopSignals() {
  set_handler(SIGINT, SIG_DFL);
  set_handler(SIGTERM, SIG_DFL);
  set_handler(SIGPIPE, SIG_DFL);
  ::close(g_write_fd);
  ::close(read_fd_);
  g_write_fd = -1;
}

}  // namespace host_console
