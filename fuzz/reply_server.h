// ReplyServer: answers every HTTP request on 127.0.0.1:80 with the same raw bytes (the
// fuzz input: status line, headers and body as they come), then closes the connection.
// One connection at a time, on a thread of its own, for the life of the object.
//
// Thread safety: set_reply may be called from any thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace talkgate::fuzz {

class ReplyServer {
 public:
  ReplyServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(80);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener_, 16) != 0)
      throw std::runtime_error(std::string("cannot serve on 127.0.0.1:80: ") + std::strerror(errno));
    thread_ = std::thread([this] { Serve(); });
  }
  ReplyServer(const ReplyServer&) = delete;
  ReplyServer& operator=(const ReplyServer&) = delete;
  ~ReplyServer() {
    ::shutdown(listener_, SHUT_RDWR);  // ends the accept
    thread_.join();
    ::close(listener_);
  }

  void set_reply(std::string_view reply) {
    std::lock_guard lock(mutex_);
    reply_.assign(reply);
  }

 private:
  static constexpr int kReadLimitMs = 2000;
  // The login posts a few bytes; a larger count is read until the client stops.
  static constexpr std::size_t kLargestBody = 1 << 20;

  void Serve() {
    for (;;) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      ReadRequest(connection);
      std::string reply;
      {
        std::lock_guard lock(mutex_);
        reply = reply_;
      }
      (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::shutdown(connection, SHUT_WR);
      // Wait for the client to close, so that unread bytes never turn into a reset
      // that cuts the reply short.
      Drain(connection);
      ::close(connection);
    }
  }

  // The request's headers and the body its Content-Length announces. The request line
  // carries whatever a fuzzed redirection put there, so nothing in it is trusted.
  static void ReadRequest(int connection) {
    std::string request;
    for (;;) {
      const auto end_of_headers = request.find("\r\n\r\n");
      if (end_of_headers != std::string::npos) {
        if (request.size() >= end_of_headers + 4 + BodyLength(std::string_view(request).substr(0, end_of_headers)))
          return;
      }
      char chunk[4096];
      if (!Readable(connection)) return;
      const ssize_t received = ::recv(connection, chunk, sizeof chunk, 0);
      if (received <= 0) return;
      request.append(chunk, static_cast<std::size_t>(received));
    }
  }

  static std::size_t BodyLength(std::string_view headers) {
    constexpr std::string_view kField = "\r\nContent-Length: ";
    const auto field = headers.find(kField);
    std::size_t length = 0;
    if (field == std::string_view::npos) return length;
    for (const char digit : headers.substr(field + kField.size())) {
      if (digit < '0' || digit > '9' || length > kLargestBody) break;
      length = length * 10 + static_cast<std::size_t>(digit - '0');
    }
    return length;
  }

  static void Drain(int connection) {
    char chunk[4096];
    while (Readable(connection) && ::recv(connection, chunk, sizeof chunk, 0) > 0) {
    }
  }

  static bool Readable(int connection) {
    pollfd watched{connection, POLLIN, 0};
    return ::poll(&watched, 1, kReadLimitMs) > 0;
  }

  int listener_ = -1;
  std::mutex mutex_;
  std::string reply_;
  std::thread thread_;
};

}  // namespace talkgate::fuzz
