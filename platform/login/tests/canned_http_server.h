// CannedHttpServer: a tiny HTTP server on port 80 of a loopback address of its own
// (127.x.y.z, picked from the process id so that parallel tests do not meet), which
// answers each request with the reply its responder picks, or holds the connection
// without answering. It records each request it has read. Needs root (port 80).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace talkgate::test {

class CannedHttpServer {
 public:
  // The reply to a request (status line, headers and body, sent as they are); no reply
  // holds the connection open until the server stops.
  using Responder = std::function<std::optional<std::string>(const std::string& request)>;

  explicit CannedHttpServer(Responder responder) : responder_(std::move(responder)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const auto pid = static_cast<unsigned>(::getpid());
    for (unsigned attempt = 0; attempt < 200; ++attempt) {
      address_ = "127." + std::to_string(100 + (pid >> 8) % 100) + "." + std::to_string(pid % 256) + "." +
                 std::to_string(1 + attempt);
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_port = htons(80);
      ::inet_pton(AF_INET, address_.c_str(), &local.sin_addr);
      if (::bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) break;
      if (errno != EADDRINUSE) throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
    }
    if (::listen(listener_, 8) != 0) throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    thread_ = std::thread([this] { Serve(); });
  }
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;
  ~CannedHttpServer() {
    (void)::write(wake_[1], "x", 1);
    thread_.join();
    for (int connection : connections_) ::close(connection);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  const std::string& address() const { return address_; }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0 && errno != EINTR) return;
      if (watched[1].revents != 0) return;
      if (watched[0].revents == 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      connections_.push_back(connection);
      const std::string request = ReadRequest(connection);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      const std::optional<std::string> reply = responder_(request);
      if (!reply) continue;  // hold the connection: the client waits for an answer
      (void)::send(connection, reply->data(), reply->size(), MSG_NOSIGNAL);
      ::shutdown(connection, SHUT_WR);
    }
  }

  // Headers, then as many body bytes as Content-Length announces.
  std::string ReadRequest(int connection) {
    std::string request;
    char chunk[4096];
    for (;;) {
      const auto end_of_headers = request.find("\r\n\r\n");
      if (end_of_headers != std::string::npos) {
        std::size_t body_length = 0;
        const auto field = request.find("Content-Length: ");
        if (field != std::string::npos && field < end_of_headers) body_length = std::stoul(request.substr(field + 16));
        if (request.size() >= end_of_headers + 4 + body_length) return request;
      }
      pollfd watched[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(watched, 2, -1) <= 0 || watched[1].revents != 0) return request;
      const ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
      if (received <= 0) return request;
      request.append(chunk, static_cast<std::size_t>(received));
    }
  }

  Responder responder_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::string address_;
  std::vector<int> connections_;  // server thread only, then the destructor
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A complete HTTP/1.1 reply with the given status line and JSON body.
inline std::string HttpReply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace talkgate::test
