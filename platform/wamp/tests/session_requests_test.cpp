// An open session's requests and their answers, as a router would give them, and the
// threads the answers arrive on.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <future>
#include <set>

#include "session_fixture.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

// json::serialize writes compact JSON with no spaces, so the expected strings compared against
// Text below contain no whitespace.
std::string Text(const json::value& value) { return json::serialize(value); }

using wamp_session_requests = SessionFixture;

// CALL (type 48) is [48, id, options, procedure, args]. With kwargs set to nullopt the frame ends
// at args. RESULT (type 50) carries args then kwargs, and result.args is the whole outer array, so
// the nested list is expected as [[...]].
TEST_F(wamp_session_requests, call_result_carries_request_id_args_and_kwargs) {
  Open();
  Mailbox<CallResult> results;
  const auto id = session_->Call("com.quillon.calls.post",
                                 Payload{json::array{json::object{{"from_dirno", "101"}}}, std::nullopt},
                                 results.Handler());
  // Call returns the request ID it wrote into the CALL, and the test requires one to be present.
  // That ID is what ties the RESULT back to the handler.
  ASSERT_TRUE(id);
  EXPECT_EQ(Received(), json::parse("[48, " + std::to_string(*id) +
                                    R"(, {}, "com.quillon.calls.post", [{"from_dirno": "101"}]])"));

  peer_.Send("[50, " + std::to_string(*id) + R"(, {}, [[{"dirno": "101", "state": "reachable"}]], {"n": 1}])");
  ASSERT_TRUE(results.WaitCount(1));
  const CallResult result = results.Items().front();
  EXPECT_EQ(result.requestId, *id);
  EXPECT_FALSE(result.wasError);
  // A successful result leaves errorUri empty.
  EXPECT_EQ(result.errorUri, "");
  EXPECT_EQ(result.args, json::parse(R"([[{"dirno": "101", "state": "reachable"}]])"));
  EXPECT_EQ(result.kwargs, json::parse(R"({"n": 1})"));
}

TEST_F(wamp_session_requests, call_error_carries_uri_and_payload) {
  Open();
  Mailbox<CallResult> results;
  const auto id = session_->Call("com.quillon.calls.call.delete", {}, results.Handler());
  ASSERT_TRUE(id);
  // Without arguments the CALL ends at the procedure: nothing is sent as null.
  EXPECT_EQ(Received(), json::parse("[48, " + std::to_string(*id) + R"(, {}, "com.quillon.calls.call.delete"])"));

  // ERROR (type 8) names the type of the request it answers, 48 for CALL, before the request ID.
  // Its URI, args and kwargs must all reach the CallResult, with wasError set.
  peer_.Send("[8, 48, " + std::to_string(*id) + R"(, {}, "com.quillon.error.no_call", ["gone"], {"call_id": "7"}])");
  ASSERT_TRUE(results.WaitCount(1));
  const CallResult result = results.Items().front();
  EXPECT_TRUE(result.wasError);
  EXPECT_EQ(result.errorUri, "com.quillon.error.no_call");
  EXPECT_EQ(result.args, json::parse(R"(["gone"])"));
  EXPECT_EQ(result.kwargs, json::parse(R"({"call_id": "7"})"));
}

