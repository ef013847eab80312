// Procedure calls, subscriptions, provided procedures and the timed calls, with and
// without an open session.
#include <algorithm>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>

#include "testing/client_fixture.h"
#include "platform/wamp_client.h"

namespace talkgate::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace json = boost::json;

// The kind the client pushes to its owner once a session has logged on and its provided procedures
// have been registered again.
constexpr auto kUp = EventKind::Event_ConnetPlatformIsUp;

// Runs the owner's I/O context on a thread of its own while it lives.
class IoThread {
 public:
  // Members are built in declaration order, so the work guard exists before the thread calls
  // run(); without the guard, run() would return as soon as its queue was empty.
  explicit IoThread(boost::asio::io_context& io) : io_(io), work_(io.get_executor()), thread_([&io] { io.run(); }) {}
  // Releasing the guard alone would let run() return only once the queue drained; stop() ends it
  // at once, and join() then waits for the thread to finish.
  ~IoThread() {
    work_.reset();
    io_.stop();
    thread_.join();
  }

 private:
  boost::asio::io_context& io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

// The client gets a status callback that does nothing and is never configured or started, so
// session_ stays null in every test of this fixture.
class wamp_client_without_session : public ClientFixture {
 protected:
  // Constructed, never started: there is no session and never will be.
  CWampClient client_{[](CWampClient::ConnectionStatus) {}, io_, owner_};
};

// With no session, only rpc logs anything. Subscribe, publish and the invocation answers return at
// once without a word.
TEST_F(wamp_client_without_session, requests_send_nothing_and_report_nothing) {
  bool completed = false;
  client_.rpc("com.quillon.system.device_accounts", WampArgs{}, [&](const WampResponse&) { completed = true; });
  client_.subscribe("com.quillon.call_leg");
  client_.publish("com.example.topic", WampArgs{});
  client_.answerInvocation(InvocationAnswer{1, {}});
  client_.answerInvocationError(InvocationAnswer{1, {}}, "com.example.error");

  // poll() returns the number of handlers it ran. Zero shows that rpc did not post its completion.
  EXPECT_EQ(io_.poll(), 0u);  // nothing was posted for later
  EXPECT_FALSE(completed);
  EXPECT_THAT(owner_.results(), IsEmpty());
  EXPECT_THAT(capture_.lines(), ElementsAre("CWampClient Constructor Invoked.",
                                            "Error doing rpc com.quillon.system.device_accounts"));
}

// Without a session rpc never invokes its completion, so only the 20 ms timer can wake the
// coroutine. run() returns once the coroutine has finished, because nothing else is queued.
TEST_F(wamp_client_without_session, timed_call_ends_with_the_local_timeout) {
  auto answer = boost::asio::co_spawn(
      io_, client_.rpcWithTimeout("com.quillon.system.device_accounts", {}, std::chrono::milliseconds(20)),
      boost::asio::use_future);
  io_.run();
  EXPECT_EQ(answer.get().errorUri, "wamp.error.local_timeout");
  EXPECT_THAT(capture_.lines(), Contains("No answer from broker in time.."));
}

// Each of the three attempts waits out its 10 ms limit and then its 10 ms pause, about 60 ms in
// all. The final URI comes from exhausting the attempts, not from the last local timeout.
TEST_F(wamp_client_without_session, retried_call_gives_up_after_its_attempts) {
  auto answer = boost::asio::co_spawn(io_,
                                      client_.rpcWithRetry("com.quillon.system.device_accounts", {},
                                                           std::chrono::milliseconds(10),
                                                           std::chrono::milliseconds(10), 3),
                                      boost::asio::use_future);
  io_.run();
  EXPECT_EQ(answer.get().errorUri, "com.quillon.error.timeout");
  const auto lines = capture_.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "No answer from broker in time.."), 3);
}

// A ticket fetched from the simulator makes the client log on by ticket.
class wamp_client_calls : public ClientFixture {
 protected:
  void SetUp() override {
    StartSimulator();
    settings_.ticket = simulator_->FetchToken();
  }
  // Reads the simulator's record of calls to one procedure and returns the positional args of the
  // last call. The result is empty both when no call was recorded and when that call carried no
  // positional args.
  json::array RecordedArgs(const std::string& procedure) const {
    const auto calls = json::parse(simulator_->Control("GET", "/procedure-calls?procedure=" + procedure)).as_array();
    return calls.empty() ? json::array{} : calls.back().as_object().at("args").as_array();
  }
};

TEST_F(wamp_client_calls, rpc_result_reaches_rpc_callback_and_the_completion) {
  // Declared before the client, so the client is destroyed first and the I/O thread stops only
  // afterwards.
  IoThread io_thread(io_);
  auto client = CWampClient::create(settings_, io_, owner_);
  std::promise<WampResponse> completed;
  // The owner's rpc_callback runs straight from the session's callback. This completion is posted
  // to io_, so it needs the I/O thread.
  client->rpc("com.quillon.system.device_accounts", WampArgs{},
              [&](const WampResponse& response) { completed.set_value(response); });

  ASSERT_TRUE(owner_.AwaitResults(1));
  const RecordedResult result = owner_.results().front();
  EXPECT_EQ(result.uri, "com.quillon.system.device_accounts");
  EXPECT_FALSE(result.result.was_error);
  ASSERT_EQ(result.result.args.size(), 1u);
  EXPECT_EQ(result.result.args[0].as_array().size(), 3u);  // stations 101, 102, 103
  // Both sides are built from the same CallResult: ProcedureResultOf for the owner and ResponseOf
  // for the completion.
  EXPECT_EQ(completed.get_future().get().args.args, result.result.args);
  EXPECT_EQ(RecordedArgs("com.quillon.system.device_accounts"), json::array{});
}

