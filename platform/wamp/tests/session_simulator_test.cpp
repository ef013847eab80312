// The session against the platform simulator's real router (fox-wamp behind our
// WebSocket transport): logons, calls, subscriptions and the closing handshake as a
// real third-party peer plays them.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "session_fixture.h"
#include "testing/simulator_process.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

// The loopback settings are pointed at the simulator's address and WAMP port. The close timeout is
// raised from 200 ms to 2000 ms to give the router time to answer GOODBYE.
SessionSettings SimulatorSettings(const talkgate::test::SimulatorProcess& simulator) {
  SessionSettings settings = LoopbackSettings(static_cast<std::uint16_t>(simulator.wamp_port()));
  settings.host = simulator.address();
  settings.closeTimeout = std::chrono::milliseconds(2000);
  return settings;
}

// The settings are taken by value and the changed copy is returned, so the call can wrap
// SimulatorSettings inline.
SessionSettings WampCra(SessionSettings settings, std::string secret) {
  settings.authMethod = AuthMethod::WampCra;
  settings.secret = std::move(secret);
  return settings;
}

// The wait stops at the first status that is either Open or Closed. A failed logon therefore
// returns at once with Closed instead of waiting out the full limit for Open.
std::optional<SessionStatus> WaitOpenOrClosed(Mailbox<SessionStatus>& statuses) {
  return statuses.WaitFor([](const SessionStatus& s) {
    return s.state == SessionState::Open || s.state == SessionState::Closed;
  });
}

// options are command-line arguments for the simulator process; outcome is the state the logon
// must end in.
struct CraCase {
  const char* name;
  std::vector<std::string> options;
  const char* secret;
  SessionState outcome;
};

// Each case starts its own simulator. The salted case passes salt, iterations and key length on
// the command line, and the client must apply them from the challenge. A wrong secret must end in
// Closed with reason Aborted.
TEST(wamp_simulator_logon, wampcra_signs_for_the_real_router_with_and_without_salt) {
  const CraCase cases[] = {
      {"plain", {"--plain"}, "viviz", SessionState::Open},
      {"salted", {"--plain", "--cra-salt", "pepper", "--cra-iterations", "10", "--cra-keylen", "16"}, "viviz",
       SessionState::Open},
      {"wrong secret", {"--plain"}, "wrong", SessionState::Closed},
  };
  for (const CraCase& c : cases) {
    SCOPED_TRACE(c.name);
    talkgate::test::SimulatorProcess simulator(c.options);
    Mailbox<SessionStatus> statuses;
    Session session(WampCra(SimulatorSettings(simulator), c.secret), statuses.Handler());
    const auto outcome = WaitOpenOrClosed(statuses);
    ASSERT_TRUE(outcome);
    // Any close detail is streamed into the failure message.
    EXPECT_EQ(outcome->state, c.outcome) << outcome->detail;
    if (c.outcome == SessionState::Closed) {
      EXPECT_EQ(outcome->reason, CloseReason::Aborted);
    }
  }
}

// The ticket comes from the simulator's login service and is sent over TLS 1.3. A nonzero session
// ID shows that a WELCOME arrived.
TEST(wamp_simulator_logon, ticket_from_the_login_service_opens_a_tls_1_3_session) {
  talkgate::test::SimulatorProcess simulator;
  SessionSettings settings = SimulatorSettings(simulator);
  settings.secret = simulator.FetchToken();
  settings.tls = TlsOptions{[] { return NewTls13ClientContext(); }, {}};
  Mailbox<SessionStatus> statuses;
  Session session(settings, statuses.Handler());
  const auto outcome = WaitOpenOrClosed(statuses);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->state, SessionState::Open) << outcome->detail;
  EXPECT_GT(outcome->sessionId, 0u);
}

// One plain simulator with an open CRA session for the tests below.
class wamp_simulator_session : public ::testing::Test {
 protected:
  // The ASSERTs in SetUp stop the test body from running on a session that did not open.
  void SetUp() override {
    session_ = std::make_unique<Session>(WampCra(SimulatorSettings(simulator_), "viviz"), statuses_.Handler());
    const auto outcome = WaitOpenOrClosed(statuses_);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->state, SessionState::Open) << outcome->detail;
  }

  // Members are destroyed in reverse order, so session_ goes first and simulator_ last. The
  // simulator is also constructed before SetUp connects to it.
  talkgate::test::SimulatorProcess simulator_{{"--plain"}};
  Mailbox<SessionStatus> statuses_;
  std::unique_ptr<Session> session_;
};

