// Session::Impl keeps all protocol state on the I/O thread: the public members only
// post work to it, and every user callback is posted on to the event thread.
#include "talkgate/wamp/session.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "event_thread.h"
#include "talkgate/wamp/codec.h"
#include "talkgate/wamp/cra.h"
#include "websocket_link.h"

namespace talkgate::wamp {
namespace {

namespace asio = boost::asio;
namespace json = boost::json;

// Reason and error URIs this session sends to the router in GOODBYE, ABORT and ERROR messages.
constexpr std::string_view kCloseRealm = "wamp.close.close_realm";
constexpr std::string_view kGoodbyeAndOut = "wamp.close.goodbye_and_out";
constexpr std::string_view kProtocolViolation = "wamp.error.protocol_violation";
constexpr std::string_view kCannotAuthenticate = "wamp.error.cannot_authenticate";
constexpr std::string_view kNoSuchRegistration = "wamp.error.no_such_registration";
// Slack a destructor allows beyond closeTimeout, and again for the forced end after it.
constexpr std::chrono::milliseconds kShutdownGrace{1000};

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

// Any method other than Ticket is announced as "wampcra".
std::string_view MethodName(AuthMethod method) {
  return method == AuthMethod::Ticket ? "ticket" : "wampcra";
}

// Announces all four client roles with empty feature dictionaries and the one configured auth
// method.
json::object HelloDetails(const SessionSettings& settings) {
  return json::object{
      {"authid", settings.authId},
      {"authmethods", json::array{MethodName(settings.authMethod)}},
      {"roles", json::object{{"caller", json::object{}},
                             {"callee", json::object{}},
                             {"publisher", json::object{}},
                             {"subscriber", json::object{}}}},
  };
}

// A request the router has yet to answer; which handlers are set depends on its type.
struct PendingRequest {
  // The type picks the handler TakePending must match against and decides how AnswerLocally
  // replies when the session ends first.
  MessageType type = MessageType::Call;
  Session::ResultHandler onResult;
  Session::AcknowledgementHandler onAcknowledgement;
  Session::EventHandler onEvent;
  Session::InvocationHandler onInvocation;
};

}  // namespace

class Session::Impl {
 public:
  // Calls the TLS factory on the constructing thread and throws if TLS is configured but yields no
  // context. StartLink is posted before the I/O thread starts, so it is the first handler that
  // runs.
  Impl(SessionSettings settings, StatusHandler onStatus)
      : settings_(std::move(settings)), onStatus_(std::move(onStatus)),
        limits_{settings_.maxMessageSize, DecodeLimits{}.maxDepth} {
    SslContextHandle tlsContext;
    if (settings_.tls) {
      tlsContext = settings_.tls->makeContext ? settings_.tls->makeContext() : nullptr;
      if (!tlsContext) throw std::invalid_argument("the TLS context factory gave no context");
    }
    link_ = MakeWebSocketLink(io_, settings_, std::move(tlsContext));
    asio::post(io_, [this] { StartLink(); });
    ioThread_ = std::thread([this] { io_.run(); });
  }

  // Asks for a polite close and waits closeTimeout plus the grace for Finish. If that does not
  // come, it forces Finish and waits the grace once more. With a closeTimeout of 3000 ms that is
  // up to 4000 ms, then 1000 ms more. The event thread is stopped last so the queued Closed status
  // still reaches the caller.
  ~Impl() {
    asio::post(io_, [this] { BeginClose(CloseReason::ClosedByClient); });
    if (!WaitFinished(settings_.closeTimeout + kShutdownGrace)) {
      asio::post(io_, [this] { Finish(CloseReason::ClosedByClient, "close timed out"); });
      WaitFinished(kShutdownGrace);
    }
    work_.reset();
    io_.stop();
    ioThread_.join();
    events_.Stop();
  }

  // Readable from any thread because state_ is atomic.
  SessionState State() const { return state_.load(); }

  // Returns nullopt without queueing anything if the session is not Open; otherwise the handler
  // later gets the router's RESULT or ERROR, or the local session-closed error.
  std::optional<Id> Call(std::string procedure, Payload payload, ResultHandler onResult) {
    PendingRequest pending{MessageType::Call, std::move(onResult), {}, {}, {}};
    return Request(std::move(pending), [procedure = std::move(procedure),
                                        payload = std::move(payload)](Id id) mutable {
      return msg::Call{id, {}, std::move(procedure), std::move(payload)};
    });
  }

