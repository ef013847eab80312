// Opening a session against the scripted peer: what the client says on the wire, how it
// answers challenges, and every way the opening can fail.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/json/parse.hpp>

#include <cerrno>

#include "session_fixture.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

using wamp_session_logon = SessionFixture;

// The test follows the ticket logon one step at a time. The peer first checks that the WebSocket
// upgrade asks for the /wamp path and offers only wamp.2.json. It then reads HELLO (type 1), which
// must carry the realm, the auth ID, "ticket" as the only auth method and a roles dictionary that
// lists caller. The status must reach Joining before the peer sends any challenge.
TEST_F(wamp_session_logon, ticket_logon_offers_wamp_2_json_on_wamp_and_opens_on_welcome) {
  Start();
  const auto upgrade = peer_.WaitUpgrade();
  ASSERT_TRUE(upgrade);
  EXPECT_EQ(upgrade->target, "/wamp");
  EXPECT_EQ(upgrade->offeredSubprotocols, "wamp.2.json");

  const json::array hello = Received();
  ASSERT_EQ(hello.size(), 3u);
  EXPECT_EQ(hello[0], 1);
  EXPECT_EQ(hello[1], "quillon");
  EXPECT_EQ(hello[2].at("authid"), "viviz");
  EXPECT_EQ(hello[2].at("authmethods"), json::parse(R"(["ticket"])"));
  EXPECT_TRUE(hello[2].at("roles").as_object().contains("caller"));
  EXPECT_TRUE(WaitState(SessionState::Joining));

  // A CHALLENGE (type 4) for "ticket" must be answered with AUTHENTICATE (type 5), which carries
  // the settings' secret unchanged and an empty extra dictionary.
  peer_.Send(R"([4, "ticket", {}])");
  EXPECT_EQ(Received(), json::parse(R"([5, "token-1", {}])"));
  peer_.Send(R"([2, 5000000000, {"authrole": "client"}])");

  // The Open status carries the session ID from WELCOME (type 2). That ID, 5000000000, does not
  // fit in 32 bits, so the check also catches any narrowing on the way. State() must agree with
  // the delivered status.
  const auto open = WaitState(SessionState::Open);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->sessionId, 5000000000ULL);
  EXPECT_EQ(session_->State(), SessionState::Open);
}

// One WAMP-CRA case: the secret placed in the settings, the raw JSON of the CHALLENGE's extra
// dictionary, and the signature the AUTHENTICATE must carry.
struct CraCase {
  const char* name;
  const char* secret;
  const char* extra;      // the CHALLENGE's extra dictionary
  const char* signature;  // computed independently, see cra_test.cpp
};

TEST_F(wamp_session_logon, wampcra_logon_signs_the_challenge_with_or_without_salt) {
  const CraCase cases[] = {
      {"plain", "viviz", R"({"challenge": "{\"authid\":\"viviz\",\"nonce\":\"abc\"}"})",
       "3KF1tfllx70JaddEg3OsWEpk+CIudV6KwLTSVatLtj8="},
      {"salted", "secret",
       R"({"challenge": "challenge text", "salt": "pepper", "iterations": 10, "keylen": 16})",
       "ly4K823SWnZtgSDQGtyYy37v1OqJMtNMk5akEWruDL0="},
  };
  // Each iteration builds its own Session against the fixture's peer, so session_ stays unset.
  // That Session is destroyed when the loop body ends, before the next case connects.
  for (const CraCase& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings settings = LoopbackSettings(peer_.Port());
    settings.authMethod = AuthMethod::WampCra;
    settings.secret = c.secret;
    Mailbox<SessionStatus> statuses;
    Session session(settings, statuses.Handler());

    const json::array hello = Received();
    ASSERT_EQ(hello.size(), 3u);
    EXPECT_EQ(hello[2].at("authmethods"), json::parse(R"(["wampcra"])"));
    // The extra text is spliced unparsed into the CHALLENGE frame. In the plain case the challenge
    // is a JSON string that holds escaped JSON. The salted case adds salt, iterations and keylen,
    // which the client has to apply before it signs.
    peer_.Send(std::string(R"([4, "wampcra", )") + c.extra + "]");
    const json::array authenticate = Received();
    ASSERT_EQ(authenticate.size(), 3u);
    // Only the signature at index 1 is compared. No WELCOME follows, so the session never opens.
    EXPECT_EQ(authenticate[1], c.signature);
  }
}

// An ABORT (type 3) that follows HELLO must end in Closed, with reason Aborted and the ABORT's URI
// as detail. The loop checks every recorded status, so an Open reported before Closed also fails
// the test.
TEST_F(wamp_session_logon, abort_refuses_the_logon) {
  Start();
  // Consuming HELLO first makes sure the ABORT reaches a client that has already started its
  // logon.
  ASSERT_TRUE(peer_.NextMessage());
  peer_.Send(R"([3, {"message": "bad ticket"}, "wamp.error.not_authorized"])");

  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::Aborted);
  EXPECT_EQ(closed->detail, "wamp.error.not_authorized");
  for (const SessionStatus& status : statuses_.Items()) EXPECT_NE(status.state, SessionState::Open);
}

