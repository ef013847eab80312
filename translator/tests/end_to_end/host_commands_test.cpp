// The host's intercom commands through the library's exports, as the platform receives
// them, and the call's legs coming back as host events at the polls they are due.
#include <gmock/gmock.h>

#include "end_to_end/end_to_end_test.h"

namespace talkgate::test {
namespace {

using win32::E_FAIL;
using win32::S_OK;

namespace json = boost::json;

constexpr const char* kCallsPost = "com.quillon.calls.post";
constexpr const char* kCallDelete = "com.quillon.calls.call.delete";

class end_to_end_host_commands : public EndToEndTest {
 protected:
  // The next call of `procedure` after the `seen` ones: its positional arguments, and
  // no keyword arguments.
  json::value AwaitArguments(const char* procedure, std::size_t seen) {
    const auto call = platform().AwaitProcedureCall(procedure, seen, HostDriver::kPatience);
    if (!call) {
      ADD_FAILURE() << procedure << " never reached the platform";
      return nullptr;
    }
    const json::value* kwargs = call->if_contains("kwargs");
    EXPECT_TRUE(!kwargs || kwargs->is_null() || kwargs->as_object().empty()) << json::serialize(*call);
    return call->at("args");
  }
};

TEST_F(end_to_end_host_commands, placed_call_rings_is_answered_and_is_cancelled_through_the_platform) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());

  // A new call.
  const Mark placed = host().Now();
  ASSERT_EQ(host().intercom().Vrt_PlaceIntercomCall(101, 102, 3), S_OK);
  EXPECT_EQ(AwaitArguments(kCallsPost, 0), json::parse(R"([{"from_dirno":"101","to_dirno":"102","action":"setup"}])"));
  const std::string call_id =
      json::serialize(platform().ProcedureCalls(kCallsPost)[0].at("result").at(0).at("call_id"));
  const auto ringing = PollUntilLegHandled(101, 102, "ringing", placed);
  ASSERT_TRUE(ringing) << host().Timeline();
  host().PollTo(*ringing + 4);
  ExpectSent(placed, {{*ringing + 4, "alarm 10/2 @102 data 21 intercom 103: Call to Private Subscriber [101 -> 102]"}});

  // The called station answers: the tracked call 101 -> 102 makes it an answer.
  const Mark answered = host().Now();
  ASSERT_EQ(host().intercom().Vrt_PlaceIntercomCall(102, 101, 0), S_OK);
  EXPECT_EQ(AwaitArguments(kCallsPost, 1), json::parse(R"([{"from_dirno":"101","to_dirno":"102","action":"answer"}])"));
  const auto in_call = PollUntilLegHandled(101, 102, "in_call", answered);
  ASSERT_TRUE(in_call) << host().Timeline();
  host().PollTo(*in_call + 4);
  ExpectSent(answered, {{*in_call + 4, "status 110 @102 = 1"},
                        {*in_call + 4, "status 110 @103 = 1"},
                        {*in_call + 4, "alarm 10/15 @102 data 21 intercom 103: Call Established [101 -> 102]"}});

  // The host cancels it by the calling station.
  const Mark cancelled = host().Now();
  ASSERT_EQ(host().intercom().Vrt_CancelIntercomCall(101), S_OK);
  EXPECT_EQ(AwaitArguments(kCallDelete, 0), json::parse(R"([{"call_id":")" + call_id + R"("}])"));
  const auto ended = PollUntilLegHandled(101, 102, "ended", cancelled);
  ASSERT_TRUE(ended) << host().Timeline();
  host().PollTo(*ended + 5);
  ExpectSent(cancelled, {{*ended, "alarm 10/4 @102 data 21 intercom 103: Call Disconnected [101 -> 102]"},
                         {*ended, "status 110 @102 = 0"},
                         {*ended, "status 110 @103 = 0"}});
  EXPECT_EQ(platform().Get("/calls").at(0).at("state"), "ended");
}

TEST_F(end_to_end_host_commands, commands_the_translator_cannot_serve_fail_and_never_reach_the_platform) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ASSERT_NO_FATAL_FAILURE(StartTranslator());
  // Before the link is complete.
  EXPECT_EQ(host().intercom().Vrt_PlaceIntercomCall(101, 102, 0), E_FAIL);
  EXPECT_EQ(host().intercom().Vrt_CancelIntercomCall(101), E_FAIL);
  ASSERT_NO_FATAL_FAILURE(BringLinkUp());
  const Mark linked = host().Now();
  // A station the platform never listed, and a station without a call.
  EXPECT_EQ(host().intercom().Vrt_PlaceIntercomCall(101, 555, 0), E_FAIL);
  EXPECT_EQ(host().intercom().Vrt_CancelIntercomCall(101), E_FAIL);
  host().Sync();
  EXPECT_TRUE(host().PollOfLine(LineWith("Vrt_CancelIntercomCall. Call_Id NOT found."), linked));

  // A command the link serves goes out after them on the same session: it is the first.
  ASSERT_EQ(host().intercom().Vrt_PlaceIntercomCall(102, 103, 0), S_OK);
  EXPECT_EQ(AwaitArguments(kCallsPost, 0), json::parse(R"([{"from_dirno":"102","to_dirno":"103","action":"setup"}])"));
  EXPECT_EQ(platform().ProcedureCalls(kCallsPost).size(), 1u);
  EXPECT_EQ(platform().ProcedureCalls(kCallDelete).size(), 0u);
}

}  // namespace
}  // namespace talkgate::test
