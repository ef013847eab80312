// Session: one WAMP v2 client session over WebSocket ("wamp.2.json", text frames), on
// plain TCP or TLS, from the first connect to the last close. It is one connection
// attempt: it never reconnects; a new attempt is a new Session.
//
// Construction starts the opening at once: resolve, TCP connect, TLS handshake,
// WebSocket handshake on settings.path with the subprotocol checked, HELLO with realm,
// authid and the one auth method, the challenge answered (ticket or WAMP-CRA), WELCOME.
// Each step has its own time limit (SessionSettings). Once open, WebSocket pings keep
// watch on the link. The session ends by itself on any failure, on the router's ABORT or
// GOODBYE, or on Close(); the status handler then gets Closed with the reason.
//
// Requests (Call, Subscribe, Publish, Register) are sent only while the session is Open:
// otherwise they return nullopt, send nothing and never call their handlers. A request
// that returned its ID gets exactly one answer: the router's, or, when the session closes
// first, an error answer with kSessionClosedErrorUri made by the session itself.
// Options of every request are empty, except "acknowledge": true on a Publish that has
// an acknowledgement handler.
//
// Threads. Each session runs two threads of its own:
//  - the I/O thread does all network work, timers and protocol state; no user code runs
//    on it except the TLS VerifyHook;
//  - the event thread runs every user callback (status changes, call results,
//    acknowledgements, topic events, invocations), one at a time, in the order the
//    session saw the messages. A slow callback delays later callbacks, never the network.
// Every public member may be called from any thread, concurrently, including from the
// session's own callbacks; none of them waits for the network. The destructor is the
// exception: it must not run on the event thread (that is, not inside a callback).
//
// Destruction closes the session (GOODBYE, then the WebSocket close, each bounded by
// closeTimeout), joins the I/O thread, then lets the event thread deliver what is queued,
// the Closed status last, and joins it. It returns after about closeTimeout at most plus
// the time the queued callbacks take; no thread or descriptor outlives it. Callbacks
// must therefore not rely on anything that dies before the session does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "talkgate/wamp/messages.h"
#include "talkgate/wamp/session_records.h"
#include "talkgate/wamp/session_settings.h"
#include "talkgate/wamp/session_status.h"

namespace talkgate::wamp {

class Session {
 public:
  using StatusHandler = std::function<void(const SessionStatus&)>;
  using ResultHandler = std::function<void(const CallResult&)>;
  using AcknowledgementHandler = std::function<void(const Acknowledgement&)>;
  using EventHandler = std::function<void(const TopicEvent&)>;
  using InvocationHandler = std::function<void(const Invocation&)>;

  // Throws what the TLS context factory throws, or std::invalid_argument when it returns
  // no context.
  Session(SessionSettings settings, StatusHandler onStatus);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  SessionState State() const;

  // Each returns the request ID, or nullopt when the session is not open.
  std::optional<Id> Call(std::string procedure, Payload payload, ResultHandler onResult);
  std::optional<Id> Subscribe(std::string topic, EventHandler onEvent,
                              AcknowledgementHandler onSubscribed = {});
  std::optional<Id> Publish(std::string topic, Payload payload,
                            AcknowledgementHandler onPublished = {});
  std::optional<Id> Register(std::string procedure, InvocationHandler onInvocation,
                             AcknowledgementHandler onRegistered = {});

  // Answer an invocation; false when the session is not open (nothing is sent).
  bool Yield(Id invocationRequest, Payload payload);
  bool YieldError(Id invocationRequest, std::string errorUri, Payload payload);

  // Says GOODBYE and closes; the status handler gets Closed (ClosedByClient). Returns at once.
  void Close();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talkgate::wamp
