// What a session needs to reach and join a router. A plain value, copied into the
// session at construction.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "talkgate/wamp/tls.h"

namespace talkgate::wamp {

enum class AuthMethod {
  Ticket,   // the challenge is answered with the secret itself (an access token)
  WampCra,  // the challenge is signed with the secret (cra.h)
};

struct SessionSettings {
  std::string host;  // IPv4/IPv6 address or host name
  std::uint16_t port = 0;
  std::string path = "/wamp";
  std::string realm;
  std::string authId;
  AuthMethod authMethod = AuthMethod::Ticket;
  std::string secret;
  std::optional<TlsOptions> tls;  // none: plain TCP

  // Each step of the opening has its own limit; a step that overruns ends the session.
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds tlsHandshakeTimeout{5000};
  std::chrono::milliseconds webSocketHandshakeTimeout{5000};
  std::chrono::milliseconds logonTimeout{10000};
  // How long a closing session waits for the router's GOODBYE and the WebSocket close.
  std::chrono::milliseconds closeTimeout{2000};
  // WebSocket pings this often; the session ends when two go unanswered. Zero: no pings.
  std::chrono::milliseconds pingInterval{10000};
  // Incoming messages beyond this end the session (CloseReason::MessageTooLarge).
  std::size_t maxMessageSize = 4 * 1024 * 1024;
};

}  // namespace talkgate::wamp
