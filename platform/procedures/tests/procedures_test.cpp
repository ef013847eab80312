// The procedure and subscribe operations: their lines, and what reaches the platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "platform/procedures.h"
#include "platform/wamp_client.h"
#include "testing/client_fixture.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace json = boost::json;

// Adapts the seven operations to one signature so they share the parameterized tests; the call
// operations get fixed arguments inside lambdas.
struct Operation {
  const char* name;
  // A plain function pointer: the lambdas below capture nothing, so they convert to it.
  bool (*run)(CWampClient*, const TranslatorLog&);
  std::vector<std::string> lines;  // with the debug switch on and no client
};

void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.name; }

// Needs only the log capture; no simulator runs, since every case passes a null client.
class wamp_client_procedure_lines : public ::testing::TestWithParam<Operation> {
 protected:
  DebugLogCapture capture_;
};

// Expects true and the exact order: for a call, the debug start line, the always-shown "Error
// doing rpc" line, then the Error URI line; for a subscribe, its four debug lines.
TEST_P(wamp_client_procedure_lines, are_written_in_order_and_the_operation_succeeds_without_a_client) {
  EXPECT_TRUE(GetParam().run(nullptr, capture_.translator_log(true)));
  EXPECT_THAT(capture_.lines(), ElementsAreArray(GetParam().lines));
}

// With debug off only log.always lines remain: one "Error doing rpc" line for each call operation
// and none for a subscribe, where the loop then checks nothing.
TEST_P(wamp_client_procedure_lines, only_the_missing_session_is_written_with_the_switch_off) {
  EXPECT_TRUE(GetParam().run(nullptr, capture_.translator_log(false)));
  for (const std::string& line : capture_.lines()) EXPECT_TRUE(line.starts_with("Error doing rpc ")) << line;
}

INSTANTIATE_TEST_SUITE_P(
    operations, wamp_client_procedure_lines,
    ::testing::Values(
        Operation{"RequestDevicesRegistered", RequestDevicesRegistered,
                  {"RequestDevicesRegistered(). Start Request", "Error doing rpc com.quillon.system.device_accounts",
                   R"(RequestDevicesRegistered(). Error URI = "".)"}},
        Operation{"SetupConversation",
                  [](CWampClient* client, const TranslatorLog& log) {
                    return SetupConversation(client, log, "101", "102", "answer");
                  },
                  {"SetupConversation(). A-Sub = 101. B-sub = 102. Action = answer",
                   "Error doing rpc com.quillon.calls.post", R"(SetupConversation(). Error URI = "".)"}},
        Operation{"ClearDownConnectionId",
                  [](CWampClient* client, const TranslatorLog& log) {
                    // 4000000000 exceeds the signed 32-bit range, to show the ID is written
                    // unsigned.
                    return ClearDownConnectionId(client, log, 4000000000u);
                  },
                  {"ClearDownConnectionId(). ID = 4000000000", "Error doing rpc com.quillon.calls.call.delete",
                   R"(ClearDownConnectionId(). Error URI = "".)"}},
        Operation{"CallLegEventSubscribe", CallLegEventSubscribe,
                  {"CallLegEventSubscribe(). Method invoked.", "CallLegEventSubscribe(). Wait to complete.",
                   "CallLegEventSubscribe(). Wait to complete - Done.", "Subscribe call leg events completed."}},
        Operation{"DeviceRegisteredUpdateEventSubscribe", DeviceRegisteredUpdateEventSubscribe,
                  {"DeviceRegisteredUpdateEventSubscribe(). Method invoked.",
                   "DeviceRegisteredUpdateEventSubscribe(). Wait to complete.",
                   "DeviceRegisteredUpdateEventSubscribe(). Wait to complete - Done.",
                   "Subscribe device registered events completed."}},
        Operation{"OpenDoorEventSubscribe", OpenDoorEventSubscribe,
                  {"OpenDoorEventSubscribe(). Method invoked.", "OpenDoorEventSubscribe(). Wait to complete.",
                   "OpenDoorEventSubscribe(). Wait to complete - Done.", "Open Door Event Subscribe Event completed."}},
        Operation{"AudioEventDetectionSubscribe", AudioEventDetectionSubscribe,
                  {"AudioEventDetectionSubscribe(). Method invoked.", "AudioEventDetectionSubscribe(). Wait to complete.",
                   "AudioEventDetectionSubscribe(). Wait to complete - Done.",
                   "Subscribe audio event detection completed."}}),
    [](const ::testing::TestParamInfo<Operation>& param_info) { return std::string(param_info.param.name); });