// No completion is passed, so nothing is posted to io_ and no I/O thread is needed.
TEST_F(wamp_client_calls, refused_call_reaches_rpc_callback_as_an_error) {
  auto client = CWampClient::create(settings_, io_, owner_);
  WampArgs args;
  args.args.emplace_back(json::object{{"call_id", "999999"}});
  client->rpc("com.quillon.calls.call.delete", args);

  ASSERT_TRUE(owner_.AwaitResults(1));
  EXPECT_TRUE(owner_.results().front().result.was_error);
  EXPECT_FALSE(owner_.results().front().result.error_uri.empty());
}

TEST_F(wamp_client_calls, subscribed_topic_events_reach_subscribe_callback) {
  auto client = CWampClient::create(settings_, io_, owner_);
  client->subscribe("com.quillon.system.open_door");
  // The publish must wait for the subscription's acknowledgement, or the router would have nobody
  // to deliver the event to.
  ASSERT_TRUE(Eventually([&] { return WampLogHasPrefix("Subscribe. Info: Request_id = "); }));

  simulator_->Control("POST", "/publish",
                      R"({"topic": "com.quillon.system.open_door", "args": [{"door_dirno": "101"}], "kwargs": {"k": 1}})");
  ASSERT_TRUE(owner_.AwaitEvents(1));
  EXPECT_EQ(owner_.events().front().args, json::parse(R"([{"door_dirno": "101"}])").as_array());
  EXPECT_EQ(owner_.events().front().kwargs, json::parse(R"({"k": 1})").as_object());
  EXPECT_TRUE(WampLogHasPrefix("Subscribe. Info: Request_id = "));
}

// The callee is built by hand so that provide can run before start. The procedure is only stored
// in provided_ then, and connectionLoop registers it after each logon.
TEST_F(wamp_client_calls, procedure_provided_before_logon_is_served_and_registered_again_after_reconnection) {
  IoThread io_thread(io_);
  CWampClient callee([](CWampClient::ConnectionStatus) {}, io_, owner_);
  callee.configure(settings_);
  // registerProcedure posts this handler to io_, so it runs on the IoThread. answerInvocation
  // sends the call's positional args back under the key "echo".
  callee.provide("com.example.echo", [&callee](const wamp::Invocation& invocation) {
    callee.answerInvocation(InvocationAnswer{invocation.requestId, json::object{{"echo", invocation.args}}});
  });
  callee.start();
  // The session opens before the router has acknowledged the registration.
  const auto registered = [&](std::ptrdiff_t times) {
    return Eventually([&] {
      const auto messages = WampMessages();
      return std::count(messages.begin(), messages.end(), "Registered function com.example.echo") >= times;
    });
  };
  ASSERT_TRUE(owner_.AwaitKinds(1));
  ASSERT_TRUE(registered(1));

  // A second owner keeps the caller's results and kinds apart from the callee's.
  RecordingOwner caller_owner(capture_.translator_log(true));
  auto caller = CWampClient::create(settings_, io_, caller_owner);
  // The call's only argument is the number of results expected, so call n should be echoed as [n].
  // The lambda waits until that many results have arrived in all.
  const auto call_echo = [&](std::size_t results) {
    WampArgs args;
    args.args.emplace_back(static_cast<std::int64_t>(results));
    caller->rpc("com.example.echo", args);
    return caller_owner.AwaitResults(results);
  };
  ASSERT_TRUE(call_echo(1));
  EXPECT_EQ(caller_owner.results()[0].result.kwargs, json::parse(R"({"echo": [1]})").as_object());

  simulator_->Control("POST", "/sessions/drop", "{}");
  // Both owners reach three kinds, so the drop ended both clients' sessions.
  ASSERT_TRUE(owner_.AwaitKinds(3));  // callee up, down, up again
  ASSERT_TRUE(caller_owner.AwaitKinds(3));
  // Calling before the new registration is acknowledged could find no callee on the router.
  ASSERT_TRUE(registered(2));
  ASSERT_TRUE(call_echo(2));
  // On failure, the error URI is printed with the message.
  EXPECT_FALSE(caller_owner.results()[1].result.was_error) << caller_owner.results()[1].result.error_uri;
  EXPECT_EQ(caller_owner.results()[1].result.kwargs, json::parse(R"({"echo": [2]})").as_object());
}

// No IoThread here: io_.run() on the test thread drives both coroutines and the posted
// completions, and returns once both are done.
TEST_F(wamp_client_calls, timed_call_returns_the_answer_or_its_error_uri) {
  auto client = CWampClient::create(settings_, io_, owner_);
  ASSERT_TRUE(owner_.AwaitKinds(1));
  ASSERT_THAT(owner_.kinds(), ElementsAre(kUp));
  auto answered = boost::asio::co_spawn(
      io_, client->rpcWithTimeout("com.quillon.system.device_accounts", {}, std::chrono::seconds(30)),
      boost::asio::use_future);
  // No callee provides this procedure, so the router answers with an error. With one attempt and a
  // 1 ms pause, rpcWithRetry then gives up.
  auto refused = boost::asio::co_spawn(
      io_, client->rpcWithRetry("com.example.nobody", {}, std::chrono::seconds(30), std::chrono::milliseconds(1), 1),
      boost::asio::use_future);
  io_.run();

  const WampResponse answer = answered.get();
  // ResponseOf leaves errorUri empty for an answer that is not an error.
  EXPECT_EQ(answer.errorUri, "");
  EXPECT_EQ(answer.args.args.size(), 1u);
  EXPECT_EQ(refused.get().errorUri, "com.quillon.error.timeout");  // an error answer counts as failed
  EXPECT_TRUE(WampLogHas("Got answer from broker"));
}

}  // namespace
}  // namespace talkgate::test
