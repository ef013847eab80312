// ScriptedPeer: a WebSocket server on 127.0.0.1 (ephemeral port, plain or TLS with a
// throwaway self-signed certificate) that plays the router's part as a test scripts it.
// The test reads what the client sent, frame by frame, and answers with raw text, so a
// peer can say anything: malformed frames, unknown message types, oversized messages,
// a wrong subprotocol, ABORT, GOODBYE, or nothing at all.
//
// One client connection at a time: a new connection replaces the previous one and
// starts with an empty frame queue. Frames are parsed for the test with Boost.JSON only,
// independently of the session's own codec.
//
// Threads: the peer runs its own I/O thread. All members are meant for one test thread;
// every wait is bounded and returns empty/false when its limit passes. The destructor
// closes everything and joins.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "talkgate/wamp/testing/self_signed_certificate.h"

namespace talkgate::wamp::testing {

inline constexpr std::chrono::milliseconds kPeerWait{5000};

struct PeerOptions {
  bool tls = false;
  CertificateRequest certificate;                  // with tls
  int maxTlsVersion = 0;                            // e.g. TLS1_2_VERSION; 0: no limit
  std::optional<std::string> subprotocol = "wamp.2.json";  // chosen in the answer; nullopt: none
  bool answerHandshakes = true;                     // false: accept TCP, then stay silent
};

// What the client asked for in its WebSocket upgrade request.
struct UpgradeRequest {
  std::string target;
  std::string offeredSubprotocols;
};

class ScriptedPeer {
 public:
  explicit ScriptedPeer(PeerOptions options = {});
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  std::uint16_t Port() const;
  // The peer's certificate (empty without tls), to trust it in a client context.
  const Certificate& ServerCertificate() const;

  // The upgrade request of the current connection, once its WebSocket is accepted.
  std::optional<UpgradeRequest> WaitUpgrade(std::chrono::milliseconds limit = kPeerWait);
  // The next text frame of the current connection.
  std::optional<std::string> NextFrame(std::chrono::milliseconds limit = kPeerWait);
  // The next frame parsed as a JSON array (nullopt also when it is not one).
  std::optional<boost::json::array> NextMessage(std::chrono::milliseconds limit = kPeerWait);
  // Reads HELLO and answers WELCOME with `sessionId`; returns the HELLO.
  std::optional<boost::json::array> AcceptLogon(std::uint64_t sessionId = 1);

  void Send(std::string text);
  void SendBinary(std::string bytes);
  // Ends the TCP connection without a WebSocket close.
  void Drop();
  // Stops the peer's thread as if its process had been stopped: nothing is read,
  // answered or sent any more until the peer is destroyed.
  void Freeze();
  // True once the client closed the connection (close frame or TCP end).
  bool WaitClientGone(std::chrono::milliseconds limit = kPeerWait);
  // Number of connections accepted so far.
  int Connections() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talkgate::wamp::testing
