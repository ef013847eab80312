// The link to the platform through the library's exports: start-up, the station list,
// the host's status request, the platform going down and the host bringing it back.
#include <gmock/gmock.h>

#include <cstring>

#include "end_to_end/end_to_end_test.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using win32::E_FAIL;
using win32::S_OK;

namespace json = boost::json;

// The station-list procedure; the start-up test expects exactly one call of it, without arguments.
constexpr const char* kDeviceAccounts = "com.quillon.system.device_accounts";
constexpr const char* kCallsPost = "com.quillon.calls.post";

// Stations 101 to 103 registered, 104 known to the platform but not registered.
class end_to_end_link : public EndToEndTest {
 protected:
  void StartWithUnregisteredStation() {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // Posted before the translator starts, so the station list it requests already includes the
    // unregistered 104.
    platform().Post("/stations", R"({"dirno":"104","registered":false})");
    ASSERT_NO_FATAL_FAILURE(StartTranslator());
    ASSERT_NO_FATAL_FAILURE(BringLinkUp());
  }
};

TEST_F(end_to_end_link, link_steps_run_from_poll_30_three_polls_apart_after_platform_up) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());

  // At the poll that reported the platform up there are exactly these two events, in this order.
  EXPECT_THAT(host().SentAt(up_poll_), ElementsAre(kPlatformUp, "status 0 @0 = 1"));
  // The link state moves every third poll from 30, so the five states span polls 30 to 42.
  const std::pair<int, std::string> steps[] = {{30, "RequestingDevicesRegistered"},
                                               {33, "SubscribingCallLegUpdate"},
                                               {36, "SubscribingOpenDoorRequestUpdate"},
                                               {39, "SubscribingAudioEventDetection"},
                                               {42, "TalkgateInitCompleted"}};
  std::vector<std::pair<int, std::string>> transitions;
  // Transition lines come from the host's poll thread and carry their own poll, so their poll
  // numbers can be compared exactly.
  for (const LoggedLine& line : host().lines())
    if (line.text.starts_with("Vrt_PollPanelForEvents. New State:"))
      transitions.emplace_back(line.poll, line.text.substr(std::strlen("Vrt_PollPanelForEvents. New State:")));
  EXPECT_THAT(transitions, ::testing::ElementsAreArray(steps));

  // One station-list request, without arguments.
  const json::array requests = platform().ProcedureCalls(kDeviceAccounts);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].at("args"), json::array());
  // The list is requested at the step of poll 30, so it cannot be answered earlier.
  EXPECT_GE(station_list_poll_, 30);
}

TEST_F(end_to_end_link, station_line_states_reach_the_icon_map_at_the_100th_poll_and_the_exchange_repeats) {
  ASSERT_NO_FATAL_FAILURE(StartWithUnregisteredStation());
  const int listed = station_list_poll_;
  // The refresh falls at the 100th poll counting the listing poll as the first: listed 31 gives
  // poll 130.
  host().PollTo(listed + 99);

  // Device numbers are one above station numbers, as the line error for station 104 at device 105
  // shows. So 102 to 104 are the registered stations, and 105 is the unregistered 104, reported 0.
  // The exchange status at `up_poll_ + 99` shows the exchange repeating.
  ExpectSent(Mark{}, {{listed + 99, "status 0 @102 = 1"},
                      {listed + 99, "status 0 @103 = 1"},
                      {listed + 99, "status 0 @104 = 1"},
                      {listed + 99, "status 0 @105 = 0"},
                      {up_poll_, "status 0 @0 = 1"},
                      {up_poll_ + 99, "status 0 @0 = 1"}});
  // Listed stations make no alarm-monitor line events.
  for (const HostEvent& event : host().events())
    EXPECT_FALSE(Describe(event).starts_with("alarm 10/20")) << Describe(event);
}

TEST_F(end_to_end_link, status_request_reports_the_exchange_and_re_announces_unreachable_stations_at_the_next_poll) {
  ASSERT_NO_FATAL_FAILURE(StartWithUnregisteredStation());

  _SYSTEM_STATUS status;
  // Filling with 0xAB shows which fields the call writes: those still 0xAB were left alone, and
  // the panel ID the test set survives.
  std::memset(&status, 0xAB, sizeof status);
  status.si_PanelID = 55;
  ASSERT_EQ(host().translate().Vrt_GetSystemStatus(&status), S_OK);
  EXPECT_EQ(status.si_PanelID, 55);
  EXPECT_EQ(status.sb_AsyncStatus, 0);
  EXPECT_EQ(status.sb_Devices[0], 1) << "the panel is online after the init";
  EXPECT_EQ(status.sb_Devices[1], 0xAB);
  EXPECT_EQ(status.sb_DownloadingFirmware, 0xAB);

  const Mark before = host().Now();
  // The request is answered at the next poll, together with the exchange and the unreachable
  // station announced again.
  host().Poll();
  const int answered = host().polls();
  ExpectSent(before, {{answered, kPlatformUp},
                      {answered, "status 0 @0 = 1"},
                      {answered, "status 0 @105 = 0"},
                      {answered, "alarm 10/20 @105 data 0 param 10: Line error detected [104]"}});
  EXPECT_TRUE(host().PollOfLine(LineWith("Vrt_PollPanelForEvents(): Set station 104 as unreachable."), before));
  // None of the registered stations gets an unreachable line.
  for (const int registered : {101, 102, 103})
    EXPECT_FALSE(
        host().PollOfLine(LineWith("Vrt_PollPanelForEvents(): Set station " + std::to_string(registered)), before));
}

