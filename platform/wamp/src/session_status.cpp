/*
 * Maps each CloseReason to a fixed phrase for logs and status reports. Every listed reason has its
 * own text, and any other value falls through to a generic word. The function keeps no state, and
 * its results point at string literals, so the returned views stay valid for the whole program.
 */
#include "talkgate/wamp/session_status.h"

namespace talkgate::wamp {

std::string_view NameOf(CloseReason reason) {
  switch (reason) {
    case CloseReason::ConnectFailed: return "connect failed";
    case CloseReason::ConnectTimeout: return "connect timed out";
    case CloseReason::TlsHandshakeFailed: return "TLS handshake failed";
    case CloseReason::TlsHandshakeTimeout: return "TLS handshake timed out";
    case CloseReason::WebSocketHandshakeFailed: return "WebSocket handshake failed";
    case CloseReason::WebSocketHandshakeTimeout: return "WebSocket handshake timed out";
    case CloseReason::SubprotocolRefused: return "subprotocol wamp.2.json refused";
    case CloseReason::LogonTimeout: return "logon timed out";
    case CloseReason::ChallengeRefused: return "challenge cannot be answered";
    case CloseReason::Aborted: return "aborted by the router";
    case CloseReason::GoodbyeFromRouter: return "closed by the router";
    case CloseReason::ClosedByClient: return "closed by the client";
    case CloseReason::ProtocolViolation: return "protocol violation";
    case CloseReason::MessageTooLarge: return "message too large";
    case CloseReason::KeepAliveTimeout: return "keep-alive pings unanswered";
    case CloseReason::ConnectionLost: return "connection lost";
  }
  // Reached only by a value that matches no case, such as an integer cast to CloseReason.
  return "unknown";
}

}  // namespace talkgate::wamp
