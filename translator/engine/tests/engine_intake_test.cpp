// Event intake: topic payloads as the platform publishes them, and as a broken or
// hostile peer might, turned into internal events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/event_intake.h"
#include "engine/json_values.h"
#include "engine_fixture.h"
#include "queued_events.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;

// Takes topic events with the debug switch off, so the debug lines stay out of the log while Take
// runs.
class engine_intake : public LoggedTest {
 protected:
  engine_intake() : LoggedTest(false) {}

  // The events that one topic event with the positional list `args_json` queues; a
  // failure adds a last line "throws: " and its text.
  std::vector<std::string> Take(const std::string& args_json) {
    EventQueue queue;
    std::string failure;
    try {
      // Uses subscription ID 1 and an empty keyword object. A throw stops the taking, but the
      // events queued before it are still read back below.
      TakeTopicEvent(1, ParseArgumentList(args_json, {}), {}, log_, queue);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    auto events = TakeAll(queue);
    if (!failure.empty()) events.push_back("throws: " + failure);
    return events;
  }
};

// One table row: a label shown on failure, the positional list, and the event descriptions
// expected in order.
struct IntakeCase {
  const char* what;
  std::string args;
  std::vector<std::string> events;
};

// A callee leg's keys without call_id and state, so a case can put call_id before them and state
// after them.
const std::string kCallee =
    R"("call_type":"normal_call","channel":"SIP/102-00000002","dirno":"102","from_dirno":"101","leg_id":2,)"
    R"("leg_role":"callee","priority":0,"reason":"","to_dirno":"102")";
// Callee 102 ringing from 101: callState 3 is ringing. Fields left at zero or empty are omitted
// from a description, as the door case with only station=110 shows.
const std::string kRinging102 = "kind=6 from=101 station=102 callState=3 callId=1001 callType='normal_call'";

TEST_F(engine_intake, payloads_become_the_events_of_their_kind) {
  // Keys decide the kind in a fixed order. door_dirno wins over call_id. dirno needs state to be a
  // registration, and then it wins over audio_event; dirno with audio_event alone is audio. A
  // station gets + only for "reachable", so "x" and "unreachable" give -. Each payload in a list
  // makes its own event, and non-object elements, nested lists included, are skipped without an
  // event or a throw.
  const IntakeCase cases[] = {
      {"door request",
       R"([{"door_dirno":"110","door_name":"Side Door","from_dirno":"101","from_name":"Main Entrance"}])",
       {"kind=7 from=101 station=110 fromName='Main Entrance' doorName='Side Door'"}},
      {"callee leg", R"([{"call_id":1001,)" + kCallee + R"(,"state":"ringing"}])", {kRinging102}},
      {"registration", R"([{"dirno":"102","state":"reachable"},{"dirno":"103","state":"unreachable"}])",
       {"kind=2 stations=102+", "kind=2 stations=103-"}},
      {"audio detection",
       R"([{"audio_event":"Whistle","UCT_time":"2024-03-01T08:00:00Z","from_dirno":"103","from_name":"Gate",)"
       R"("probability":"0.5"}])",
       {"kind=8 from=103 fromName='Gate' time='2024-03-01T08:00:00Z' eventName='Whistle' probability='0.5'"}},
      {"door and call id: a door request",
       R"([{"door_dirno":"110","call_id":5,"leg_role":"callee"}])", {"kind=7 station=110"}},
      {"dirno without state: not a registration", R"([{"dirno":"102"}])", {}},
      {"dirno, state and audio_event: a registration", R"([{"dirno":"102","state":"x","audio_event":"GunShot"}])",
       {"kind=2 stations=102-"}},
      {"dirno and audio_event: audio", R"([{"dirno":"102","audio_event":"GunShot"}])",
       {"kind=8 eventName='GunShot'"}},
      {"nothing known", R"([{"topic":"else"}])", {}},
      {"elements that are not objects are skipped",
       R"([{"dirno":"102","state":"reachable"},5,"text",null,[{"dirno":"9","state":"reachable"}],)"
       R"({"dirno":"103","state":"reachable"}])",
       {"kind=2 stations=102+", "kind=2 stations=103+"}},
      {"empty list", "[]", {}},
  };
  // Each case is taken on a fresh queue, so a throw in one case cannot affect another.
  for (const auto& c : cases) EXPECT_EQ(Take(c.args), c.events) << c.what;
}

TEST_F(engine_intake, call_legs_follow_the_value_rules) {
  const auto leg = [](const std::string& call_id_and_state, const std::string& role = "callee",
                      const std::string& dirno = R"("102")") {
    // call_id_and_state is spliced in right after "call_id":, so it holds the ID and any keys that
    // follow it. dirno is raw JSON, so a case can pass null or a number.
    return R"([{"call_id":)" + call_id_and_state + R"(,"dirno":)" + dirno + R"(,"from_dirno":"101","leg_role":")" +
           role + R"("}])";
  };
  // Only callee legs whose role is in lower case queue anything. Call IDs keep their low 32 bits
  // as a signed value: 4294967297 = 2^32 + 1 gives 1, 2^31 gives -2147483648, and 2^64 - 1 gives
  // -1; null also gives -1. Every key present is type-checked, even one that is only logged, on a
  // caller leg that would queue nothing.
  const IntakeCase cases[] = {
      {"caller leg", leg(R"(1,"state":"ringing")", "caller"), {}},
      {"role in capitals", leg(R"(1,"state":"ringing")", "Callee"), {}},
      {"no role", R"([{"call_id":1,"state":"ringing"}])", {}},
      {"state in capitals: undefined", leg(R"(1,"state":"Ringing")"), {"kind=6 from=101 station=102 callId=1"}},
      {"idle", leg(R"(1,"state":"idle")"), {"kind=6 from=101 station=102 callState=1 callId=1"}},
      {"call_id null: -1", leg(R"(null,"state":"init")"), {"kind=6 from=101 station=102 callState=2 callId=-1"}},
      {"call_id cut to 32 bits", leg(R"(4294967297,"state":"in_call")"),
       {"kind=6 from=101 station=102 callState=4 callId=1"}},
      {"call_id 2^31", leg(R"(2147483648,"state":"queued")"),
       {"kind=6 from=101 station=102 callState=6 callId=-2147483648"}},
      {"call_id beyond int64", leg(R"(18446744073709551615,"state":"ended")"),
       {"kind=6 from=101 station=102 callState=5 callId=-1"}},
      {"dirno null: station 0", leg(R"(1,"state":"ringing")", "callee", "null"),
       {"kind=6 from=101 callState=3 callId=1"}},
      {"dirno with trailing text", leg(R"(1,"state":"ringing")", "callee", R"("12ab")"),
       {"kind=6 from=101 station=12 callState=3 callId=1"}},
      {"dirno as a number", leg(R"(1,"state":"ringing")", "callee", "102"),
       {R"(throws: type mismatch: "dirno" is int64, expected string)"}},
      {"call_id as a fraction", leg(R"(1.5,"state":"ringing")"),
       {R"(throws: type mismatch: "call_id" is double, expected integer)"}},
      {"call_id too large for any integer", leg(R"(1e30,"state":"ringing")"),
       {R"(throws: type mismatch: "call_id" is double, expected integer)"}},
      {"a key only logged, of the wrong type, on a caller leg", leg(R"(1,"channel":5)", "caller"),
       {R"(throws: type mismatch: "channel" is int64, expected string)"}},
      {"priority as text", leg(R"(1,"priority":"high")"),
       {R"(throws: type mismatch: "priority" is string, expected integer)"}},
      {"state as an object", leg(R"(1,"state":{"name":"ringing"})"),
       {R"(throws: type mismatch: "state" is object, expected string)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Take(c.args), c.events) << c.what;
}

TEST_F(engine_intake, failure_keeps_the_events_before_it_and_ends_the_list) {
  // The bad door_dirno throws at the second payload. The first payload's event is kept, and the
  // third payload, station 103, is never taken.
  EXPECT_THAT(Take(R"([{"dirno":"101","state":"reachable"},{"door_dirno":true},{"dirno":"103","state":"reachable"}])"),
              ElementsAre("kind=2 stations=101+", R"(throws: type mismatch: "door_dirno" is bool, expected string)"));
}

TEST_F(engine_intake, thousands_of_payloads_in_one_event_are_all_taken) {
  std::string args = "[";
  // 5000 registrations in one list, with dirno 0 to 4999.
  for (int i = 0; i < 5000; ++i) args += fmt::format(R"({}{{"dirno":"{}","state":"reachable"}})", i ? "," : "", i);
  const auto events = Take(args + "]");
  // Nothing is capped or lost: there is one event per payload, in order.
  ASSERT_EQ(events.size(), 5000u);
  EXPECT_EQ(events.back(), "kind=2 stations=4999+");
}

using engine_intake_log = LoggedTest;

// With debug on, the same taking writes the whole event and a field dump of the callee leg, while
// the registration gets one line.
TEST_F(engine_intake_log, debug_lines_show_the_event_and_each_callee_leg) {
  EventQueue queue;
  const std::string args = R"([{"call_id":1001,)" + kCallee + R"(,"state":"ringing"},)"
                           R"({"dirno":"103","state":"reachable"}])";
  boost::json::object kwargs;
  // The keyword object is written back to the log as args_dict.
  kwargs["acknowledge"] = true;
  // Subscription ID 42 appears in the first log line.
  TakeTopicEvent(42, ParseArgumentList(args, {}), kwargs, log_, queue);

  // The call-leg lines are one log line with line ends of their own.
  EXPECT_THAT(LogLines(),
              ElementsAre("subscribe_callback: subscription_id: 42, args_list: " + args +
                              ", args_dict:{\"acknowledge\":true}\n",
                          "Telegram Received. Call Leg State Update: ", "  call_id: 1001", "  call_type: normal_call",
                          "  channel: SIP/102-00000002", "  dirno: 102", "  from_dirno: 101", "  leg_id: 2",
                          "  leg_role: callee", "  priority: 0", "  reason: ", "  state: ringing", "  to_dirno: 102", "",
                          "Telegram Received. Device Registration State Update: Dir-no: 103. State: reachable"));
}

TEST(engine_station_numbers, read_the_leading_decimal_number) {
  // StationNumberOf skips leading whitespace, takes one optional sign and the digits after it, and
  // stops at the first other character. It gives 0 when there are no digits, and values outside
  // int32 saturate at its limits.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"102", 102},           {"  \t\n102", 102},     {"+5", 5},          {"-7", -7},
      {"12ab", 12},           {"", 0},                {"abc", 0},         {"-", 0},
      {"+-5", 0},             {" - 5", 0},            {"007", 7},         {"2147483647", 2147483647},
      {"2147483648", 2147483647}, {"-2147483648", -2147483647 - 1}, {"-2147483649", -2147483647 - 1},
      {"99999999999999999999999999999999", 2147483647},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(StationNumberOf(text), number) << '"' << text << '"';
  // Saturation also holds for 100000 digits.
  EXPECT_EQ(StationNumberOf(std::string(100000, '9')), 2147483647);
  // The view is five bytes with a NUL as the third byte; reading stops there, giving 12.
  EXPECT_EQ(StationNumberOf(std::string_view("12\0" "34", 5)), 12);
}

TEST(engine_call_states, are_read_exactly) {
  // Only the six exact lower-case names map, to 1 to 6. Any difference in case, a trailing space
  // or a hyphen gives 0, the undefined code.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"idle", 1}, {"init", 2}, {"ringing", 3}, {"in_call", 4}, {"ended", 5}, {"queued", 6},
      {"", 0},     {"IDLE", 0}, {"ringing ", 0}, {"in-call", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(CallStateCodeOf(text), code) << '"' << text << '"';
}

}  // namespace
}  // namespace talkgate::test
