// The client's sessions against the simulator's real router: logon, failed attempts,
// recovery, keep-alive and the client's lifetime.
#include <fstream>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/client_fixture.h"
#include "testing/process_census.h"
#include "platform/wamp_client.h"

namespace talkgate::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Kind = EventKind;

// The kinds that connectionLoop pushes after a logon and at the end of every attempt.
constexpr auto kUp = Kind::Event_ConnetPlatformIsUp;
constexpr auto kDown = Kind::Event_ConnetPlatformIsDown;

class wamp_client_logon : public ClientFixture {};

// connectionLoop picks ticket or WAMP-CRA only by whether the ticket is empty, so the wrong
// password never comes into play.
TEST_F(wamp_client_logon, ticket_opens_one_session_and_closing_reports_it_down_once) {
  StartSimulator();
  settings_.ticket = simulator_->FetchToken();
  settings_.password = "wrong";  // a ticket always wins
  auto client = CWampClient::create(settings_, io_, owner_);

  ASSERT_TRUE(owner_.AwaitKinds(1));
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
  EXPECT_THAT(simulator_->Control("GET", "/sessions"), HasSubstr(R"("authmethod":"ticket")"));
  // The destructor joins the client's thread, so the down event has been pushed by the time
  // reset() returns. That is why exactly up and down follow.
  client.reset();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp, kDown));
  EXPECT_TRUE(WampLogHas("Using ticket auth with jwt token"));
  EXPECT_TRUE(WampLogHas("Session Opened Successfully."));
  // log().debug also writes to the fixture's capture, so the same line shows up there.
  EXPECT_THAT(capture_.lines(), Contains("Session Opened Successfully."));
}

// WAMP-CRA with the password when there is no ticket; with a salt the key is derived.
class wamp_client_cra : public ClientFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(wamp_client_cra, empty_ticket_logs_on_with_the_password) {
  const bool salted = GetParam();
  StartSimulator(salted ? std::vector<std::string>{"--cra-salt", "pepper", "--cra-iterations", "100"}
                        : std::vector<std::string>{});
  settings_.user = "viviz";
  settings_.password = "viviz";
  auto client = CWampClient::create(settings_, io_, owner_);

  ASSERT_TRUE(owner_.AwaitKinds(1));
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
  EXPECT_THAT(simulator_->Control("GET", "/sessions"), HasSubstr(R"("authmethod":"wampcra")"));
  EXPECT_TRUE(WampLogHas("Using wampcra"));
}

// The names the instances get are "salted" and "plain".
INSTANTIATE_TEST_SUITE_P(salt, wamp_client_cra, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "salted" : "plain"; });

class wamp_client_attempt : public ClientFixture {};

// A first-open wait of zero makes create return at once rather than wait. The router aborts each
// logon, so awaitLogon throws, and every attempt pushes only a down event.
TEST_F(wamp_client_attempt, bad_ticket_never_logs_on_and_every_attempt_reports_down) {
  StartSimulator();
  settings_.ticket = "not-a-token";
  auto client = CWampClient::create(settings_, io_, owner_, std::chrono::milliseconds(0));

  ASSERT_TRUE(owner_.AwaitKinds(2));  // a second attempt followed the shortened pause
  client.reset();
  EXPECT_THAT(owner_.kinds(), Not(Contains(kUp)));
  EXPECT_THAT(capture_.lines(), Contains("ConnectionLoop: Exception: time-out during session logon"));
  EXPECT_TRUE(WampLogHas("LogonFUT timeout."));
  EXPECT_TRUE(WampLogHasPrefix("Session ended before logon: aborted by the router"));
}

// openSession turns the refused connect into an exception whose text carries the error number and
// OpenSSL-free system message. The "is exited" line comes from create's status callback on
// Disconnected.
TEST_F(wamp_client_attempt, unreachable_router_fails_to_connect_and_retries_after_the_delay) {
  settings_.host = "127.0.0.1";
  settings_.port = UnusedLoopbackPort();
  auto client = CWampClient::create(settings_, io_, owner_, std::chrono::milliseconds(0));

  ASSERT_TRUE(owner_.AwaitKinds(3));
  client.reset();
  EXPECT_THAT(owner_.kinds(), ::testing::Each(kDown));
  EXPECT_THAT(capture_.lines(), Contains("ConnectionLoop: Exception: connect failed: 111, Connection refused"));
  EXPECT_THAT(capture_.lines(), Contains("CWampClient::runLoop(). Trying to reconnect to broker"));
  EXPECT_TRUE(WampLogHas("Wamp client connecting to broker is exited."));
}

// Dropping the session ends connectionLoop's wait, which pushes down; after the pause runLoop
// opens a new session, which pushes up.
TEST_F(wamp_client_attempt, session_closed_by_the_router_is_reopened_after_the_delay) {
  StartSimulator();
  settings_.ticket = simulator_->FetchToken();
  auto client = CWampClient::create(settings_, io_, owner_);
  ASSERT_TRUE(owner_.AwaitKinds(1));
  ASSERT_THAT(owner_.kinds(), ElementsAre(kUp));

  simulator_->Control("POST", "/sessions/drop", "{}");
  ASSERT_TRUE(owner_.AwaitKinds(3));
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp, kDown, kUp));
  EXPECT_TRUE(WampLogHas("Session Closed."));
  EXPECT_TRUE(WampLogHas("ConnectionLoop: Reset Session."));
}

