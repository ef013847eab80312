// Every message type survives Encode -> Decode unchanged, and the wire form is the one
// WAMP prescribes (checked against hand-written JSON, parsed independently).
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "talkgate/wamp/codec.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

constexpr Id kLargeId = 5000000000ULL;  // above 2^32, as router session IDs are

// A payload with both parts set, its args holding a number, a string and a nested list, used by
// messages that carry args and kwargs.
Payload Full() {
  return Payload{json::array{1, "two", json::array{3}}, json::object{{"k", "v"}}};
}

// A message paired with its hand-written wire JSON; name becomes the test name.
struct WireCase {
  const char* name;
  Message message;
  const char* wire;
};

class wamp_codec_wire : public ::testing::TestWithParam<WireCase> {};

// Checks both directions. The encoder's output must equal the hand-written array as parsed JSON
// values, so spacing in the literal does not matter, and decoding the literal must give back the
// same message. The error text is read only when the assertion fails, and the result then holds a
// DecodeError.
TEST_P(wamp_codec_wire, encodes_to_the_wamp_array_and_decodes_back) {
  const WireCase& c = GetParam();
  EXPECT_EQ(json::parse(Encode(c.message)), json::parse(c.wire));
  const DecodeResult decoded = Decode(c.wire);
  ASSERT_TRUE(std::holds_alternative<Message>(decoded)) << std::get<DecodeError>(decoded).text;
  EXPECT_TRUE(std::get<Message>(decoded) == c.message);
}

// An ERROR names the type of the failed request in its second slot, 48 for a CALL and 32 for a
// SUBSCRIBE. Empty trailing payload parts are left off the wire, as in error_without_payload and
// call_without_payload, while an explicit empty payload is written out. When only args are set,
// kwargs are left off (publish, result); an empty args list is still written when kwargs follow
// (yield). SUBSCRIBED with kMaxId puts the highest allowed ID, 2^53, on the wire.
INSTANTIATE_TEST_SUITE_P(
    wamp_message_types, wamp_codec_wire,
    ::testing::Values(
        WireCase{"hello", msg::Hello{"quillon", {{"authid", "viviz"}, {"authmethods", json::array{"ticket"}}}},
                 R"([1, "quillon", {"authid": "viviz", "authmethods": ["ticket"]}])"},
        WireCase{"welcome", msg::Welcome{kLargeId, {{"authrole", "client"}}},
                 R"([2, 5000000000, {"authrole": "client"}])"},
        WireCase{"abort", msg::Abort{{{"message", "no"}}, "wamp.error.not_authorized"},
                 R"([3, {"message": "no"}, "wamp.error.not_authorized"])"},
        WireCase{"challenge", msg::Challenge{"wampcra", {{"challenge", "c"}, {"iterations", 1000}}},
                 R"([4, "wampcra", {"challenge": "c", "iterations": 1000}])"},
        WireCase{"authenticate", msg::Authenticate{"c2lnbg==", {}}, R"([5, "c2lnbg==", {}])"},
        WireCase{"goodbye", msg::Goodbye{{}, "wamp.close.close_realm"},
                 R"([6, {}, "wamp.close.close_realm"])"},
        WireCase{"error_with_payload",
                 msg::Error{MessageType::Call, 7, {}, "com.app.failed", Full()},
                 R"([8, 48, 7, {}, "com.app.failed", [1, "two", [3]], {"k": "v"}])"},
        WireCase{"error_without_payload",
                 msg::Error{MessageType::Subscribe, 8, {}, "wamp.error.not_authorized", {}},
                 R"([8, 32, 8, {}, "wamp.error.not_authorized"])"},
        WireCase{"publish", msg::Publish{9, {{"acknowledge", true}}, "com.topic", Payload{json::array{1}, {}}},
                 R"([16, 9, {"acknowledge": true}, "com.topic", [1]])"},
        WireCase{"published", msg::Published{9, kLargeId}, R"([17, 9, 5000000000])"},
        WireCase{"subscribe", msg::Subscribe{10, {}, "com.quillon.call_leg"},
                 R"([32, 10, {}, "com.quillon.call_leg"])"},
        WireCase{"subscribed", msg::Subscribed{10, kMaxId}, R"([33, 10, 9007199254740992])"},
        WireCase{"unsubscribe", msg::Unsubscribe{11, kLargeId}, R"([34, 11, 5000000000])"},
        WireCase{"unsubscribed", msg::Unsubscribed{11}, R"([35, 11])"},
        WireCase{"event", msg::Event{kLargeId, 12, {}, Full()},
                 R"([36, 5000000000, 12, {}, [1, "two", [3]], {"k": "v"}])"},
        WireCase{"call_without_payload", msg::Call{13, {}, "com.quillon.system.device_accounts", {}},
                 R"([48, 13, {}, "com.quillon.system.device_accounts"])"},
        WireCase{"call_with_explicit_empty_payload",
                 msg::Call{14, {}, "com.quillon.system.device_accounts", Payload{json::array{}, json::object{}}},
                 R"([48, 14, {}, "com.quillon.system.device_accounts", [], {}])"},
        WireCase{"result", msg::Result{16, {}, Payload{json::array{json::array{json::object{{"dirno", "101"}}}}, {}}},
                 R"([50, 16, {}, [[{"dirno": "101"}]]])"},
        WireCase{"register", msg::Register{17, {}, "com.p"}, R"([64, 17, {}, "com.p"])"},
        WireCase{"registered", msg::Registered{17, kLargeId}, R"([65, 17, 5000000000])"},
        WireCase{"unregister", msg::Unregister{18, kLargeId}, R"([66, 18, 5000000000])"},
        WireCase{"unregistered", msg::Unregistered{18}, R"([67, 18])"},
        WireCase{"invocation", msg::Invocation{19, kLargeId, {}, Full()},
                 R"([68, 19, 5000000000, {}, [1, "two", [3]], {"k": "v"}])"},
        WireCase{"yield", msg::Yield{19, {}, Payload{json::array{}, json::object{{"ok", true}}}},
                 R"([70, 19, {}, [], {"ok": true}])"}),
    [](const ::testing::TestParamInfo<WireCase>& param) { return std::string(param.param.name); });

// The kwargs-only call comes back with an explicit empty list: the wire cannot tell
// "absent" from "empty" once a dictionary follows, and the decoder says what it saw.
TEST(wamp_codec, kwargs_only_payload_decodes_with_an_empty_list) {
  const DecodeResult decoded = Decode(Encode(msg::Call{1, {}, "com.p", Payload{std::nullopt, json::object{{"a", 1}}}}));
  ASSERT_TRUE(std::holds_alternative<Message>(decoded));
  const auto& call = std::get<msg::Call>(std::get<Message>(decoded));
  // Compares with an empty array rather than nullopt, since the decoder fills args with the list
  // it read.
  EXPECT_EQ(call.payload.args, json::array{});
}

}  // namespace
}  // namespace talkgate::wamp
