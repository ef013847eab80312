// Result dispatch: the platform's answers to the station-accounts and network-interface
// procedures, well-formed and not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "engine/json_values.h"
#include "engine/result_dispatch.h"
#include "engine_fixture.h"
#include "queued_events.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The network-interface procedure; its answer queues no event and only writes log lines.
constexpr std::string_view kInfoAddresses = "com.quillon.system.info.addresses";

class engine_results : public LoggedTest {
 protected:
  // The flag is passed to LoggedTest as the debug switch; engine_results_debug sets it so that
  // traced lines appear too.
  explicit engine_results(bool debug = false) : LoggedTest(debug) {}

  // The events that the answer `args_json` to `uri` queues.
  std::vector<std::string> Dispatch(std::string_view uri, const std::string& args_json, bool was_error = false) {
    // Builds a platform answer the way the client would deliver it; request_id has a fixed value
    // because the dispatch is keyed on `uri` alone.
    ProcedureResult result;
    result.request_id = 12;
    result.was_error = was_error;
    // An error answer carries an error URI as well as the flag, so the dispatch sees the same
    // fields a real timeout would give it.
    if (was_error) result.error_uri = "com.quillon.error.timeout";
    result.args = ParseArgumentList(args_json, {});
    // A fresh queue per call, so the events returned are only those queued by this one answer.
    EventQueue queue;
    DispatchProcedureResult(uri, result, log_, queue);
    return TakeAll(queue);
  }
};

// One row of the table test: a label shown on failure, the argument list as JSON, the events it
// must queue and the log lines it must write.
struct AccountsCase {
  const char* what;
  std::string args;
  std::vector<std::string> events;
  std::vector<std::string> log;  // with the debug switch off
};

// Every element of the argument list that is an array counts as part of one station list, and
// anything else is skipped. A missing "dirno" reads as 0, "12ab" reads as 12, and any state other
// than exactly "reachable", including "Reachable", counts as unreachable. A single account of the
// wrong type drops the whole event.
TEST_F(engine_results, station_accounts_become_one_event_across_all_arrays) {
  // The prefix of the one line a type mismatch writes; it appears even with the debug switch off.
  const std::string failed = "rpc_callback_WampDeviceList. Exception: type mismatch: ";
  const AccountsCase cases[] = {
      {"two stations",
       R"([[{"dirno":"101","state":"reachable"},{"dirno":"102","state":"unreachable"}]])",
       {"kind=1 stations=101+102-"},
       {}},
      {"two arrays read as one list",
       R"([[{"dirno":"101","state":"reachable"}],"skipped",[{"dirno":"103","state":"reachable"}]])",
       {"kind=1 stations=101+103+"},
       {}},
      {"missing keys and trailing text",
       R"([[{"state":"reachable"},{"dirno":"12ab"},{"dirno":"7","state":"Reachable","extra":1}]])",
       {"kind=1 stations=0+12-7-"},
       {}},
      {"empty list", "[]", {}, {}},
      {"only elements that are not arrays", R"([5,{"dirno":"101","state":"reachable"},null])", {}, {}},
      {"arrays without accounts", "[[],[]]", {}, {}},
      {"an account that is not an object",
       R"([[{"dirno":"101","state":"reachable"},5]])",
       {},
       {failed + "a station account is int64, expected object"}},
      {"dirno as a number", R"([[{"dirno":101,"state":"reachable"}]])", {}, {failed + R"("dirno" is int64, expected string)"}},
      {"state as null", R"([[{"dirno":"101","state":null}]])", {}, {failed + R"("state" is null, expected string)"}},
  };
  for (const auto& c : cases) {
    // Clears the log between rows, so each row is compared only with its own lines.
    ForgetLog();
    EXPECT_EQ(Dispatch(kDeviceAccounts, c.args), c.events) << c.what;
    EXPECT_EQ(LogLines(), c.log) << c.what;
  }
}

TEST_F(engine_results, error_answer_queues_nothing) {
  // A well-formed list inside an error answer still queues nothing, and the error line is written
  // without the debug switch.
  EXPECT_THAT(Dispatch(kDeviceAccounts, R"([[{"dirno":"101","state":"reachable"}]])", true), IsEmpty());
  EXPECT_THAT(LogLines(), ElementsAre("rpc_callback_DevicesRegistered(): was error"));
}