  std::optional<Id> Subscribe(std::string topic, EventHandler onEvent,
                              AcknowledgementHandler onSubscribed) {
    PendingRequest pending{MessageType::Subscribe, {}, std::move(onSubscribed), std::move(onEvent), {}};
    return Request(std::move(pending), [topic = std::move(topic)](Id id) mutable {
      return msg::Subscribe{id, {}, std::move(topic)};
    });
  }

  // Without a handler no acknowledgement is requested and nothing is stored, so any later reply to
  // this ID finds no pending entry and is dropped; the ID is still used up.
  std::optional<Id> Publish(std::string topic, Payload payload, AcknowledgementHandler onPublished) {
    json::object options;
    std::optional<PendingRequest> pending;
    if (onPublished) {
      options["acknowledge"] = true;
      pending = PendingRequest{MessageType::Publish, {}, std::move(onPublished), {}, {}};
    }
    return Request(std::move(pending), [topic = std::move(topic), payload = std::move(payload),
                                        options = std::move(options)](Id id) mutable {
      return msg::Publish{id, std::move(options), std::move(topic), std::move(payload)};
    });
  }

  std::optional<Id> Register(std::string procedure, InvocationHandler onInvocation,
                             AcknowledgementHandler onRegistered) {
    PendingRequest pending{MessageType::Register, {}, std::move(onRegistered), {}, std::move(onInvocation)};
    return Request(std::move(pending), [procedure = std::move(procedure)](Id id) mutable {
      return msg::Register{id, {}, std::move(procedure)};
    });
  }

  // State is checked here and again on the I/O thread; if the session leaves Open in between, true
  // has already been returned and the answer is dropped.
  bool Answer(Message answer) {
    if (state_.load() != SessionState::Open) return false;
    asio::post(io_, [this, answer = std::move(answer)] {
      if (state_.load() == SessionState::Open) Send(answer);
    });
    return true;
  }

  void Close() {
    asio::post(io_, [this] { BeginClose(CloseReason::ClosedByClient); });
  }

 private:
  // The request is built and sent on the I/O thread; if the session left Open meanwhile,
  // the handler gets the local answer there instead.
  template <class MakeMessage>
  std::optional<Id> Request(std::optional<PendingRequest> pending, MakeMessage makeMessage) {
    // The ID comes from an atomic counter on the caller's thread so it can be returned at once,
    // before the message is sent; IDs start at 1 and are never reused by this session.
    if (state_.load() != SessionState::Open) return std::nullopt;
    const Id id = ++lastRequestId_;
    asio::post(io_, [this, id, pending = std::move(pending),
                     makeMessage = std::move(makeMessage)]() mutable {
      // The session may have closed between the check above and this task; the handler then gets
      // the session-closed answer instead of waiting for a reply that will never come.
      if (state_.load() != SessionState::Open) {
        if (pending) AnswerLocally(id, *pending);
        return;
      }
      if (pending) pending_.emplace(id, std::move(*pending));
      Send(makeMessage(id));
    });
    return id;
  }

  // ---- opening -------------------------------------------------------------------

  void StartLink() {
    // onPong resets the counter that the keep-alive timer checks, so any answered ping clears
    // earlier misses.
    link_->Start({
        .onOpen = [this] { OnLinkOpen(); },
        .onMessage = [this](std::string_view frame, bool isText) { OnFrame(frame, isText); },
        .onPong = [this] { unansweredPings_ = 0; },
        .onEnd = [this](LinkEnd end) { OnLinkEnd(std::move(end)); },
    });
  }

  // Sets Joining before HELLO goes out so that the router's reply is routed to OnJoiningMessage.
  // Keep-alive runs only when pingInterval is positive.
  void OnLinkOpen() {
    state_ = SessionState::Joining;
    Report(StatusOf(SessionState::Joining));
    Send(msg::Hello{settings_.realm, HelloDetails(settings_)});
    Arm(logonTimer_, settings_.logonTimeout, [this] {
      // A WELCOME may have come in after the timer had already fired.
      if (state_.load() != SessionState::Joining) return;
      Finish(CloseReason::LogonTimeout,
             "no WELCOME within " + std::to_string(settings_.logonTimeout.count()) + " ms");
    });
    if (settings_.pingInterval.count() > 0) ScheduleKeepAlive();
  }

