// What the session tests share: a mailbox that collects what callbacks deliver (with the
// thread they ran on), settings for a loopback peer, and a fixture that opens a session
// against a ScriptedPeer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "talkgate/wamp/session.h"
#include "talkgate/wamp/testing/scripted_peer.h"

namespace talkgate::wamp {

inline constexpr std::chrono::milliseconds kWait{5000};

// Collects records from any thread; the test thread waits with a bound. Handlers share
// the mailbox's state, so a session that outlives the mailbox can still deliver to them.
template <class Record>
class Mailbox {
 public:
  std::function<void(const Record&)> Handler() {
    return [state = state_](const Record& record) {
      std::lock_guard lock(state->mutex);
      state->items.push_back(record);
      state->threads.push_back(std::this_thread::get_id());
      state->changed.notify_all();
    };
  }

  bool WaitCount(std::size_t count, std::chrono::milliseconds limit = kWait) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] { return state_->items.size() >= count; });
  }

  // The first record that satisfies `match`, waiting for it.
  template <class Match>
  std::optional<Record> WaitFor(Match match, std::chrono::milliseconds limit = kWait) {
    std::unique_lock lock(state_->mutex);
    std::optional<Record> found;
    state_->changed.wait_for(lock, limit, [&] {
      for (const Record& item : state_->items) {
        if (match(item)) {
          found = item;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::vector<Record> Items() {
    std::lock_guard lock(state_->mutex);
    return state_->items;
  }

  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(state_->mutex);
    return state_->threads;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Record> items;
    std::vector<std::thread::id> threads;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline SessionSettings LoopbackSettings(std::uint16_t port) {
  SessionSettings settings;
  settings.host = "127.0.0.1";
  settings.port = port;
  settings.realm = "quillon";
  settings.authId = "viviz";
  settings.authMethod = AuthMethod::Ticket;
  settings.secret = "token-1";
  settings.pingInterval = std::chrono::milliseconds(0);
  // Scripted peers answer a GOODBYE only when a test says so.
  settings.closeTimeout = std::chrono::milliseconds(200);
  return settings;
}

// A session against a scripted peer; Open() plays the router's side of the logon.
class SessionFixture : public ::testing::Test {
 protected:
  void Start(SessionSettings settings) {
    session_ = std::make_unique<Session>(std::move(settings), statuses_.Handler());
  }
  void Start() { Start(LoopbackSettings(peer_.Port())); }

  // Starts a session and brings it to Open with session ID `sessionId`.
  void Open(std::uint64_t sessionId = 5000000000ULL) {
    if (!session_) Start();
    ASSERT_TRUE(peer_.AcceptLogon(sessionId));
    ASSERT_TRUE(WaitState(SessionState::Open));
  }

  std::optional<SessionStatus> WaitState(SessionState state) {
    return statuses_.WaitFor([state](const SessionStatus& s) { return s.state == state; });
  }

  // The next message the client sent, as Boost.JSON parsed it.
  boost::json::array Received() {
    std::optional<boost::json::array> message = peer_.NextMessage();
    if (!message) ADD_FAILURE() << "the peer received nothing";
    return message.value_or(boost::json::array{});
  }

  testing::ScriptedPeer peer_;
  Mailbox<SessionStatus> statuses_;
  std::unique_ptr<Session> session_;
};

}  // namespace talkgate::wamp
