// WebSocketLink: the transport under a session. Opens TCP (and TLS) to the router, does
// the WebSocket handshake offering "wamp.2.json" and checks the server chose it, then
// carries text frames both ways, sends pings and reports pongs.
//
// Every member must be called on the I/O thread that runs the io_context, and every
// handler runs there. The link reports its end once through onEnd (a failure, the peer's
// close, or the end of Close()); after onEnd or Abort() no handler runs again. The link
// must outlive the io_context's run.
#pragma once

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "talkgate/wamp/session_settings.h"
#include "talkgate/wamp/session_status.h"

namespace talkgate::wamp {

inline constexpr std::string_view kSubprotocol = "wamp.2.json";

struct LinkEnd {
  CloseReason reason = CloseReason::ConnectionLost;
  std::string detail;
  std::int32_t errorNumber = 0;
};

class WebSocketLink {
 public:
  struct Handlers {
    std::function<void()> onOpen;
    std::function<void(std::string_view frame, bool isText)> onMessage;
    std::function<void()> onPong;
    std::function<void(LinkEnd)> onEnd;
  };

  virtual ~WebSocketLink() = default;

  virtual void Start(Handlers handlers) = 0;
  // Queued and written in order; dropped once Close() or the end has come.
  virtual void Send(std::string text) = 0;
  // One ping at a time; skipped while the previous one is still being written.
  virtual void Ping() = 0;
  // The WebSocket closing handshake once the queued frames are out and the pending read
  // has ended (the next frame, or the peer's close, ends it); onEnd follows with
  // ClosedByClient (or the failure that ended it first). The caller bounds the wait.
  virtual void Close() = 0;
  // Drops the connection at once, without onEnd.
  virtual void Abort() = 0;
};

// A plain link when `tlsContext` is null, a TLS link on that context otherwise.
std::unique_ptr<WebSocketLink> MakeWebSocketLink(boost::asio::io_context& io,
                                                 const SessionSettings& settings,
                                                 SslContextHandle tlsContext);

}  // namespace talkgate::wamp