// SUBSCRIBED (type 33) assigns subscription ID 9007199254740992, which is 2^53, so the check fails
// if the ID is held as a double anywhere. EVENT (type 36) is [36, subscriptionId, publicationId,
// details, args, kwargs]. An event for subscription 12345 must be dropped.
TEST_F(wamp_session_requests, subscription_delivers_its_events_only) {
  Open();
  Mailbox<Acknowledgement> acks;
  Mailbox<TopicEvent> events;
  const auto id = session_->Subscribe("com.quillon.call_leg", events.Handler(), acks.Handler());
  ASSERT_TRUE(id);
  EXPECT_EQ(Received(), json::parse("[32, " + std::to_string(*id) + R"(, {}, "com.quillon.call_leg"])"));

  peer_.Send("[33, " + std::to_string(*id) + ", 9007199254740992]");
  ASSERT_TRUE(acks.WaitCount(1));
  EXPECT_EQ(acks.Items().front().id, 9007199254740992ULL);
  EXPECT_FALSE(acks.Items().front().wasError);

  peer_.Send(R"([36, 12345, 1, {}, ["not ours"]])");
  peer_.Send(R"([36, 9007199254740992, 2, {}, [{"state": "ringing"}], {"leg": 1}])");
  ASSERT_TRUE(events.WaitCount(1));
  const TopicEvent event = events.Items().front();
  EXPECT_EQ(event.subscriptionId, 9007199254740992ULL);
  EXPECT_EQ(event.publicationId, 2u);
  EXPECT_EQ(Text(event.args), R"([{"state":"ringing"}])");
  EXPECT_EQ(Text(event.kwargs), R"({"leg":1})");
  // The foreign EVENT was sent before the matching one. A count of one after the matching event
  // arrives therefore shows that the foreign one was not delivered.
  EXPECT_EQ(events.Items().size(), 1u);
}

// An ERROR answering SUBSCRIBE (type 32) must reach the acknowledgement handler with the request
// ID, wasError set and the router's URI.
TEST_F(wamp_session_requests, refused_subscription_is_acknowledged_as_error) {
  Open();
  Mailbox<Acknowledgement> acks;
  const auto id = session_->Subscribe("com.forbidden", [](const TopicEvent&) {}, acks.Handler());
  ASSERT_TRUE(id);
  Received();
  peer_.Send("[8, 32, " + std::to_string(*id) + R"(, {}, "wamp.error.not_authorized"])");
  ASSERT_TRUE(acks.WaitCount(1));
  EXPECT_EQ(acks.Items().front().requestId, *id);
  EXPECT_TRUE(acks.Items().front().wasError);
  EXPECT_EQ(acks.Items().front().errorUri, "wamp.error.not_authorized");
}

// A PUBLISH (type 16) with no acknowledgement handler must send empty options. With a handler it
// must set acknowledge to true. PUBLISHED (type 17) then delivers publication ID 4242 as the
// acknowledgement's id.
TEST_F(wamp_session_requests, publish_asks_for_acknowledgement_only_with_a_handler) {
  Open();
  const auto quiet = session_->Publish("com.topic", Payload{json::array{1}, std::nullopt});
  ASSERT_TRUE(quiet);
  // An empty Payload{} leaves out both args and kwargs, so the frame ends at the topic.
  EXPECT_EQ(Received(), json::parse("[16, " + std::to_string(*quiet) + R"(, {}, "com.topic", [1]])"));

  Mailbox<Acknowledgement> acks;
  const auto acknowledged = session_->Publish("com.topic", {}, acks.Handler());
  ASSERT_TRUE(acknowledged);
  EXPECT_EQ(Received(), json::parse("[16, " + std::to_string(*acknowledged) +
                                    R"(, {"acknowledge": true}, "com.topic"])"));
  peer_.Send("[17, " + std::to_string(*acknowledged) + ", 4242]");
  ASSERT_TRUE(acks.WaitCount(1));
  EXPECT_EQ(acks.Items().front().id, 4242u);
}

