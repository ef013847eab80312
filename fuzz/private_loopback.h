// Moves the calling process into a network namespace of its own, with only its own
// loopback interface, up. A fuzzed peer can then redirect the client anywhere without
// reaching anything but the fuzz target's own server, and port 80 needs no privilege.
//
// Call before any thread starts (a user namespace demands a single-threaded process).
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace talkgate::fuzz {

namespace detail {

inline void write_proc_file(const char* path, const std::string& text) {
  const int file = ::open(path, O_WRONLY | O_CLOEXEC);
  const bool written = file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (file >= 0) ::close(file);
  if (!written) throw std::runtime_error(std::string("cannot write ") + path + ": " + std::strerror(errno));
}

}  // namespace detail

inline void EnterPrivateLoopback() {
  if (::unshare(CLONE_NEWNET) != 0) {
    // Without the privilege: a user namespace first, in which we are root.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
      throw std::runtime_error(std::string("cannot make a network namespace: ") + std::strerror(errno));
    detail::write_proc_file("/proc/self/setgroups", "deny");
    detail::write_proc_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    detail::write_proc_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &request) == 0);
  if (control >= 0) ::close(control);
  if (!up) throw std::runtime_error(std::string("cannot bring the loopback interface up: ") + std::strerror(errno));
}

}  // namespace talkgate::fuzz