  // A challenge for another method ends the session with cannot_authenticate. Ticket sends the
  // secret as the signature as it stands. Any exception from cra::Answer, such as a missing
  // challenge text, becomes the ABORT's message.
  void OnChallenge(const msg::Challenge& challenge) {
    if (challenge.authMethod != MethodName(settings_.authMethod)) {
      return Abandon(CloseReason::ChallengeRefused,
                     "challenge for " + challenge.authMethod + ", logon was by " +
                         std::string(MethodName(settings_.authMethod)),
                     kCannotAuthenticate);
    }
    if (settings_.authMethod == AuthMethod::Ticket) {
      return Send(msg::Authenticate{settings_.secret, {}});
    }
    try {
      Send(msg::Authenticate{cra::Answer(settings_.secret, challenge.extra), {}});
    } catch (const std::exception& error) {
      Abandon(CloseReason::ChallengeRefused, error.what(), kCannotAuthenticate);
    }
  }

  // Cancelling the timer may come too late if its expiry is already queued, which is why the
  // timer's handler rechecks the state.
  void OnWelcome(const msg::Welcome& welcome) {
    logonTimer_.cancel();
    sessionId_ = welcome.session;
    state_ = SessionState::Open;
    Report(StatusOf(SessionState::Open));
  }

  // ---- incoming ------------------------------------------------------------------

  void OnFrame(std::string_view frame, bool isText) {
    // A binary frame and an undecodable text frame both end the session as protocol violations;
    // frames arriving while Connecting or Closed are ignored.
    if (!isText) return Violation("binary frame on a JSON session");
    DecodeResult decoded = Decode(frame, limits_);
    if (auto* error = std::get_if<DecodeError>(&decoded)) return Violation(error->text);
    Message& message = std::get<Message>(decoded);
    switch (state_.load()) {
      case SessionState::Joining: return OnJoiningMessage(message);
      case SessionState::Open: return OnOpenMessage(message);
      case SessionState::Closing: return OnClosingMessage(message);
      case SessionState::Connecting:
      case SessionState::Closed: return;
    }
  }

  // Only CHALLENGE, WELCOME and ABORT are accepted before the session opens; an EVENT here ends it
  // with "EVENT before WELCOME".
  void OnJoiningMessage(const Message& message) {
    std::visit(Overloaded{
                   [this](const msg::Challenge& m) { OnChallenge(m); },
                   [this](const msg::Welcome& m) { OnWelcome(m); },
                   [this](const msg::Abort& m) { Finish(CloseReason::Aborted, m.reason); },
                   [this](const auto& m) {
                     Violation(std::string(NameOf(m.kType)) + " before WELCOME");
                   },
               },
               message);
  }

  // Replies addressed to unknown or already answered IDs are dropped by the handlers rather than
  // treated as violations.
  void OnOpenMessage(const Message& message) {
    std::visit(Overloaded{
                   [this](const msg::Result& m) { OnResult(m); },
                   [this](const msg::Error& m) { OnError(m); },
                   [this](const msg::Subscribed& m) { OnSubscribed(m); },
                   [this](const msg::Published& m) { OnPublished(m); },
                   [this](const msg::Registered& m) { OnRegistered(m); },
                   [this](const msg::Event& m) { OnEvent(m); },
                   [this](const msg::Invocation& m) { OnInvocation(m); },
                   [this](const msg::Goodbye& m) { OnGoodbye(m); },
                   [this](const msg::Abort& m) { Finish(CloseReason::Aborted, m.reason); },
                   // Answers to requests this session never makes: as stray as an unknown ID.
                   [](const msg::Unsubscribed&) {},
                   [](const msg::Unregistered&) {},
                   [this](const auto& m) {
                     Violation("unexpected " + std::string(NameOf(m.kType)) + " in an open session");
                   },
               },
               message);
  }

  // After our GOODBYE or ABORT only the router's GOODBYE matters.
  void OnClosingMessage(const Message& message) {
    // The router's GOODBYE closes the WebSocket, and Finish then follows from OnLinkEnd; an ABORT
    // finishes at once. Any other message is ignored.
    if (std::holds_alternative<msg::Goodbye>(message)) link_->Close();
    if (std::holds_alternative<msg::Abort>(message)) FinishClosing();
  }