// A ticket session that receives a wampcra CHALLENGE must send its own ABORT with
// wamp.error.cannot_authenticate. It must then report Closed with reason ChallengeRefused.
TEST_F(wamp_session_logon, challenge_for_another_method_is_refused_with_abort) {
  Start();
  ASSERT_TRUE(peer_.NextMessage());
  peer_.Send(R"([4, "wampcra", {"challenge": "c"}])");

  const json::array abort = Received();
  ASSERT_EQ(abort.size(), 3u);
  EXPECT_EQ(abort[0], 3);
  EXPECT_EQ(abort[2], "wamp.error.cannot_authenticate");
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ChallengeRefused);
}

// The peer reads HELLO but never answers. With logonTimeout at 100 ms, the Closed status with
// reason LogonTimeout must arrive well within the mailbox's 5000 ms wait.
TEST_F(wamp_session_logon, silent_router_ends_the_logon_at_its_limit) {
  SessionSettings settings = LoopbackSettings(peer_.Port());
  settings.logonTimeout = std::chrono::milliseconds(100);
  Start(settings);
  ASSERT_TRUE(peer_.NextMessage());

  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::LogonTimeout);
}

// While the session is only joining, Call, Subscribe, Publish and Yield must all report failure
// and put nothing on the wire. After WELCOME, the very next frame the peer reads must be the CALL
// whose index 3 is "com.after".
TEST_F(wamp_session_logon, requests_before_welcome_send_nothing) {
  Start();
  ASSERT_TRUE(peer_.NextMessage());  // HELLO
  Mailbox<CallResult> results;
  EXPECT_FALSE(session_->Call("com.p", {}, results.Handler()));
  EXPECT_FALSE(session_->Subscribe("com.t", [](const TopicEvent&) {}));
  EXPECT_FALSE(session_->Publish("com.t", {}));
  EXPECT_FALSE(session_->Yield(1, {}));
  peer_.Send(R"([2, 7, {}])");
  ASSERT_TRUE(WaitState(SessionState::Open));
  // The first frame after HELLO is the one sent once open.
  ASSERT_TRUE(session_->Call("com.after", {}, results.Handler()));
  EXPECT_EQ(Received()[3], "com.after");
}

// chosen is the subprotocol the peer names in its upgrade answer; nullopt means the answer names
// none.
struct SubprotocolCase {
  const char* name;
  std::optional<std::string> chosen;
};

// Either answer must end the session with reason SubprotocolRefused. NextFrame must then find no
// frame within 100 ms, which shows HELLO was never sent.
TEST(wamp_session_subprotocol, answer_other_than_wamp_2_json_ends_the_session_before_hello) {
  const SubprotocolCase cases[] = {{"msgpack", "wamp.2.msgpack"}, {"none", std::nullopt}};
  for (const SubprotocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PeerOptions options;
    options.subprotocol = c.chosen;
    testing::ScriptedPeer peer(options);
    Mailbox<SessionStatus> statuses;
    Session session(LoopbackSettings(peer.Port()), statuses.Handler());

    const auto closed = statuses.WaitFor([](const SessionStatus& s) { return s.state == SessionState::Closed; });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->reason, CloseReason::SubprotocolRefused);
    EXPECT_FALSE(peer.NextFrame(std::chrono::milliseconds(100)));
  }
}

// The test binds an acceptor to port 0 to get a free port from the system, then closes it so that
// a connect there is refused. The first status must be Closed with reason ConnectFailed, errno
// ECONNREFUSED and some detail text.
TEST(wamp_session_opening, refused_connection_reports_the_system_error) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const std::uint16_t closedPort = probe.local_endpoint().port();
  probe.close();

  Mailbox<SessionStatus> statuses;
  Session session(LoopbackSettings(closedPort), statuses.Handler());
  ASSERT_TRUE(statuses.WaitCount(1));
  const SessionStatus closed = statuses.Items().front();
  EXPECT_EQ(closed.state, SessionState::Closed);
  EXPECT_EQ(closed.reason, CloseReason::ConnectFailed);
  EXPECT_EQ(closed.errorNumber, ECONNREFUSED);
  EXPECT_FALSE(closed.detail.empty());
}

struct SilentStepCase {
  const char* name;
  bool tls;
  CloseReason expected;
};

// The peer accepts the TCP connection but answers no handshake, and both handshake limits are 100
// ms. The reason shows which step stalled. Without TLS settings it is the WebSocket handshake.
// With a TLS 1.3 context the TLS handshake comes first, so it is the one that times out.
TEST(wamp_session_opening, silent_server_ends_the_handshake_at_its_limit) {
  const SilentStepCase cases[] = {
      {"websocket", false, CloseReason::WebSocketHandshakeTimeout},
      {"tls", true, CloseReason::TlsHandshakeTimeout},
  };
  for (const SilentStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PeerOptions options;
    options.answerHandshakes = false;
    testing::ScriptedPeer peer(options);
    SessionSettings settings = LoopbackSettings(peer.Port());
    settings.tlsHandshakeTimeout = settings.webSocketHandshakeTimeout = std::chrono::milliseconds(100);
    if (c.tls) settings.tls = TlsOptions{[] { return NewTls13ClientContext(); }, {}};
    Mailbox<SessionStatus> statuses;
    Session session(settings, statuses.Handler());

    ASSERT_TRUE(statuses.WaitCount(1));
    EXPECT_EQ(statuses.Items().front().reason, c.expected);
  }
}

}  // namespace
}  // namespace talkgate::wamp