// Answers to the call procedures are ignored even when they are shaped like a station list or
// flagged as errors, and they write nothing.
TEST_F(engine_results, answers_to_call_procedures_change_nothing) {
  EXPECT_THAT(Dispatch("com.quillon.calls.post", R"([{"call_id":1001,"state":"ringing"}])"), IsEmpty());
  EXPECT_THAT(Dispatch("com.quillon.calls.call.delete", R"([[{"dirno":"101","state":"reachable"}]])"), IsEmpty());
  EXPECT_THAT(Dispatch("com.quillon.calls.post", "[]", true), IsEmpty());
  EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(engine_results, network_interfaces_are_written_whatever_the_switch) {
  const std::string args =
      R"([[{"address":"00:1a:2b:3c:4d:5e","operstate":"UP","addr_info":[{"label":"eth0","local":"10.0.0.5"},)"
      R"({"label":"","local":"10.0.0.6"},{"local":"10.0.0.7"}]},)"
      R"({"address":"00:1a:2b:3c:4d:5f","operstate":"DOWN","addr_info":[{"label":"eth1","local":"10.0.1.5"}]},)"
      R"({"operstate":"UP"}]])";
  EXPECT_THAT(Dispatch(kInfoAddresses, args), IsEmpty());
  EXPECT_THAT(LogLines(), ElementsAre("rpc_callback_InfoAddresses() invoked.", "rpc_call_cb.Args_list: 1",
                                      "rpc_call_cb.Args_dict: 0", "rpc_call_cb: , args_list: " + args + ", args_dict:{}\n",
                                      "Connect Platform. MAC-Address: 00:1a:2b:3c:4d:5e. Operstate: UP",
                                      "Connect Platform. IP Port Name: eth0. Port Address: 10.0.0.5",
                                      "Connect Platform. MAC-Address: 00:1a:2b:3c:4d:5f. Operstate: DOWN",
                                      "Connect Platform. MAC-Address: . Operstate: UP"));
}

// The error answer adds two lines, the last being the was-error line, so the exception line from
// the first answer sits third from the end.
TEST_F(engine_results, malformed_network_interfaces_end_in_the_exception_line) {
  Dispatch(kInfoAddresses, R"([[{"address":"a","operstate":"UP","addr_info":{"label":"eth0"}}]])");
  Dispatch(kInfoAddresses, "[]", true);
  const auto lines = LogLines();
  EXPECT_EQ(lines.at(lines.size() - 3),
            R"(rpc_callback_InfoAddresses. Exception: type mismatch: "addr_info" is object, expected array)");
  EXPECT_EQ(lines.at(lines.size() - 1), "rpc_callback_InfoAddresses(): was error");
}

class engine_results_debug : public engine_results {
 protected:
  engine_results_debug() : engine_results(true) {}
};

// With the debug switch on, the URI, the argument counts and the raw arguments are traced before
// one line per account; an account without "state" prints no State part.
TEST_F(engine_results_debug, station_accounts_are_traced) {
  const std::string args = R"([[{"dirno":"101","state":"reachable"},{"dirno":"102"}]])";
  Dispatch(kDeviceAccounts, args);
  EXPECT_THAT(LogLines(), ElementsAre("Remote Procedure call: com.quillon.system.device_accounts",
                                      "Received Devices Registered", "rpc_callback_DevicesRegistered() invoked.",
                                      "rpc_call_cb.Args_list: 1", "rpc_call_cb.Args_dict: 0",
                                      "rpc_call_cb: , args_list: " + args + ", args_dict:{}\n",
                                      "Device Registered. Dir-No: 101. State: reachable",
                                      "Device Registered. Dir-No: 102"));
}

// JsonTextForLog cuts the serialized text at DebugLog::kLineLimit characters.
TEST(engine_json_text, stops_where_a_log_line_is_cut) {
  boost::json::array accounts;
  // At about 37 characters per account, 20000 accounts give several hundred thousand characters of
  // text.
  for (int i = 0; i < 20000; ++i) accounts.push_back({{"dirno", std::to_string(i)}, {"state", "reachable"}});
  const std::string whole = boost::json::serialize(accounts);
  EXPECT_EQ(JsonTextForLog(accounts), whole.substr(0, DebugLog::kLineLimit));
  // A value shorter than the limit comes back whole.
  EXPECT_EQ(JsonTextForLog(boost::json::object{{"a", 1}}), R"({"a":1})");
}

}  // namespace
}  // namespace talkgate::test