  // The type must match too, so a SUBSCRIBED carrying a CALL's ID leaves that entry in place and
  // is ignored.
  std::optional<PendingRequest> TakePending(Id request, MessageType type) {
    const auto found = pending_.find(request);
    if (found == pending_.end() || found->second.type != type) return std::nullopt;
    PendingRequest pending = std::move(found->second);
    pending_.erase(found);
    return pending;
  }

  void OnResult(const msg::Result& m) {
    if (auto pending = TakePending(m.request, MessageType::Call)) {
      Deliver(pending->onResult, CallResult{m.request, false, {}, m.payload.args.value_or(json::array{}),
                                            m.payload.kwargs.value_or(json::object{})});
    }
  }

  // The ERROR's own request-type field selects the entry, so an error naming the wrong type is
  // ignored; non-call errors carry 0 in the acknowledgement's ID field.
  void OnError(const msg::Error& m) {
    auto pending = TakePending(m.request, m.requestType);
    if (!pending) return;
    if (m.requestType == MessageType::Call) {
      Deliver(pending->onResult, CallResult{m.request, true, m.error, m.payload.args.value_or(json::array{}),
                                            m.payload.kwargs.value_or(json::object{})});
    } else {
      Deliver(pending->onAcknowledgement, Acknowledgement{m.request, 0, true, m.error});
    }
  }

  // Each handler stays registered until the session finishes; this session never unsubscribes.
  void OnSubscribed(const msg::Subscribed& m) {
    if (auto pending = TakePending(m.request, MessageType::Subscribe)) {
      // A router answers a second subscription to a topic with the same ID.
      subscriptions_[m.subscription].push_back(std::move(pending->onEvent));
      Deliver(pending->onAcknowledgement, Acknowledgement{m.request, m.subscription, false, {}});
    }
  }

  void OnPublished(const msg::Published& m) {
    if (auto pending = TakePending(m.request, MessageType::Publish)) {
      Deliver(pending->onAcknowledgement, Acknowledgement{m.request, m.publication, false, {}});
    }
  }

  // A registration ID the router has already assigned replaces the earlier handler.
  void OnRegistered(const msg::Registered& m) {
    if (auto pending = TakePending(m.request, MessageType::Register)) {
      registrations_[m.registration] = std::move(pending->onInvocation);
      Deliver(pending->onAcknowledgement, Acknowledgement{m.request, m.registration, false, {}});
    }
  }

  // Each handler gets its own posted task with a copy of the event; an unknown subscription ID is
  // dropped.
  void OnEvent(const msg::Event& m) {
    const auto found = subscriptions_.find(m.subscription);
    if (found == subscriptions_.end()) return;
    const TopicEvent event{m.subscription, m.publication, m.payload.args.value_or(json::array{}),
                           m.payload.kwargs.value_or(json::object{}), m.details};
    for (const EventHandler& handler : found->second) Deliver(handler, event);
  }

  // An invocation for an unknown registration gets an ERROR back instead of silence.
  void OnInvocation(const msg::Invocation& m) {
    const auto found = registrations_.find(m.registration);
    if (found == registrations_.end()) {
      return Send(msg::Error{MessageType::Invocation, m.request, {}, std::string(kNoSuchRegistration), {}});
    }
    Deliver(found->second, Invocation{m.request, m.registration, m.payload.args.value_or(json::array{}),
                                      m.payload.kwargs.value_or(json::object{}), m.details});
  }

  // Replies with goodbye_and_out and closes the WebSocket; Finish comes from OnLinkEnd or, failing
  // that, the close timer.
  void OnGoodbye(const msg::Goodbye& m) {
    StartClosing(CloseReason::GoodbyeFromRouter, m.reason);
    Send(msg::Goodbye{{}, std::string(kGoodbyeAndOut)});
    link_->Close();
  }

  // ---- keep-alive ----------------------------------------------------------------

  void ScheduleKeepAlive() {
    // At each tick, two pings still unanswered end the session; otherwise one more ping goes out
    // and the timer is re-armed. At 5000 ms intervals, pings sent at 5 s and 10 s without a pong
    // end the session at 15 s.
    Arm(keepAliveTimer_, settings_.pingInterval, [this] {
      if (unansweredPings_ >= 2) {
        return Finish(CloseReason::KeepAliveTimeout,
                      "two pings unanswered at " + std::to_string(settings_.pingInterval.count()) +
                          " ms intervals");
      }
      ++unansweredPings_;
      link_->Ping();
      ScheduleKeepAlive();
    });
  }

  // ---- closing -------------------------------------------------------------------