// REGISTER (type 64) and REGISTERED (type 65) set up registration 6000000000, which needs more
// than 32 bits. INVOCATION (type 68) must then reach the handler with its request ID, registration
// ID, args and kwargs.
TEST_F(wamp_session_requests, registered_procedure_gets_invocations_and_yields) {
  Open();
  Mailbox<Acknowledgement> acks;
  Mailbox<Invocation> invocations;
  const auto id = session_->Register("com.talkgate.status", invocations.Handler(), acks.Handler());
  ASSERT_TRUE(id);
  EXPECT_EQ(Received(), json::parse("[64, " + std::to_string(*id) + R"(, {}, "com.talkgate.status"])"));
  peer_.Send("[65, " + std::to_string(*id) + ", 6000000000]");
  ASSERT_TRUE(acks.WaitCount(1));

  peer_.Send(R"([68, 77, 6000000000, {}, ["a"], {"b": 2}])");
  ASSERT_TRUE(invocations.WaitCount(1));
  const Invocation invocation = invocations.Items().front();
  EXPECT_EQ(invocation.requestId, 77u);
  EXPECT_EQ(invocation.registrationId, 6000000000ULL);
  EXPECT_EQ(Text(invocation.args), R"(["a"])");
  EXPECT_EQ(Text(invocation.kwargs), R"({"b":2})");

  // kwargs can only follow args by position, so a Yield with kwargs but no args must still write
  // an empty args array. YieldError must send ERROR with request type 68.
  ASSERT_TRUE(session_->Yield(77, Payload{std::nullopt, json::object{{"ok", true}}}));
  EXPECT_EQ(Received(), json::parse(R"([70, 77, {}, [], {"ok": true}])"));
  ASSERT_TRUE(session_->YieldError(78, "com.talkgate.error.busy", {}));
  EXPECT_EQ(Received(), json::parse(R"([8, 68, 78, {}, "com.talkgate.error.busy"])"));
}

// An INVOCATION for registration 999, which was never registered, must be answered with
// wamp.error.no_such_registration, and the session must stay Open.
TEST_F(wamp_session_requests, invocation_of_an_unknown_registration_is_answered_with_error) {
  Open();
  peer_.Send(R"([68, 5, 999, {}])");
  EXPECT_EQ(Received(), json::parse(R"([8, 68, 5, {}, "wamp.error.no_such_registration"])"));
  EXPECT_EQ(session_->State(), SessionState::Open);
}

// Drop cuts the link while a CALL and a SUBSCRIBE are outstanding. The client must answer each
// pending handler itself with wasError and kSessionClosedErrorUri, then report Closed with reason
// ConnectionLost.
TEST_F(wamp_session_requests, open_requests_are_answered_locally_when_the_link_drops) {
  Open();
  Mailbox<CallResult> results;
  Mailbox<Acknowledgement> acks;
  const auto call = session_->Call("com.p", {}, results.Handler());
  const auto subscribe = session_->Subscribe("com.t", [](const TopicEvent&) {}, acks.Handler());
  ASSERT_TRUE(call && subscribe);
  // Reading both frames makes sure the CALL and the SUBSCRIBE were on the wire before the drop.
  Received();
  Received();
  peer_.Drop();

  ASSERT_TRUE(results.WaitCount(1));
  ASSERT_TRUE(acks.WaitCount(1));
  EXPECT_EQ(results.Items().front().requestId, *call);
  EXPECT_TRUE(results.Items().front().wasError);
  EXPECT_EQ(results.Items().front().errorUri, kSessionClosedErrorUri);
  EXPECT_EQ(acks.Items().front().errorUri, kSessionClosedErrorUri);
  const auto closed = WaitState(SessionState::Closed);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->reason, CloseReason::ConnectionLost);
  // Late answers and later requests find nothing to go to.
  EXPECT_FALSE(session_->Call("com.p", {}, results.Handler()));
  EXPECT_EQ(results.Items().size(), 1u);
}

