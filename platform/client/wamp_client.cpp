/*
 * Runs one WAMP session at a time on a thread of the client's own and opens a new one after each
 * loss. create configures, starts and waits for the first open; runLoop repeats connectionLoop,
 * which opens a wamp::Session, waits for the socket and the logon as onSessionStatus reports them,
 * registers the provided procedures again, pushes up and down events to the owner, and then pauses
 * for reconnectDelay. session_, reached_, sessionClosed_, closedStatus_, stopSignal_,
 * stopRequested_, connected_ and provided_ are guarded by lock_, and changes to them are announced
 * on wake_. The calls, subscriptions, publications and invocation answers use the current session
 * under that lock and do nothing when there is none. configure must come before start.
 */
#include "platform/wamp_client.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>
#include <openssl/crypto.h>

#include "client/session_setup.h"
#include "platform/client_certificate.h"
#include "platform/wamp_log.h"

namespace talkgate {

namespace {

using wamp::SessionState;

// The factory's first-open signal: shared with the status callback, which may run
// after the factory has stopped waiting.
struct FirstOpen {
  // Guards opened; condition variable waits need their own mutex.
  std::mutex lock;
  std::condition_variable opened_signal;
  bool opened = false;
};

wamp::Payload PayloadOf(const WampArgs& args) { return wamp::Payload{args.args, args.kwargs}; }

ProcedureResult ProcedureResultOf(const wamp::CallResult& result) {
  return ProcedureResult{result.requestId, result.wasError, result.errorUri, result.args, result.kwargs};
}

// errorUri stays empty unless the answer was an error. The timed calls treat an empty URI as
// success.
WampResponse ResponseOf(const wamp::CallResult& result) {
  return WampResponse{WampArgs{result.args, result.kwargs}, result.wasError ? result.errorUri : std::string()};
}

// Why a session closed, as the log says it: "TLS handshake failed: <OpenSSL's text>".
std::string ReasonText(const wamp::SessionStatus& status) {
  // The reason's name alone, or with ": " and the detail when there is one.
  std::string text(wamp::NameOf(status.reason));
  if (!status.detail.empty()) text += ": " + status.detail;
  return text;
}

// Logs the OpenSSL build linked at run time.
void LogOpenSsl() {
  auto& log = WampLog::get();
  log.info("OpenSSL version: {}", OpenSSL_version(OPENSSL_VERSION));
  log.info("Build for: {}", OpenSSL_version(OPENSSL_PLATFORM));
  log.info("Environment: {}", OpenSSL_version(OPENSSL_DIR));
  log.info("Libraries: {}", OpenSSL_version(OPENSSL_ENGINES_DIR));
}

}  // namespace

// FirstOpen is shared with the status callback, which the client keeps after create returns. Only
// Connected sets opened; Disconnected just logs. An attempt that fails therefore does not wake
// create, which waits out firstOpenWait. The client is returned whether or not it opened. If
// configure throws, the unique_ptr destroys the unstarted client.
std::unique_ptr<CWampClient> CWampClient::create(const ConnectionSettings& settings, boost::asio::io_context& ioContext,
                                                 WampClientOwner& owner, std::chrono::milliseconds firstOpenWait) {
  auto first_open = std::make_shared<FirstOpen>();
  auto client = std::make_unique<CWampClient>(
      [first_open](ConnectionStatus status) {
        if (status == ConnectionStatus::Disconnected) {
          WampLog::get().error("Wamp client connecting to broker is exited.");
          return;
        }
        {
          std::lock_guard lock(first_open->lock);
          first_open->opened = true;
        }
        first_open->opened_signal.notify_all();
      },
      ioContext, owner);
  client->configure(settings);
  client->start();
  std::unique_lock lock(first_open->lock);
  // Returns at once when firstOpenWait is zero, or as soon as opened is set.
  first_open->opened_signal.wait_for(lock, firstOpenWait, [&] { return first_open->opened; });
  return client;
}

// No thread is started here. That waits for start.
CWampClient::CWampClient(StatusCallback onStatus, boost::asio::io_context& ioContext, WampClientOwner& owner)
    : ioContext_(ioContext), owner_(owner), onStatus_(std::move(onStatus)) {
  log().debug("CWampClient Constructor Invoked.");
}

// stop() ends whichever wait the thread is in. join() then waits for the current attempt to push
// its down event and for runLoop to return.
CWampClient::~CWampClient() {
  stop();
  if (thread_.joinable()) thread_.join();
}

// runLoop copies settings_ at the start of each attempt, so a later configure takes effect at the
// next attempt. Provisioning can throw, as the lifetime test shows with filesystem_error.
void CWampClient::configure(const ConnectionSettings& settings) {
  std::lock_guard lock(lock_);
  settings_ = settings;
  provisionClientCertificate(settings_.tls.keyFile, settings_.tls.certFile, log());
}

void CWampClient::start() {
  WampLog::get().info("CWampClient::start().");
  std::lock_guard lock(lock_);
  // A joinable thread means start already ran, so a second start throws.
  if (thread_.joinable()) throw std::logic_error("CWampClient::start() called twice");
  stopRequested_ = false;
  thread_ = std::thread([this] { runLoop(); });
}

void CWampClient::stop() {
  std::lock_guard lock(lock_);
  // sessionClosed_ ends the waits in openSession, awaitLogon and connectionLoop. stopSignal_ ends
  // the pause. stopRequested_ keeps runLoop from beginning another attempt.
  stopRequested_ = true;
  // Already set when the session closed by itself; the pause is ended all the same.
  if (sessionClosed_) log().always("Future error during stop - not an error if set in other thread");
  sessionClosed_ = true;
  stopSignal_ = true;
  wake_.notify_all();
}

void CWampClient::runLoop() {
  WampLog::get().info("CWampClient::runLoop(). Enter.");
  for (;;) {
    ConnectionSettings settings;
    {
      std::lock_guard lock(lock_);
      if (stopRequested_) break;
      settings = settings_;
      sessionClosed_ = false;
      stopSignal_ = false;
      reached_ = SessionState::Connecting;
      closedStatus_ = wamp::SessionStatus{};
    }
    connectionLoop(settings);
    bool stopped;
    {
      std::unique_lock lock(lock_);
      // Returns true when a stop ended the wait and false when reconnectDelay ran out. A stop
      // during the attempt leaves stopRequested_ set, so the pause ends at once.
      stopped = wake_.wait_for(lock, settings.reconnectDelay, [this] { return stopSignal_ || stopRequested_; });
    }
    if (stopped) {
      WampLog::get().info("CWampClient::runLoop(). Stopped.");
      return;
    }
    WampLog::get().info("CWampClient::runLoop(). Trying to reconnect to broker");
    log().debug("CWampClient::runLoop(). Trying to reconnect to broker");
  }
  // Reached only through the break, when a stop came before an attempt began.
  WampLog::get().info("CWampClient::runLoop(). Leave.");
  log().debug("CWampClient::runLoop(). Leave.");
}

// Any exception during opening or logon skips straight to the reset. Every attempt ends with a
// down event, and only one that logged on pushes up first.
void CWampClient::connectionLoop(const ConnectionSettings& settings) {
  auto& wamp_log = WampLog::get();
  wamp_log.info("CWampClient::connectionLoop(). Enter.");
  log().debug("CWampClient::connectionLoop(). Enter.");
  try {
    openSession(settings);
    wamp_log.trace("Opening TCP socket successfully completed.");
    LogOpenSsl();
    // The choice depends only on whether the ticket is empty, so a password is ignored whenever
    // there is a ticket.
    wamp_log.info(settings.ticket.empty() ? "Using wampcra" : "Using ticket auth with jwt token");
    awaitLogon();

    wamp_log.error("Session opened.");
    {
      // Setting connected_ and registering under one lock means a concurrent provide() either
      // registers its procedure itself or is already in provided_. It is never missed.
      std::lock_guard lock(lock_);
      connected_ = true;
      for (const auto& [procedure, handler] : provided_) registerProcedure(procedure, handler);
    }
    onStatus_(ConnectionStatus::Connected);
    wamp_log.error("Session Opened Successfully.");
    log().debug("Session Opened Successfully.");
    pushEvent(EventKind::Event_ConnetPlatformIsUp);

    std::string reason;
    {
      // Woken by the session's Closed status or by stop(). A stop leaves closedStatus_ at its
      // default, so no reason is logged.
      std::unique_lock lock(lock_);
      wake_.wait(lock, [this] { return sessionClosed_; });
      if (closedStatus_.state == SessionState::Closed) reason = ReasonText(closedStatus_);
    }
    wamp_log.error("Session Closed.");
    if (!reason.empty()) wamp_log.info("Session ended: {}", reason);
  } catch (const std::exception& error) {
    log().always(std::string("ConnectionLoop: Exception: ") + error.what());
  }
  // The session is dropped before Disconnected and the down event are reported.
  resetSession();
  onStatus_(ConnectionStatus::Disconnected);
  wamp_log.info("ConnectionLoop: Exit Loop.");
  pushEvent(EventKind::Event_ConnetPlatformIsDown);
}

// Creates the attempt's session, which connects, shakes hands and says HELLO by itself,
// and waits until its socket is up or the attempt has failed before that.
void CWampClient::openSession(const ConnectionSettings& settings) {
  // Built outside the lock. The session starts connecting by itself, and its progress arrives
  // through onSessionStatus, which notifies wake_.
  wamp::SessionSettings session_settings = MakeSessionSettings(settings);
  std::unique_lock lock(lock_);
  session_ = std::make_unique<wamp::Session>(std::move(session_settings),
                                             [this](const wamp::SessionStatus& status) { onSessionStatus(status); });
  // Wakes on closure or on any step past Connecting.
  wake_.wait(lock, [this] { return sessionClosed_ || reached_ != SessionState::Connecting; });
  if (reached_ != SessionState::Connecting) return;
  // sessionClosed_ set without a Closed status can only come from stop().
  if (closedStatus_.state != SessionState::Closed) throw std::runtime_error("stopped before the socket was open");
  switch (closedStatus_.reason) {
    case wamp::CloseReason::ConnectTimeout:
      WampLog::get().error("Opening TCP socket failed.");
      throw std::runtime_error("connect failed");
    // For example, a refused connect gives "connect failed: 111, Connection refused".
    case wamp::CloseReason::ConnectFailed: {
      const std::string text =
          "connect failed: " + std::to_string(closedStatus_.errorNumber) + ", " + closedStatus_.detail;
      WampLog::get().error("{}", text);
      throw std::runtime_error(text);
    }
    default:
      return;  // the socket was up: the handshakes failed, which the logon reports
  }
}

void CWampClient::awaitLogon() {
  std::unique_lock lock(lock_);
  // Waits for the logon or for any closure.
  wake_.wait(lock, [this] { return sessionClosed_ || reached_ == SessionState::Open; });
  // sessionClosed_ without a Closed status means stop() ended the wait.
  if (reached_ != SessionState::Open && closedStatus_.state != SessionState::Closed)
    throw std::runtime_error("stopped during the logon");
  if (reached_ != SessionState::Open) {
    WampLog::get().error("LogonFUT timeout.");
    WampLog::get().info("Session ended before logon: {}", ReasonText(closedStatus_));
    throw std::runtime_error("time-out during session logon");
  }
  // A last check of the session's own state after the reported Open.
  if (session_->State() != SessionState::Open) {
    WampLog::get().trace("Session Logon Failed.");
    throw std::runtime_error("Session Logon Failed");
  }
}

void CWampClient::resetSession() {
  // The session is moved out under the lock. connected_ is cleared so that provide() no longer
  // registers on it.
  std::unique_ptr<wamp::Session> dropped;
  {
    std::lock_guard lock(lock_);
    // Nothing to do when openSession never created a session or it was already dropped.
    if (!session_) return;
    connected_ = false;
    dropped = std::move(session_);
  }
  WampLog::get().info("ConnectionLoop: Reset Session.");
  log().debug("ConnectionLoop: Reset Session");
  // Outside the client lock: the closing session delivers its last callbacks, and the
  // status handler takes the lock.
  dropped.reset();
}

// Records the furthest state a session has reached and its closing status, then wakes every
// waiter. Joining only advances from Connecting, so a late Joining never steps back from Open.
// States not handled return without notifying.
void CWampClient::onSessionStatus(const wamp::SessionStatus& status) {
  std::lock_guard lock(lock_);
  switch (status.state) {
    case SessionState::Joining:
      if (reached_ == SessionState::Connecting) reached_ = SessionState::Joining;
      break;
    case SessionState::Open:
      reached_ = SessionState::Open;
      break;
    case SessionState::Closed:
      // A second Closed, or one after stop() set the flag, is logged, and its status still
      // replaces the earlier one.
      if (sessionClosed_)
        WampLog::get().info("Create Session Error: {}", "session closed after its attempt had ended: " +
                                                            std::string(wamp::NameOf(status.reason)));
      sessionClosed_ = true;
      closedStatus_ = status;
      break;
    default:
      return;
  }
  wake_.notify_all();
}

// Only the kind is set. The owner receives the other fields of InternalEvent at their defaults.
void CWampClient::pushEvent(EventKind kind) {
  InternalEvent event;
  event.kind = kind;
  owner_.PushEvent(std::move(event));
}

// Without a session the request is dropped silently. Events go straight to the owner's
// subscribe_callback, and the acknowledgement is only logged, with the owner's address as an
// integer.
void CWampClient::subscribe(const std::string& topic) {
  try {
    std::lock_guard lock(lock_);
    if (!session_) return;
    session_->Subscribe(
        topic,
        [this](const wamp::TopicEvent& event) { owner_.subscribe_callback(event.subscriptionId, event.args, event.kwargs); },
        [user = reinterpret_cast<std::intptr_t>(&owner_)](const wamp::Acknowledgement& answer) {
          WampLog::get().trace("session->subscribe called.");
          WampLog::get().info("Subscribe. Info: Request_id = {}. Subscription_id = {}. was_error = {}. user = {}",
                              answer.requestId, answer.id, answer.wasError ? "true" : "false", user);
        });
  } catch (const std::exception& error) {
    log().always(std::string("CWampClient::subscribe().Exception: ") + error.what());
  }
}

// sent is false when there is no session or when Call returns false; either way only a log line
// results. On an answer, the owner's callback runs in the session's callback, and the completion
// is posted to io_ with a converted response.
void CWampClient::rpc(const std::string& uri, const WampArgs& args, RpcCompletion completion) {
  try {
    std::lock_guard lock(lock_);
    const bool sent = session_ && session_->Call(uri, PayloadOf(args),
                                                 [this, uri, completion = std::move(completion)](
                                                     const wamp::CallResult& result) {
                                                   owner_.rpc_callback(uri, ProcedureResultOf(result));
                                                   if (completion)
                                                     boost::asio::post(ioContext_, [completion,
                                                                                    response = ResponseOf(result)] {
                                                       completion(response);
                                                     });
                                                 });
    if (!sent) log().always("Error doing rpc " + uri);
  } catch (const std::exception& error) {
    log().always(std::string("CWampClient::rpc(). Exception: ") + error.what());
  }
}

// Without a session the publication is dropped. Errors in the acknowledgement are only logged.
void CWampClient::publish(const std::string& topic, const WampArgs& args) {
  std::lock_guard lock(lock_);
  if (!session_) return;
  session_->Publish(topic, PayloadOf(args), [](const wamp::Acknowledgement& answer) {
    if (answer.wasError) WampLog::get().error("Error publishing info {}", answer.errorUri);
  });
}

// A second provide for the same procedure replaces its handler. It registers at once only on a
// logged-on session; otherwise connectionLoop registers it after the next logon.
void CWampClient::provide(const std::string& procedure, InvocationHandler handler) {
  std::lock_guard lock(lock_);
  provided_[procedure] = std::move(handler);
  if (session_ && connected_) registerProcedure(procedure, provided_[procedure]);
}

// Callers hold lock_ and have a session. Each invocation is posted to io_ with its own copy of the
// handler, so handlers run on the I/O context rather than in the session's callback.
void CWampClient::registerProcedure(const std::string& procedure, const InvocationHandler& handler) {
  session_->Register(
      procedure,
      [&io = ioContext_, handler](const wamp::Invocation& invocation) {
        boost::asio::post(io, [handler, invocation] { handler(invocation); });
      },
      [procedure](const wamp::Acknowledgement& answer) {
        if (answer.wasError)
          WampLog::get().error("Error registering function {}", answer.errorUri);
        else
          WampLog::get().trace("Registered function {}", procedure);
      });
}

// Only kwargs are sent back; the positional args are left out. Without a session the answer is
// dropped.
void CWampClient::answerInvocation(const InvocationAnswer& answer) {
  std::lock_guard lock(lock_);
  if (!session_) return;
  WampLog::get().trace("Answering invocation with {}", boost::json::serialize(answer.kwargs));
  session_->Yield(answer.requestId, wamp::Payload{std::nullopt, answer.kwargs});
}

// Like answerInvocation, but it yields an error with errorUri. It is dropped too when there is no
// session.
void CWampClient::answerInvocationError(const InvocationAnswer& answer, const std::string& errorUri) {
  std::lock_guard lock(lock_);
  if (!session_) return;
  WampLog::get().trace("Answering invocation with error {} {}", errorUri, boost::json::serialize(answer.kwargs));
  session_->YieldError(answer.requestId, errorUri, wamp::Payload{std::nullopt, answer.kwargs});
}

}  // namespace talkgate