  void BeginClose(CloseReason reason) {
    // Before Open there is no realm to leave, so the session finishes at once. From Open it sends
    // GOODBYE and waits for the router's reply. Once Closing or Closed it does nothing, so the
    // destructor's close after Close() is harmless.
    switch (state_.load()) {
      case SessionState::Connecting:
      case SessionState::Joining:
        return Finish(reason, {});
      case SessionState::Open:
        StartClosing(reason, {});
        return Send(msg::Goodbye{{}, std::string(kCloseRealm)});
      case SessionState::Closing:
      case SessionState::Closed:
        return;
    }
  }

  // Tells the router why with ABORT, then closes the WebSocket.
  void Abandon(CloseReason reason, std::string detail, std::string_view abortUri) {
    // Once closing has begun no second ABORT is sent, and the first reason stands.
    if (state_.load() == SessionState::Closing || state_.load() == SessionState::Closed) return;
    StartClosing(reason, detail);
    Send(msg::Abort{json::object{{"message", std::move(detail)}}, std::string(abortUri)});
    link_->Close();
  }

  void Violation(std::string detail) {
    Abandon(CloseReason::ProtocolViolation, std::move(detail), kProtocolViolation);
  }

  // Stores the reason and detail that Finish will report; the close timer bounds how long the
  // closing handshake may take.
  void StartClosing(CloseReason reason, std::string detail) {
    state_ = SessionState::Closing;
    closing_ = LinkEnd{reason, std::move(detail), 0};
    Arm(closeTimer_, settings_.closeTimeout, [this] {
      if (closing_.detail.empty()) {
        closing_.detail = "the closing handshake did not end within " +
                          std::to_string(settings_.closeTimeout.count()) + " ms";
      }
      FinishClosing();
    });
  }

  void FinishClosing() { Finish(closing_.reason, closing_.detail); }

  // While closing, the session's own reason wins, but if it has no detail the link's detail fills
  // it, unless the link only reports the client's own close. In any other state the link's reason
  // and error number are reported as they stand.
  void OnLinkEnd(LinkEnd end) {
    if (state_.load() == SessionState::Closing) {
      // Closing for a reason of our own; a broken closing handshake still says what broke.
      if (closing_.detail.empty() && end.reason != CloseReason::ClosedByClient) {
        closing_.detail = std::move(end.detail);
      }
      return FinishClosing();
    }
    Finish(end.reason, std::move(end.detail), end.errorNumber);
  }

  // The one way into Closed: drops the link, answers what is still open, reports.
  void Finish(CloseReason reason, std::string detail, std::int32_t errorNumber = 0) {
    // Idempotent. The link is aborted and the timers cancelled first, so no handler runs after
    // Closed. Pending requests get the session-closed answer. The Closed status is posted before
    // finished_ is set, so it is queued before the destructor can stop the event thread.
    if (state_.load() == SessionState::Closed) return;
    state_ = SessionState::Closed;
    link_->Abort();
    logonTimer_.cancel();
    keepAliveTimer_.cancel();
    closeTimer_.cancel();
    for (auto& [id, pending] : pending_) AnswerLocally(id, pending);
    pending_.clear();
    subscriptions_.clear();
    registrations_.clear();
    Report({SessionState::Closed, sessionId_, reason, std::move(detail), errorNumber});
    {
      std::lock_guard lock(finishedMutex_);
      finished_ = true;
    }
    finishedChanged_.notify_all();
  }

  // Returns false if the limit passes before Finish has run.
  bool WaitFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(finishedMutex_);
    return finishedChanged_.wait_for(lock, limit, [this] { return finished_; });
  }

  // ---- helpers -------------------------------------------------------------------

  void Send(const Message& message) { link_->Send(Encode(message)); }

  // expires_after cancels any earlier wait on the same timer; that wait's handler sees an error
  // and skips, as does any handler that fires after Closed.
  template <class OnExpiry>
  void Arm(asio::steady_timer& timer, std::chrono::milliseconds after, OnExpiry onExpiry) {
    timer.expires_after(after);
    timer.async_wait([this, onExpiry = std::move(onExpiry)](boost::system::error_code error) {
      if (!error && state_.load() != SessionState::Closed) onExpiry();
    });
  }