// Runs against a simulator; SetUp must start it before creating the client, since StartSimulator
// fills in the host and port the client connects to.
class wamp_client_procedures : public ClientFixture {
 protected:
  void SetUp() override {
    // Call IDs start at 4000000000 so the first call created already needs the full unsigned
    // range.
    StartSimulator({"--first-call-id", "4000000000"});
    // The client's ticket comes from the simulator itself.
    settings_.ticket = simulator_->FetchToken();
    client_ = CWampClient::create(settings_, io_, owner_);
  }
  // The arguments of the last call of `procedure` the platform received.
  json::object LastCall(const std::string& procedure) const {
    // Asks the simulator's control interface for every recorded call of the procedure and keeps
    // the last; none gives an empty object.
    const auto calls = json::parse(simulator_->Control("GET", "/procedure-calls?procedure=" + procedure)).as_array();
    return calls.empty() ? json::object{} : calls.back().as_object();
  }
  bool Received(const std::string& procedure) const { return !LastCall(procedure).empty(); }

  std::unique_ptr<CWampClient> client_;
  TranslatorLog log_ = capture_.translator_log(true);
};

// Order matters: the call ID is read from the simulator's /calls list only after SetupConversation
// has reached it, then passed back to ClearDownConnectionId.
TEST_F(wamp_client_procedures, arguments_reach_the_platform_as_text) {
  ASSERT_TRUE(RequestDevicesRegistered(client_.get(), log_));
  ASSERT_TRUE(SetupConversation(client_.get(), log_, "101", "102", "setup"));
  ASSERT_TRUE(Eventually([&] { return Received("com.quillon.calls.post"); }));
  const auto call_id =
      json::parse(simulator_->Control("GET", "/calls")).as_array().at(0).as_object().at("call_id").to_number<std::uint32_t>();
  EXPECT_EQ(call_id, 4000000000u);  // beyond the signed 32-bit range
  ASSERT_TRUE(ClearDownConnectionId(client_.get(), log_, call_id));
  ASSERT_TRUE(Eventually([&] { return Received("com.quillon.calls.call.delete"); }));

  // The platform sees the arguments as sent: an empty list for the device accounts call, one
  // object of texts for the others, and the call ID as a string, not a number.
  EXPECT_EQ(LastCall("com.quillon.system.device_accounts").at("args"), json::array{});
  EXPECT_EQ(LastCall("com.quillon.system.device_accounts").at("kwargs"), json::object{});
  EXPECT_EQ(LastCall("com.quillon.calls.post").at("args"),
            json::parse(R"([{"from_dirno": "101", "to_dirno": "102", "action": "setup"}])"));
  EXPECT_EQ(LastCall("com.quillon.calls.post").at("kwargs"), json::object{});
  EXPECT_EQ(LastCall("com.quillon.calls.call.delete").at("args"),
            json::parse(R"([{"call_id": "4000000000"}])"));
  // Each of the three calls must also produce one rpc_callback on the owner.
  ASSERT_TRUE(owner_.AwaitResults(3));
}

// Waits for four "Subscribe. Info: " lines in the WAMP log before publishing, so no event is
// published to a topic not yet subscribed.
TEST_F(wamp_client_procedures, four_subscriptions_deliver_every_topic) {
  ASSERT_TRUE(CallLegEventSubscribe(client_.get(), log_));
  ASSERT_TRUE(DeviceRegisteredUpdateEventSubscribe(client_.get(), log_));
  ASSERT_TRUE(OpenDoorEventSubscribe(client_.get(), log_));
  ASSERT_TRUE(AudioEventDetectionSubscribe(client_.get(), log_));
  ASSERT_TRUE(Eventually([&] {
    const auto messages = WampMessages();
    return std::count_if(messages.begin(), messages.end(),
                         [](const std::string& m) { return m.starts_with("Subscribe. Info: "); }) == 4;
  }));

  // Publishes one event per topic, each with args [{"n": 1}]; the owner must record four events
  // carrying exactly those args.
  for (const char* topic : {"com.quillon.call_leg", "com.quillon.system.device_account",
                            "com.quillon.system.open_door", "com.quillon.public.audio_analytics"})
    simulator_->Control("POST", "/publish", std::string(R"({"topic": ")") + topic + R"(", "args": [{"n": 1}]})");
  ASSERT_TRUE(owner_.AwaitEvents(4));
  for (const RecordedEvent& event : owner_.events()) EXPECT_EQ(event.args, json::parse(R"([{"n": 1}])"));
}

}  // namespace
}  // namespace talkgate::test