// Results, events and statuses share one thread, not the caller's, in wire order.
TEST_F(wamp_session_requests, callbacks_arrive_in_wire_order_on_one_event_thread) {
  Open();
  // Results and events all write into one mailbox, which records their order and the threads they
  // ran on together.
  Mailbox<std::string> order;
  auto note = order.Handler();
  const auto subscribe = session_->Subscribe("com.t", [note](const TopicEvent& e) { note("event " + Text(e.args)); });
  ASSERT_TRUE(subscribe);
  Received();
  // SUBSCRIBED assigns subscription ID 1, which is the ID the EVENT frames below use.
  peer_.Send("[33, " + std::to_string(*subscribe) + ", 1]");
  const auto first = session_->Call("com.p", {}, [note](const CallResult&) { note("result 1"); });
  const auto second = session_->Call("com.p", {}, [note](const CallResult&) { note("result 2"); });
  ASSERT_TRUE(first && second);
  Received();
  Received();
  // The router interleaves answers out of request order: result 2, event, result 1, event.
  // Ordering by request ID or grouping by type would give a different list.
  peer_.Send("[50, " + std::to_string(*second) + ", {}]");
  peer_.Send(R"([36, 1, 1, {}, [1]])");
  peer_.Send("[50, " + std::to_string(*first) + ", {}]");
  peer_.Send(R"([36, 1, 2, {}, [2]])");

  ASSERT_TRUE(order.WaitCount(4));
  EXPECT_EQ(order.Items(), (std::vector<std::string>{"result 2", "event [1]", "result 1", "event [2]"}));
  // The order callbacks and the status callbacks together must have run on exactly one thread, and
  // that thread must not be the test thread.
  std::set<std::thread::id> threads;
  for (const auto& id : order.Threads()) threads.insert(id);
  for (const auto& id : statuses_.Threads()) threads.insert(id);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// The network goes on while a callback blocks: the router's GOODBYE is answered.
TEST_F(wamp_session_requests, blocked_callback_does_not_stall_the_network) {
  // The event handler blocks on a shared future until the test releases it. Meanwhile the router's
  // GOODBYE (type 6) must still be answered with goodbye_and_out.
  Open();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // A shared_future can be copied into the handler and waited on from the event thread while the
  // promise stays with the test.
  const auto subscribe = session_->Subscribe("com.t", [released](const TopicEvent&) { released.wait(); });
  ASSERT_TRUE(subscribe);
  Received();
  peer_.Send("[33, " + std::to_string(*subscribe) + ", 1]");
  peer_.Send(R"([36, 1, 1, {}])");
  peer_.Send(R"([6, {}, "wamp.close.system_shutdown"])");

  EXPECT_EQ(Received(), json::parse(R"([6, {}, "wamp.close.goodbye_and_out"])"));
  // Closed is awaited only after the release. Status callbacks run on the same event thread, which
  // the blocked handler is holding.
  release.set_value();
  EXPECT_TRUE(WaitState(SessionState::Closed));
}

// Four threads issue 25 calls each, 100 in all, at the same time. The peer echoes each request ID
// as the only result argument. Each result must therefore carry its own ID, and 100 distinct IDs
// show that none was repeated.
TEST_F(wamp_session_requests, concurrent_callers_each_get_their_own_answer) {
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 25;
  Open();
  Mailbox<CallResult> results;
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < kCallsEach; ++i) session_->Call("com.echo", {}, results.Handler());
    });
  }
  // The router echoes each request ID back as the result's only argument.
  for (int i = 0; i < kThreads * kCallsEach; ++i) {
    const json::array call = Received();
    ASSERT_EQ(call.size(), 4u);
    // The ID's JSON text is spliced back unchanged, so even large IDs keep their exact digits.
    const std::string id = Text(call[1]);
    peer_.Send("[50, " + id + ", {}, [" + id + "]]");
  }
  // Callers are joined only after all 100 frames have been answered. Their Call invocations have
  // returned by then, because the peer could read every frame.
  for (std::thread& caller : callers) caller.join();

  ASSERT_TRUE(results.WaitCount(kThreads * kCallsEach));
  std::set<Id> answered;
  for (const CallResult& result : results.Items()) {
    EXPECT_EQ(result.args, json::array{result.requestId});
    answered.insert(result.requestId);
  }
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kThreads * kCallsEach));
}

}  // namespace
}  // namespace talkgate::wamp
