// CWampClient: the translator's WAMP session to the intercom platform's router, kept up
// for as long as the client lives.
//
// Its connection thread runs one attempt after another: a new session (one
// talkgate::wamp::Session with its own I/O and event threads) to host:port, WebSocket
// on "/wamp", realm "quillon", ticket authentication with the access token or, without
// one, WAMP-CRA with user and password; while it is open the client waits for it to
// close; then it pauses for reconnectDelay and tries again. Each attempt ends with
// exactly one Disconnected status and one platform-down event (kind 9) on the owner's
// queue; an attempt whose logon succeeded has reported Connected and one platform-up
// event (kind 10) before. Procedures given to provide are registered again on every
// new session.
//
// Results of rpc go to the owner's rpc_callback and events of subscribed topics to its
// subscribe_callback, on the session's event thread. Requests made while no session is
// open send nothing and are not remembered (except provide).
//
// Lifetime: created by `create` (settings, certificate provisioning, thread started),
// never restarted; the destructor stops the thread and closes the session, and returns
// once both are gone, without waiting out a reconnect pause. The owner and its I/O
// context must outlive the client.
//
// Thread safety: every public operation may be called from any thread; the destructor
// not from the session's event thread (not from inside rpc_callback or
// subscribe_callback). The client lock guards settings, session, `connected`, the
// provided procedures and the attempt's signals; it is held only briefly, never while
// connecting or waiting, and never while a session is destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "platform/connection_settings.h"
#include "platform/wamp_cli_i.h"
#include "platform/wamp_client_owner.h"
#include "talkgate/wamp/session.h"

namespace talkgate {

class CWampClient final : public WampCliI {
 public:
  enum class ConnectionStatus : std::int32_t { Disconnected = 0, Connected = 1 };
  using StatusCallback = std::function<void(ConnectionStatus)>;

  static constexpr std::chrono::milliseconds kFirstOpenWait{10000};

  // Builds, configures and starts a client, then waits up to `firstOpenWait` for its
  // first session to open; returns the running client either way. Provisioning errors
  // (see configure) pass to the caller, and no client is left behind.
  static std::unique_ptr<CWampClient> create(const ConnectionSettings& settings, boost::asio::io_context& ioContext,
                                             WampClientOwner& owner,
                                             std::chrono::milliseconds firstOpenWait = kFirstOpenWait);

  // `onStatus` runs on the connection thread: Connected when a session opens,
  // Disconnected at the end of every attempt.
  CWampClient(StatusCallback onStatus, boost::asio::io_context& ioContext, WampClientOwner& owner);
  ~CWampClient() override;
  CWampClient(const CWampClient&) = delete;
  CWampClient& operator=(const CWampClient&) = delete;

  // Replaces the settings and provisions the client certificate they name; throws the
  // file-system error of a folder that cannot be created.
  void configure(const ConnectionSettings& settings);
  // Starts the connection thread; once per client.
  void start();
  // Ends the connection thread's current wait at once and lets it end; the destructor
  // calls it and joins.
  void stop();

  // Subscribes through the open session; without one, nothing happens.
  void subscribe(const std::string& topic);

  // WampCliI. rpc also hands the answer to `completion` (when given), posted to the
  // I/O context; publish asks the router to acknowledge so that refusals are logged.
  // The timed calls must be awaited in a coroutine on the owner's I/O context, run by
  // one thread, and the client must outlive them.
  void publish(const std::string& topic, const WampArgs& args) override;
  void rpc(const std::string& uri, const WampArgs& args, RpcCompletion completion = {}) override;
  void provide(const std::string& procedure, InvocationHandler handler) override;
  void answerInvocation(const InvocationAnswer& answer) override;
  void answerInvocationError(const InvocationAnswer& answer, const std::string& errorUri) override;
  boost::asio::awaitable<WampResponse> rpcWithRetry(std::string uri, WampArgs args, std::chrono::milliseconds timeout,
                                                    std::chrono::milliseconds retryDelay,
                                                    std::uint32_t attempts) override;
  boost::asio::awaitable<WampResponse> rpcWithTimeout(std::string uri, WampArgs args,
                                                      std::chrono::milliseconds timeout) override;

 private:
  void runLoop();
  // One attempt: returns when it failed or its session ended.
  void connectionLoop(const ConnectionSettings& settings);
  void openSession(const ConnectionSettings& settings);
  void awaitLogon();
  void resetSession();
  void onSessionStatus(const wamp::SessionStatus& status);
  // Under the client lock, with a session.
  void registerProcedure(const std::string& procedure, const InvocationHandler& handler);
  const TranslatorLog& log() const { return owner_.Log(); }
  void pushEvent(EventKind kind);

  boost::asio::io_context& ioContext_;
  WampClientOwner& owner_;
  StatusCallback onStatus_;

  std::mutex lock_;  // the client lock
  std::condition_variable wake_;
  ConnectionSettings settings_;
  std::unique_ptr<wamp::Session> session_;
  bool connected_ = false;
  std::map<std::string, InvocationHandler> provided_;
  bool stopRequested_ = false;
  // The attempt's signals, renewed at the start of each attempt: `sessionClosed_` ends
  // its waits (the session closed, or stop), `stopSignal_` its pause.
  bool sessionClosed_ = false;
  bool stopSignal_ = false;
  wamp::SessionState reached_ = wamp::SessionState::Connecting;  // highest state before Closed
  wamp::SessionStatus closedStatus_;                             // set with sessionClosed_ by the session

  std::thread thread_;  // the connection thread; last, so that it starts after the rest
};

}  // namespace talkgate
