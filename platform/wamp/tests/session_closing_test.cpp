// How an open session ends: GOODBYE either way, ABORT, hostile or broken frames,
// oversized messages, a frozen peer; and that ending leaves nothing behind.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/value_to.hpp>

#include "session_fixture.h"
#include "testing/process_census.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

using wamp_session_closing = SessionFixture;

// Close sends GOODBYE with close_realm and waits in Closing. Only the router's GOODBYE ends the
// session, as ClosedByClient with an empty detail, and the peer then sees its connection end.
TEST_F(wamp_session_closing, close_says_goodbye_and_ends_after_the_routers_goodbye) {
  Open();
  session_->Close();
  EXPECT_EQ(Received(), json::parse(R"([6, {}, "wamp.close.close_realm"])"));
  EXPECT_EQ(session_->State(), SessionState::Closing);
  peer_.Send(R"([6, {}, "wamp.close.goodbye_and_out"])");

  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ClosedByClient);
  EXPECT_EQ(closed->detail, "");
  EXPECT_TRUE(peer_.WaitClientGone());
}

// The peer never answers GOODBYE, so only the 100 ms closeTimeout ends the session. The reason
// stays ClosedByClient, and the detail names the limit.
TEST_F(wamp_session_closing, close_ends_at_its_limit_when_the_router_never_answers) {
  SessionSettings settings = LoopbackSettings(peer_.Port());
  settings.closeTimeout = std::chrono::milliseconds(100);
  Start(settings);
  Open();
  session_->Close();
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ClosedByClient);
  EXPECT_EQ(closed->detail, "the closing handshake did not end within 100 ms");
}

// The router's GOODBYE is answered with goodbye_and_out. Its reason URI becomes the detail, and
// the final status still reports the session ID.
TEST_F(wamp_session_closing, routers_goodbye_is_answered_and_ends_the_session) {
  Open();
  peer_.Send(R"([6, {"message": "maintenance"}, "wamp.close.system_shutdown"])");
  EXPECT_EQ(Received(), json::parse(R"([6, {}, "wamp.close.goodbye_and_out"])"));

  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::GoodbyeFromRouter);
  EXPECT_EQ(closed->detail, "wamp.close.system_shutdown");
  EXPECT_EQ(closed->sessionId, 5000000000ULL);
}

// ABORT gets no reply; its reason URI becomes the detail.
TEST_F(wamp_session_closing, routers_abort_ends_an_open_session) {
  Open();
  peer_.Send(R"([3, {}, "wamp.error.system_shutdown"])");
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::Aborted);
  EXPECT_EQ(closed->detail, "wamp.error.system_shutdown");
}

// Drop closes the socket without any WAMP message, which counts as ConnectionLost.
TEST_F(wamp_session_closing, peer_that_drops_the_connection_loses_the_session) {
  Open();
  peer_.Drop();
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ConnectionLost);
}

// One frame that must end an open session; binary selects SendBinary instead of Send.
struct HostileFrame {
  const char* name;
  std::string frame;
  bool binary;
  const char* detail;  // a fragment the Closed detail and the ABORT message contain
};

class wamp_session_hostile_frame : public SessionFixture,
                                   public ::testing::WithParamInterface<HostileFrame> {};

// The client must first send ABORT with protocol_violation and a message containing the fragment,
// then close as ProtocolViolation with the same fragment in its detail, and finally drop its
// connection.
TEST_P(wamp_session_hostile_frame, ends_the_session_with_abort_protocol_violation) {
  const HostileFrame& c = GetParam();
  Open();
  if (c.binary) {
    peer_.SendBinary(c.frame);
  } else {
    peer_.Send(c.frame);
  }

  const json::array abort = Received();
  ASSERT_EQ(abort.size(), 3u);
  EXPECT_EQ(abort[0], 3);
  EXPECT_EQ(abort[2], "wamp.error.protocol_violation");
  EXPECT_NE(json::value_to<std::string>(abort[1].at("message")).find(c.detail), std::string::npos);
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ProtocolViolation);
  EXPECT_NE(closed->detail.find(c.detail), std::string::npos) << closed->detail;
  EXPECT_TRUE(peer_.WaitClientGone());
}

// Besides malformed frames, a well-formed CALL or a second WELCOME is refused as unexpected, and a
// binary frame is refused whatever it contains.
INSTANTIATE_TEST_SUITE_P(
    wamp_frames, wamp_session_hostile_frame,
    ::testing::Values(
        HostileFrame{"not_json", "{{{", false, "not JSON"},
        HostileFrame{"unknown_type", "[999, 1, {}]", false, "unknown message type 999"},
        HostileFrame{"wrong_arity", "[50]", false, "RESULT: 1 elements"},
        HostileFrame{"id_out_of_range", "[50, 9007199254740993, {}]", false, "[1, 2^53]"},
        HostileFrame{"null_arguments", "[50, 1, {}, null]", false, "(arguments) must be a list"},
        HostileFrame{"message_only_a_client_sends", R"([48, 1, {}, "com.p"])", false, "unexpected CALL"},
        HostileFrame{"second_welcome", "[2, 1, {}]", false, "unexpected WELCOME"},
        HostileFrame{"binary_frame", "[50, 1, {}]", true, "binary frame"}),
    [](const ::testing::TestParamInfo<HostileFrame>& param) { return std::string(param.param.name); });