// How the platform can go away under the translator.
struct PlatformLoss {
  // Used as the test-name suffix and in failure output.
  const char* name;
  // Control path posted to the simulator to take the platform away, with `body` as its request
  // body.
  const char* path;
  const char* body;
};
// Lets gtest print the loss by its name rather than as raw bytes.
void PrintTo(const PlatformLoss& loss, std::ostream* out) { *out << loss.name; }

// Inherits the link fixture, so each loss starts from a linked translator with the unregistered
// station.
class end_to_end_platform_loss : public end_to_end_link, public ::testing::WithParamInterface<PlatformLoss> {};

TEST_P(end_to_end_platform_loss, platform_down_reaches_the_host_and_refuses_commands) {
  ASSERT_NO_FATAL_FAILURE(StartWithUnregisteredStation());
  const Mark before = host().Now();
  platform().Post(GetParam().path, GetParam().body);

  const auto down = host().PollUntilLogged("Vrt_PollPanelForEvents(): Connect Platform is down event.", before);
  ASSERT_TRUE(down) << host().Timeline();
  // Going down sends the platform-down event and the exchange status 0 at the same poll.
  ExpectSent(before, {{*down, kPlatformDown}, {*down, "status 0 @0 = 0"}});
  EXPECT_TRUE(host().PollOfLine(LineWith("Vrt_PollPanelForEvents(): All Devices set as unreachable."), before));

  // Counting the posts first lets the end of the test show that the refused command added none.
  const std::size_t posts = platform().ProcedureCalls(kCallsPost).size();
  EXPECT_EQ(host().intercom().Vrt_PlaceIntercomCall(101, 102, 0), E_FAIL);
  EXPECT_TRUE(host().PollOfLine(
      LineWith("CTalkgate_Trans::Vrt_PlaceIntercomCall: WAMP Connection has not completed initialization."), before));

  // Every station now shows a line error at its next refresh; the exchange stays in error.
  const int refresh = station_list_poll_ + 99;
  // The loss must come before the refresh, or the refresh would not show the stations' zeroes.
  ASSERT_LT(*down, refresh);
  host().PollTo(refresh);
  // The exchange's 0 at the loss is the only exchange status since `before`; the next check shows
  // no 1 follows.
  ExpectSent(before, {{*down, "status 0 @0 = 0"},
                      {refresh, "status 0 @102 = 0"},
                      {refresh, "status 0 @103 = 0"},
                      {refresh, "status 0 @104 = 0"},
                      {refresh, "status 0 @105 = 0"}});
  EXPECT_EQ(host().PollsOf("status 0 @0 = 1", before), std::vector<int>{});
  EXPECT_EQ(platform().ProcedureCalls(kCallsPost).size(), posts);
}

INSTANTIATE_TEST_SUITE_P(losses, end_to_end_platform_loss,
                         ::testing::Values(PlatformLoss{"router_stopped", "/router/stop", "{}"},
                                           PlatformLoss{"session_dropped", "/sessions/drop", "{}"},
                                           PlatformLoss{"connection_cut", "/sessions/drop", R"({"terminate":true})"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The client itself waits 30 s before it reconnects; the host brings the link back at
// once by closing and initialising the translator again, which logs in afresh.
TEST_F(end_to_end_link, host_closing_and_initialising_again_brings_the_link_back_up) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  const Mark before = host().Now();
  platform().Post("/router/stop");
  ASSERT_TRUE(host().PollUntilSent(kPlatformDown, before)) << host().Timeline();
  // Restarted before the close, so the next init can log in.
  platform().Post("/router/start");

  ASSERT_EQ(host().Close(), S_OK);
  // Closing sends panel 4/76 once, outside any poll.
  EXPECT_EQ(host().PollsOf("panel 4/76 @0", before), std::vector<int>{0});
  const Mark reopened = host().Now();
  ASSERT_EQ(host().Init(), S_OK) << host().Timeline();

  const auto up = host().PollUntilSent(kPlatformUp, reopened);
  ASSERT_TRUE(up) << host().Timeline();
  // The exchange reports 1 exactly once after reopening, at the same poll as the platform-up
  // event.
  EXPECT_EQ(host().PollsOf("status 0 @0 = 1", reopened), std::vector<int>{*up});
  ASSERT_TRUE(host().PollUntilLogged("Vrt_PollPanelForEvents. New State:TalkgateInitCompleted", reopened))
      << host().Timeline();
  ASSERT_TRUE(host().PollUntilLogged("Vrt_PollPanelForEvents loop. Event Received:Event_DevicesRegistered", reopened))
      << host().Timeline();

  std::size_t logins = 0;
  // One login for the first init and one for the second.
  for (const LoggedLine& line : host().lines()) logins += line.text == "Access Token successfully retrieved." ? 1 : 0;
  EXPECT_EQ(logins, 2u);
  const json::array sessions = platform().Get("/sessions").as_array();
  // Only one session besides the platform's remains, so the first login's session does not linger.
  EXPECT_EQ(std::count_if(sessions.begin(), sessions.end(),
                          [](const json::value& session) { return session.at("role") != "platform"; }),
            1);

  // The link serves the host's commands again.
  const std::size_t posts = platform().ProcedureCalls(kCallsPost).size();
  EXPECT_EQ(host().intercom().Vrt_PlaceIntercomCall(101, 102, 0), S_OK);
  // Waiting past the `posts` already recorded returns the post this command caused.
  const auto setup = platform().AwaitProcedureCall(kCallsPost, posts, HostDriver::kPatience);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->at("args"), json::parse(R"([{"from_dirno":"101","to_dirno":"102","action":"setup"}])"));
}

}  // namespace
}  // namespace talkgate::test
