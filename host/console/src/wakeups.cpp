/*
 * Waits in one poll() on three sources: the stop pipe, the command input and an eventfd raised by
 * notify_init_done(). It reports what woke it in a Wake. Input is split into complete lines, and
 * an unfinished line is kept in partial_line_ across calls until its newline or the end of input.
 */
#include "wakeups.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace host_console {

Wakeups::Wakeups(int stop_fd, int input_fd)
    : stop_fd_(stop_fd), input_fd_(input_fd), init_done_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (init_done_fd_ < 0) throw std::runtime_error("cannot make an eventfd");
}

Wakeups::~Wakeups() { ::close(init_done_fd_); }

void Wakeups::notify_init_done() {
  const std::uint64_t one = 1;
  (void)!::write(init_done_fd_, &one, sizeof one);
}

Wakeups::Wake Wakeups::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  Wake wake;
  pollfd fds[3] = {{stop_fd_, POLLIN, 0}, {input_fd_, POLLIN, 0}, {init_done_fd_, POLLIN, 0}};
  int timeout_ms = -1;
  if (deadline) {
    // Rounding up means poll never returns before the deadline; a deadline already past gives 0, a
    // poll that only checks.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    timeout_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
  }
  // Negative descriptors are skipped by poll().
  if (::poll(fds, 3, timeout_ms) < 0) {
    // An interrupted poll returns an empty Wake. A stop signal has already written its byte to the
    // pipe, so the next wait reports it.
    if (errno == EINTR) return wake;
    throw std::runtime_error("poll failed");
  }
  if (fds[0].revents) {
    char drained[64];
    while (::read(stop_fd_, drained, sizeof drained) > 0) {
    }
    wake.stop = true;
  }
  if (fds[2].revents) {
    std::uint64_t count;
    (void)!::read(init_done_fd_, &count, sizeof count);
    wake.init_done = true;
  }
  if (fds[1].revents) read_input(wake);
  return wake;
}

void Wakeups::read_input(Wake& wake) {
  char buffer[4096];
  const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {  // end of input, or an input that cannot be read any more
    if (!partial_line_.empty()) wake.lines.push_back(std::move(partial_line_));
    partial_line_.clear();
    wake.input_ended = true;
    // The descriptor is set negative, so poll() skips it from then on.
    input_fd_ = -1;
    return;
  }
  partial_line_.append(buffer, static_cast<std::size_t>(got));
  // Example: "ab\ncd" yields the line "ab" and keeps "cd" until its newline arrives.
  for (auto end = partial_line_.find('\n'); end != std::string::npos; end = partial_line_.find('\n')) {
    wake.lines.push_back(partial_line_.substr(0, end));
    partial_line_.erase(0, end + 1);
  }
}

}  // namespace host_console