// Start without Open leaves the session joining: the HELLO is read but never answered, so the
// RESULT arrives before any WELCOME.
TEST_F(wamp_session_closing, message_before_welcome_is_a_protocol_violation) {
  Start();
  ASSERT_TRUE(peer_.NextMessage());
  peer_.Send(R"([50, 1, {}])");
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ProtocolViolation);
  EXPECT_EQ(closed->detail, "RESULT before WELCOME");
}

TEST_F(wamp_session_closing, message_over_the_size_limit_ends_the_session) {
  SessionSettings settings = LoopbackSettings(peer_.Port());
  settings.maxMessageSize = 1024;
  Start(settings);
  Open();
  Mailbox<CallResult> results;
  // A pending call lets the test check that it fails with kSessionClosedErrorUri when the session
  // ends.
  const auto id = session_->Call("com.p", {}, results.Handler());
  ASSERT_TRUE(id);
  // Reads the CALL so it is not left in the peer's queue.
  Received();
  // The reply carries the call's own request ID and a 2000-character string, about twice the
  // 1024-byte limit.
  peer_.Send("[50, " + std::to_string(*id) + R"(, {}, [")" + std::string(2000, 'x') + R"("]])");

  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::MessageTooLarge);
  EXPECT_EQ(closed->detail, "a message exceeded 1024 bytes");
  ASSERT_TRUE(results.WaitCount(1));
  EXPECT_EQ(results.Items().front().errorUri, kSessionClosedErrorUri);
}

// The peer's WebSocket stream answers pings by itself while a read is pending, so the test needs
// no code for that.
TEST_F(wamp_session_closing, answered_pings_keep_the_session_open) {
  SessionSettings settings = LoopbackSettings(peer_.Port());
  settings.pingInterval = std::chrono::milliseconds(100);
  Start(settings);
  Open();
  // Twice the time in which two unanswered pings would end it.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(session_->State(), SessionState::Open);
}

TEST_F(wamp_session_closing, frozen_peer_is_detected_by_two_unanswered_pings) {
  SessionSettings settings = LoopbackSettings(peer_.Port());
  settings.pingInterval = std::chrono::milliseconds(20);
  Start(settings);
  Open();
  // Freeze blocks the peer's I/O thread, so pings go unanswered along with everything else; the 20
  // ms interval makes the keep-alive check fire quickly.
  peer_.Freeze();
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::KeepAliveTimeout);
}

// Destroys one session in the given phase: 0 connecting, 1 joining, 2 open (the
// destructor says GOODBYE), 3 closing, 4 closed.
void DestroySessionIn(int phase) {
  // The peer is declared first so it outlives the session: each early return destroys the session
  // while its peer is still running.
  testing::ScriptedPeer peer;
  Mailbox<SessionStatus> statuses;
  auto waitFor = [&](SessionState state) {
    return statuses.WaitFor([state](const SessionStatus& s) { return s.state == state; });
  };
  Session session(LoopbackSettings(peer.Port()), statuses.Handler());
  // Returns before anything is read, so the session is destroyed while it may still be connecting.
  if (phase == 0) return;
  ASSERT_TRUE(peer.NextMessage());
  if (phase == 1) return;
  // A WELCOME with session ID 1 opens the session.
  peer.Send("[2, 1, {}]");
  ASSERT_TRUE(waitFor(SessionState::Open));
  if (phase == 2) return;
  session.Close();
  if (phase == 3) return;
  // Reads the client's GOODBYE before answering it.
  ASSERT_TRUE(peer.NextMessage());
  peer.Send(R"([6, {}, "wamp.close.goodbye_and_out"])");
  ASSERT_TRUE(waitFor(SessionState::Closed));
}

TEST(wamp_session_lifetime, destroyed_sessions_leave_no_thread_or_descriptor_behind) {
  DestroySessionIn(4);  // first use starts the process-wide helpers (TLS, sanitizer runtime)
  // An ASSERT inside the helper only returns from the helper, so fatal failures must be checked
  // here.
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::size_t threadsBefore = test::ThreadCount();
  const std::size_t descriptorsBefore = test::DescriptorCount();
  // Twenty cycles run each of the five phases four times.
  for (int cycle = 0; cycle < 20; ++cycle) {
    DestroySessionIn(cycle % 5);
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "cycle " << cycle;
  }
  // The counts are compared with the baseline taken after the warm-up run.
  EXPECT_EQ(test::ThreadCount(), threadsBefore);
  EXPECT_EQ(test::DescriptorCount(), descriptorsBefore);
}

}  // namespace
}  // namespace talkgate::wamp