// The call sends empty args and kwargs explicitly. The result must hold one argument: an array of
// accounts, each reachable. Serializing dirno keeps its quotes, so the expected values also check
// that each one is a JSON string and not a number.
TEST_F(wamp_simulator_session, station_list_call_returns_the_platforms_stations) {
  Mailbox<CallResult> results;
  ASSERT_TRUE(session_->Call("com.quillon.system.device_accounts", Payload{json::array{}, json::object{}},
                             results.Handler()));
  ASSERT_TRUE(results.WaitCount(1));
  const CallResult result = results.Items().front();
  ASSERT_FALSE(result.wasError) << result.errorUri;
  ASSERT_EQ(result.args.size(), 1u);
  std::vector<std::string> stations;
  for (const json::value& account : result.args[0].as_array()) {
    stations.push_back(json::serialize(account.at("dirno")));
    EXPECT_EQ(account.at("state"), "reachable");
  }
  EXPECT_EQ(stations, (std::vector<std::string>{R"("101")", R"("102")", R"("103")"}));
}

TEST_F(wamp_simulator_session, call_arguments_reach_the_platform_exactly) {
  Mailbox<CallResult> results;
  const json::object setup{{"from_dirno", "101"}, {"to_dirno", "102"}, {"action", "setup"}};
  ASSERT_TRUE(session_->Call("com.quillon.calls.post", Payload{json::array{setup}, std::nullopt},
                             results.Handler()));
  ASSERT_TRUE(results.WaitCount(1));
  EXPECT_FALSE(results.Items().front().wasError) << results.Items().front().errorUri;

  // The simulator's control endpoint returns its record of calls to this procedure. Exactly one
  // call must be recorded, with args equal to the array that was sent.
  const json::value recorded =
      json::parse(simulator_.Control("GET", "/procedure-calls?procedure=com.quillon.calls.post"));
  ASSERT_EQ(recorded.as_array().size(), 1u);
  EXPECT_EQ(recorded.at(0).at("args"), json::array{setup});
}

TEST_F(wamp_simulator_session, refused_call_carries_the_platforms_error) {
  Mailbox<CallResult> results;
  ASSERT_TRUE(session_->Call("com.quillon.calls.call.delete",
                             Payload{json::array{json::object{{"call_id", "424242"}}}, std::nullopt},
                             results.Handler()));
  // The refusal must come back as wasError with a non-empty URI. The exact URI is not pinned.
  ASSERT_TRUE(results.WaitCount(1));
  EXPECT_TRUE(results.Items().front().wasError);
  EXPECT_NE(results.Items().front().errorUri, "");
}

TEST_F(wamp_simulator_session, subscription_receives_what_the_platform_publishes) {
  Mailbox<Acknowledgement> acks;
  Mailbox<TopicEvent> events;
  ASSERT_TRUE(session_->Subscribe("com.quillon.call_leg", events.Handler(), acks.Handler()));
  ASSERT_TRUE(acks.WaitCount(1));
  ASSERT_FALSE(acks.Items().front().wasError);

  // call_id 4000000000 does not fit in a signed 32-bit integer, so the event must keep its full
  // value. The event's subscriptionId must match the id from the subscribe acknowledgement.
  simulator_.Control("POST", "/publish",
                     R"({"topic": "com.quillon.call_leg", "args": [{"state": "ringing", "call_id": 4000000000}], "kwargs": {"leg": 1}})");
  ASSERT_TRUE(events.WaitCount(1));
  const TopicEvent event = events.Items().front();
  EXPECT_EQ(event.subscriptionId, acks.Items().front().id);
  EXPECT_EQ(event.args, json::parse(R"([{"state": "ringing", "call_id": 4000000000}])"));
  EXPECT_EQ(event.kwargs, json::parse(R"({"leg": 1})"));
}

TEST_F(wamp_simulator_session, close_completes_the_goodbye_handshake_with_the_router) {
  // Close must end in Closed with reason ClosedByClient and an empty detail.
  session_->Close();
  const auto closed = statuses_.WaitFor([](const SessionStatus& s) { return s.state == SessionState::Closed; });
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ClosedByClient);
  EXPECT_EQ(closed->detail, "");
}

TEST_F(wamp_simulator_session, session_dropped_by_the_router_is_lost) {
  // When the router drops the session on command, the client must report it as ConnectionLost.
  simulator_.Control("POST", "/sessions/drop", "{}");
  const auto closed = statuses_.WaitFor([](const SessionStatus& s) { return s.state == SessionState::Closed; });
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ConnectionLost);
}

}  // namespace
}  // namespace talkgate::wamp