// With a 60 s reconnect delay, no second attempt can add a kind before the client is destroyed.
TEST_F(wamp_client_attempt, frozen_router_is_noticed_by_the_keep_alive) {
  StartSimulator();
  settings_.ticket = simulator_->FetchToken();
  settings_.keepAliveInterval = std::chrono::milliseconds(200);
  settings_.reconnectDelay = std::chrono::seconds(60);  // one attempt is enough here
  auto client = CWampClient::create(settings_, io_, owner_);
  ASSERT_TRUE(owner_.AwaitKinds(1));
  ASSERT_THAT(owner_.kinds(), ElementsAre(kUp));

  simulator_->Freeze();
  EXPECT_TRUE(owner_.AwaitKinds(2));
  simulator_->Thaw();
  client.reset();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp, kDown));
  EXPECT_TRUE(WampLogHasPrefix("Session ended: keep-alive pings unanswered"));
}

// The 8192-character argument exceeds the 4096-byte limit, so the session ends and no event
// reaches the owner.
TEST_F(wamp_client_attempt, oversized_message_ends_the_session) {
  StartSimulator();
  settings_.ticket = simulator_->FetchToken();
  settings_.maxMessageSize = 4096;
  settings_.reconnectDelay = std::chrono::seconds(60);
  auto client = CWampClient::create(settings_, io_, owner_);
  ASSERT_TRUE(owner_.AwaitKinds(1));
  ASSERT_THAT(owner_.kinds(), ElementsAre(kUp));
  client->subscribe("com.quillon.call_leg");
  // Wait for the subscription to be in place before the platform publishes.
  ASSERT_TRUE(Eventually([&] { return WampLogHas("session->subscribe called."); }));

  simulator_->Control("POST", "/publish",
                      R"({"topic": "com.quillon.call_leg", "args": [")" + std::string(8192, 'x') + R"("]})");
  ASSERT_TRUE(owner_.AwaitKinds(2));
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp, kDown));
  EXPECT_THAT(owner_.events(), ::testing::IsEmpty());
  EXPECT_TRUE(WampLogHasPrefix("Session ended: "));
}

class wamp_client_lifetime : public ClientFixture {};

// The one-hour delay keeps runLoop waiting in its pause after the drop. stop() sets stopSignal_,
// which ends the wait at once.
TEST_F(wamp_client_lifetime, destroying_during_the_pause_after_a_lost_session_does_not_wait_it_out) {
  StartSimulator();
  settings_.ticket = simulator_->FetchToken();
  settings_.reconnectDelay = std::chrono::hours(1);
  auto client = CWampClient::create(settings_, io_, owner_);
  simulator_->Control("POST", "/sessions/drop", "{}");
  ASSERT_TRUE(owner_.AwaitKinds(2));  // the session is gone: the thread pauses

  // Runs on another thread so that a hanging destructor fails the test after kPatience instead of
  // blocking it.
  auto destroyed = std::async(std::launch::async, [&] { client.reset(); });
  EXPECT_EQ(destroyed.wait_for(kPatience), std::future_status::ready);
  // sessionClosed_ was already set when the session closed by itself, so stop() logs this line.
  EXPECT_THAT(capture_.lines(), Contains("Future error during stop - not an error if set in other thread"));
  EXPECT_TRUE(WampLogHas("CWampClient::runLoop(). Stopped."));
}

// A file named blocker stands where the key path needs a folder, so configure's provisioning
// throws before start. No thread is ever created, and no event is pushed.
TEST_F(wamp_client_lifetime, provisioning_error_reaches_the_caller_and_no_client_is_left) {
  std::ofstream(capture_.drive().path("blocker")) << "a file where a folder should be";
  settings_.tls.keyFile = "C:/blocker/client/key.pem";
  settings_.tls.certFile = "C:/certs/cert.pem";
  const std::size_t threads = ThreadCount();

  EXPECT_THROW(CWampClient::create(settings_, io_, owner_), std::filesystem::filesystem_error);
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_THAT(owner_.kinds(), ::testing::IsEmpty());
}

TEST_F(wamp_client_lifetime, twenty_create_destroy_cycles_leave_no_thread_or_descriptor_behind) {
  StartSimulator();
  settings_.ticket = simulator_->FetchToken();
  // Baselines are taken only after this first cycle, so state built once per process is not
  // counted as a leak.
  CWampClient::create(settings_, io_, owner_).reset();  // first use builds process-wide state
  const std::size_t threads = ThreadCount();
  const std::size_t descriptors = DescriptorCount();

  for (int cycle = 0; cycle < 20; ++cycle) CWampClient::create(settings_, io_, owner_).reset();

  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(DescriptorCount(), descriptors);
  const auto kinds = owner_.kinds();
  // The warm-up plus the 20 cycles give 21 clients. Each reaches logon before create returns, and
  // each pushes down when destroyed.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kUp), 21);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kDown), 21);
}

}  // namespace
}  // namespace talkgate::test