  // A call gets an error CallResult; the other request types get an acknowledgement with ID 0.
  // Both carry kSessionClosedErrorUri.
  void AnswerLocally(Id id, const PendingRequest& pending) {
    if (pending.type == MessageType::Call) {
      Deliver(pending.onResult, CallResult{id, true, std::string(kSessionClosedErrorUri), {}, {}});
    } else {
      Deliver(pending.onAcknowledgement,
              Acknowledgement{id, 0, true, std::string(kSessionClosedErrorUri)});
    }
  }

  // An empty handler is skipped. The handler and the record are copied into the task, so erasing a
  // pending entry cannot affect a delivery already queued.
  template <class Record>
  void Deliver(const std::function<void(const Record&)>& handler, Record record) {
    if (!handler) return;
    events_.Post([handler, record = std::move(record)] { handler(record); });
  }

  // Fills only the state and session ID; the reason and detail keep their defaults.
  SessionStatus StatusOf(SessionState state) const {
    SessionStatus status;
    status.state = state;
    status.sessionId = sessionId_;
    return status;
  }

  void Report(SessionStatus status) { Deliver(onStatus_, std::move(status)); }

  const SessionSettings settings_;
  const StatusHandler onStatus_;
  const DecodeLimits limits_;
  // Atomic because the public members read it on caller threads while the I/O thread writes it.
  std::atomic<SessionState> state_{SessionState::Connecting};
  // Atomic because requests may be made from several threads at once.
  std::atomic<Id> lastRequestId_{0};

  // Lets the destructor wait for Finish without touching I/O-thread state.
  std::mutex finishedMutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;

  // Constructed before the I/O thread can post callbacks to it, and destroyed only after the I/O
  // members below.
  EventThread events_;
  // The I/O context outlives everything below that refers to it.
  asio::io_context io_{1};
  // Keeps io_.run() from returning while no handler is pending; the destructor resets it before
  // stopping the context.
  asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
  std::unique_ptr<WebSocketLink> link_;
  asio::steady_timer logonTimer_{io_};
  asio::steady_timer keepAliveTimer_{io_};
  asio::steady_timer closeTimer_{io_};
  std::thread ioThread_;

  // I/O thread only.
  Id sessionId_ = 0;
  // Reset by every pong and checked at each keep-alive tick.
  int unansweredPings_ = 0;
  // The reason and detail StartClosing records for the Finish that ends the closing handshake.
  LinkEnd closing_;
  std::unordered_map<Id, PendingRequest> pending_;
  // A list per ID, since several subscriptions to one topic can share an ID.
  std::unordered_map<Id, std::vector<EventHandler>> subscriptions_;
  std::unordered_map<Id, InvocationHandler> registrations_;
};

// Throws std::invalid_argument when TLS is configured but the factory gives no context.
Session::Session(SessionSettings settings, StatusHandler onStatus)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(onStatus))) {}

// Destruction blocks until the session has closed or the waits in ~Impl have run out.
Session::~Session() = default;

SessionState Session::State() const { return impl_->State(); }

std::optional<Id> Session::Call(std::string procedure, Payload payload, ResultHandler onResult) {
  return impl_->Call(std::move(procedure), std::move(payload), std::move(onResult));
}

std::optional<Id> Session::Subscribe(std::string topic, EventHandler onEvent,
                                     AcknowledgementHandler onSubscribed) {
  return impl_->Subscribe(std::move(topic), std::move(onEvent), std::move(onSubscribed));
}

std::optional<Id> Session::Publish(std::string topic, Payload payload,
                                   AcknowledgementHandler onPublished) {
  return impl_->Publish(std::move(topic), std::move(payload), std::move(onPublished));
}

std::optional<Id> Session::Register(std::string procedure, InvocationHandler onInvocation,
                                    AcknowledgementHandler onRegistered) {
  return impl_->Register(std::move(procedure), std::move(onInvocation), std::move(onRegistered));
}

// The ID is the request ID of the INVOCATION being answered; returns false if the session is not
// Open.
bool Session::Yield(Id invocationRequest, Payload payload) {
  return impl_->Answer(msg::Yield{invocationRequest, {}, std::move(payload)});
}

// Sent as an ERROR whose request type is INVOCATION.
bool Session::YieldError(Id invocationRequest, std::string errorUri, Payload payload) {
  return impl_->Answer(
      msg::Error{MessageType::Invocation, invocationRequest, {}, std::move(errorUri), std::move(payload)});
}

// Returns at once; the outcome comes as a Closed status through the status handler.
void Session::Close() { impl_->Close(); }

}  // namespace talkgate::wamp
