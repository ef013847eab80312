// The WAMP client's connection settings: plain records copied by value. The translator
// keeps one and hands a copy to every client it creates; tests shorten the durations.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace talkgate {

// Transport security. `mode` 2: plain TCP; 1: TLS with the client certificate, key and
// trusted CAs loaded (each only when named) and the peer verified tolerantly; any other
// value: TLS without certificates and without peer verification. Paths on drive C map
// into the Windows layer's folder.
struct TlsSettings {
  std::string keyFile;
  std::string certFile;
  std::string caFile;
  std::int32_t mode = 1;
};

struct ConnectionSettings {
  std::string host = "169.254.1.5";
  std::int32_t port = 8086;
  std::string user = "viviz";
  std::string password = "viviz";  // WAMP-CRA secret, used only without a ticket
  std::string ticket;              // access token; when set, ticket authentication wins
  TlsSettings tls;
  std::chrono::milliseconds connectTimeout{5000};  // TCP connect, and each handshake
  std::chrono::milliseconds logonTimeout{10000};   // HELLO until WELCOME
  std::chrono::milliseconds reconnectDelay{30000};  // pause after each attempt
  // WebSocket pings this often while the session is open; two unanswered pings end
  // the session like a lost connection. Zero: no pings.
  std::chrono::milliseconds keepAliveInterval{10000};
  // A larger incoming message ends the session.
  std::size_t maxMessageSize = 4 * 1024 * 1024;
};

}  // namespace talkgate
