// The life of a session as its status handler sees it: Joining (WebSocket up, HELLO
// sent), Open (WELCOME received), Closed (always the last, exactly once, with the
// reason). A session that fails before its WebSocket is up reports only Closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "talkgate/wamp/messages.h"

namespace talkgate::wamp {

enum class SessionState {
  Connecting,  // resolving, TCP, TLS and WebSocket handshakes
  Joining,     // HELLO sent, waiting for WELCOME
  Open,
  Closing,     // GOODBYE or ABORT sent, waiting for the peer and the WebSocket close
  Closed,
};

enum class CloseReason {
  ConnectFailed,              // detail: the system's text; errorNumber: its code
  ConnectTimeout,
  TlsHandshakeFailed,         // includes a refused certificate and a refused TLS version
  TlsHandshakeTimeout,
  WebSocketHandshakeFailed,
  WebSocketHandshakeTimeout,
  SubprotocolRefused,         // the server did not choose wamp.2.json
  LogonTimeout,
  ChallengeRefused,           // a challenge this session cannot answer
  Aborted,                    // the router's ABORT; detail: its reason URI
  GoodbyeFromRouter,          // detail: the router's reason URI
  ClosedByClient,             // Close() or destruction
  ProtocolViolation,          // detail: what was wrong with the peer's message
  MessageTooLarge,
  KeepAliveTimeout,           // two pings unanswered
  ConnectionLost,             // the peer closed the connection or the network failed
};

std::string_view NameOf(CloseReason reason);

struct SessionStatus {
  SessionState state = SessionState::Connecting;
  Id sessionId = 0;       // set from Open on
  CloseReason reason = CloseReason::ClosedByClient;  // meaningful for Closed only
  std::string detail;     // for Closed: a reason URI or error text; empty after a clean close
  std::int32_t errorNumber = 0;  // for Closed with ConnectFailed: the system's error code
};

}  // namespace talkgate::wamp
