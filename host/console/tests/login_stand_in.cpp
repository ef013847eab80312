/*
 * Serves a minimal HTTP endpoint on port 80 of the given address and answers each connection with
 * the same JSON 200 reply. A background thread polls both the listener and an eventfd. The
 * destructor writes to the eventfd and joins the thread. If bind or listen fails, only problem_ is
 * set, and no thread, eventfd or listener is kept.
 */
#include "login_stand_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host_console::test {

namespace {

// Content-Length 28 counts the 27-character JSON object plus its trailing newline.
constexpr char kReply[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 28\r\nConnection: close\r\n\r\n"
    "{\"access_token\":\"stand-in\"}\n";

// Reads the request head and as much of its body as the client sends at once.
void drain_request(int connection) {
  char buffer[4096];
  std::string request;
  // Stops at the blank line that ends the head, or early when the peer closes or recv fails.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

LoginStandIn::LoginStandIn(const std::string& address) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(80);
  ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || ::listen(listener, 8) != 0) {
    problem_ = "cannot serve on " + address + ":80: " + std::strerror(errno);
    ::close(listener);
    return;
  }
  listener_ = listener;
  // The eventfd exists before the thread starts, because serve polls it from its first pass.
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  server_ = std::thread([this] { serve(); });
}

LoginStandIn::~LoginStandIn() {
  // Without a running server, nothing needs stopping or closing.
  if (!available()) return;
  const std::uint64_t one = 1;
  (void)!::write(stop_, &one, sizeof one);
  server_.join();
  ::close(stop_);
  ::close(listener_);
}

void LoginStandIn::serve() {
  for (;;) {
    // revents start at zero on each pass, so an interrupted poll finds nothing set and loops
    // again.
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    // The stop is checked before any pending connection is accepted.
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    drain_request(connection);
    (void)!::send(connection, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
    ::close(connection);
  }
}

}  // namespace host_console::test
