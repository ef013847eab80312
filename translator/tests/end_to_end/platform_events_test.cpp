// What the platform publishes, through the real router, arriving at the host as
// events at the polls they are due: calls, queue calls, door requests, audio
// detections and a station that leaves during a call.
#include <fmt/format.h>
#include <gmock/gmock.h>

#include "end_to_end/end_to_end_test.h"

namespace talkgate::test {
namespace {

namespace json = boost::json;

// Fixture that adds the queue-call opening both queue tests need. Throughout these tests a
// station's device is one above its directory number: station 101 is device 102, 102 is 103 and
// 103 is 104, while the texts name directory numbers.
class end_to_end_platform_events : public EndToEndTest {
 protected:
  // A queue call from 101 to 102 and 103, announced as queued at both; returns its ID.
  std::string PlaceQueueCallAndAwaitQueued() {
    // The mark is taken before the request, so both leg searches and the expected sends count from
    // it.
    const Mark placed = host().Now();
    const json::value call = platform().Post("/calls/queue", R"({"from_dirno":"101","to_dirnos":["102","103"]})");
    const auto at_102 = PollUntilLegHandled(101, 102, "queued", placed);
    const auto at_103 = PollUntilLegHandled(101, 103, "queued", placed);
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // without stopping and signalled by the empty string, which both callers assert against.
    if (!at_102 || !at_103) {
      ADD_FAILURE() << "the queued legs were not handled\n" << host().Timeline();
      return "";
    }
    // Each leg's announcements are due four polls after the poll that handled it, so polling to
    // the later leg plus four brings in all four sends.
    host().PollTo(std::max(*at_102, *at_103) + 4);
    // Both legs mark the caller's device 102 as queued (status 111) and raise event 19 there; only
    // the intercom data differs, naming the called device 103 or 104.
    ExpectSent(placed, {{*at_102 + 4, "status 111 @102 = 1"},
                        {*at_102 + 4, "alarm 10/19 @102 data 21 intercom 103: Call Queued [101 -> 102]"},
                        {*at_103 + 4, "status 111 @102 = 1"},
                        {*at_103 + 4, "alarm 10/19 @102 data 21 intercom 104: Call Queued [101 -> 103]"}});
    // The give-up test puts this ID into its end request's path; the answer test only checks that
    // it is not empty.
    return json::serialize(call.at("call_id"));
  }
};

// The platform publishes "ringing"; the fifth UpdateAlarmMonitor counted from the one
// that ends the poll which handled it sends the private call with the caller as device
// and the called device in the intercom data.
TEST_F(end_to_end_platform_events, ringing_leg_becomes_a_private_call_at_the_fifth_alarm_monitor_run) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  const Mark placed = host().Now();
  platform().Post("/calls", R"({"from_dirno":"101","to_dirno":"102"})");
  const auto ringing = PollUntilLegHandled(101, 102, "ringing", placed);
  ASSERT_TRUE(ringing) << host().Timeline();
  // Counting the run that ends the handling poll R as the first, the fifth run falls at R + 4;
  // polling to R + 10 carries on past it.
  host().PollTo(*ringing + 10);

  const std::string text = "Call to Private Subscriber [101 -> 102]";
  // Event 2 of type 10 with data type 21: device 102 is the caller 101, and intercom data 103 is
  // the called station 102.
  ExpectSent(placed, {{*ringing + 4, "alarm 10/2 @102 data 21 intercom 103: " + text}});
  // Found by its text so that the raw record of that very send can be checked field by field.
  const auto sent = std::find_if(host().events().begin(), host().events().end(),
                                 [&](const HostEvent& event) { return event.event.text == text; });
  ASSERT_NE(sent, host().events().end());
  const _VRTMESSAGE& record = sent->event.record;
  // 104 bytes is the record's size; message type 0 marks an alarm-monitor event and associated
  // text 1 says a text goes with it, as the sender tests also check by byte offset.
  EXPECT_EQ(record.sl_Size, 104u);
  EXPECT_EQ(record.sb_MessageType, 0);
  EXPECT_EQ(record.sb_AssociatedText, 1);
  EXPECT_EQ(record.ss_AccessPanelID, HostDriver::kPanelId);
  EXPECT_EQ(record.su_EventData.us_IntercomData.sl_LineNumber, 0u);
  // Serials start at 1 for fresh senders and the time counts seconds since 1970 UTC, so neither
  // can be zero for a real send.
  EXPECT_NE(record.sl_SerialNumber, 0u);
  EXPECT_NE(record.sl_Time, 0u);
}

TEST_F(end_to_end_platform_events, queue_call_answered_at_one_station_leaves_the_queue_at_both_and_is_established) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  ASSERT_FALSE(PlaceQueueCallAndAwaitQueued().empty());

  // Marked after the queued announcements, so only what the answer causes is expected.
  const Mark answered = host().Now();
  platform().Post("/calls/answer", R"({"from_dirno":"101","to_dirno":"103"})");
  // The answered leg (to 103) goes in_call while the other leg (to 102) ends; both must be handled
  // before any check.
  const auto in_call = PollUntilLegHandled(101, 103, "in_call", answered);
  const auto elsewhere = PollUntilLegHandled(101, 102, "ended", answered);
  ASSERT_TRUE(in_call && elsewhere) << host().Timeline();
  // The answered leg's establishment sends are due four polls after in_call, so polling covers
  // that, the ended leg and five spare polls.
  host().PollTo(std::max(*in_call + 4, *elsewhere) + 5);
  // Both legs leave the queue at their handling poll, each clearing the caller's queued status
  // 111; only the answered leg then sets connected status 110 on caller device 102 and called
  // device 104 and sends event 15.
  ExpectSent(answered, {{*in_call, "status 111 @102 = 0"},
                        {*in_call, "alarm 10/21 @102 data 21 intercom 104: Call Removed from Queue [101 -> 103]"},
                        {*elsewhere, "alarm 10/21 @102 data 21 intercom 103: Call Removed from Queue [101 -> 102]"},
                        {*elsewhere, "status 111 @102 = 0"},
                        {*in_call + 4, "status 110 @102 = 1"},
                        {*in_call + 4, "status 110 @104 = 1"},
                        {*in_call + 4, "alarm 10/15 @102 data 21 intercom 104: Call Established [101 -> 103]"}});
  // The station that did not answer only leaves the queue.
  EXPECT_EQ(host().PollsOf("alarm 10/4 @102 data 21 intercom 103: Call Disconnected [101 -> 102]", answered),
            std::vector<int>{});
}

TEST_F(end_to_end_platform_events, queue_call_given_up_leaves_the_queue_without_a_disconnection) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  const std::string call_id = PlaceQueueCallAndAwaitQueued();
  ASSERT_FALSE(call_id.empty());

  const Mark given_up = host().Now();
  // Ending with reason "abandoned" stands for the caller giving up before either station answered.
  platform().Post("/calls/" + call_id + "/end", R"({"reason":"abandoned"})");
  const auto at_102 = PollUntilLegHandled(101, 102, "ended", given_up);
  const auto at_103 = PollUntilLegHandled(101, 103, "ended", given_up);
  ASSERT_TRUE(at_102 && at_103) << host().Timeline();
  host().PollTo(std::max(*at_102, *at_103) + 5);
  // Each leg sends event 21 and clears status 111 in the poll that handled it.
  ExpectSent(given_up, {{*at_102, "alarm 10/21 @102 data 21 intercom 103: Call Removed from Queue [101 -> 102]"},
                        {*at_102, "status 111 @102 = 0"},
                        {*at_103, "alarm 10/21 @102 data 21 intercom 104: Call Removed from Queue [101 -> 103]"},
                        {*at_103, "status 111 @102 = 0"}});
  // Event 10/4 is Call Disconnected; none may appear since the mark, whichever devices it names.
  for (std::size_t i = given_up.events; i < host().events().size(); ++i)
    EXPECT_FALSE(Describe(host().events()[i]).starts_with("alarm 10/4 ")) << Describe(host().events()[i]);
}

TEST_F(end_to_end_platform_events, door_request_is_intercom_function_6_from_the_door_station) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  const Mark requested = host().Now();
  // Door station 102 is asked by 101; the door name does not appear in the expected text.
  platform().Post("/events/door", R"({"door_dirno":"102","from_dirno":"101","door_name":"Gate"})");
  // The request is found by its log line, so that the send itself can then be checked at that
  // exact poll.
  const auto handled = host().PollUntilLogged("Vrt_PollPanelForEvents(): Open Door Event.", requested);
  ASSERT_TRUE(handled) << host().Timeline();
  host().PollTo(*handled + 5);
  // Event 5 with param 6 on the door station's device 103 names the door station, not the
  // requester, as caller.
  ExpectSent(requested, {{*handled, "alarm 10/5 @103 data 0 param 6: Intercom Function [6]. Caller: 102"}});
}

// One audio detection case: the detecting station, the event name the platform publishes, that
// station's expected device and the function expected as param.
struct AudioDetection {
  const char* station;
  const char* event_name;
  int device;
  int function;  // as configured: DogBark 7, nothing for GunShot
};

TEST_F(end_to_end_platform_events, audio_detection_sends_its_configured_function_and_lights_the_icon_for_100_polls) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());  // AudioEvent_IC_Function_DogBark=7 only
  // GunShot has no configured function, so its param and text carry 0.
  const AudioDetection detections[] = {{"101", "DogBark", 102, 7}, {"102", "GunShot", 103, 0}};
  for (const AudioDetection& detection : detections) {
    SCOPED_TRACE(detection.event_name);
    const Mark detected = host().Now();
    platform().Post("/events/audio", fmt::format(R"({{"from_dirno":"{}","audio_event":"{}"}})", detection.station,
                                                 detection.event_name));
    const auto handled = host().PollUntilLogged("Vrt_PollPanelForEvents(): Audio Event Detected.", detected);
    ASSERT_TRUE(handled) << host().Timeline();
    // The icon is expected to go off exactly 100 polls after it was lit, so polling stops there.
    host().PollTo(*handled + 100);
    // Status type 113 is the icon: 1 lights it at the handling poll and 0 clears it 100 polls
    // later.
    const std::string icon = fmt::format("status 113 @{} = ", detection.device);
    ExpectSent(detected, {{*handled, fmt::format("alarm 10/5 @{} data 0 param {}: Intercom Function [{}]. Caller: {}",
                                                 detection.device, detection.function, detection.function,
                                                 detection.station)},
                          {*handled, icon + "1"},
                          {*handled + 100, icon + "0"}});
  }
}

TEST_F(end_to_end_platform_events, audio_detection_without_any_configured_code_is_not_subscribed_and_sends_nothing) {
  // Only the debug log is set, leaving out the DogBark code the default setup configures, so no
  // audio code exists.
  EndToEndSetup setup;
  setup.talkgate_settings = {{"Talkgate_Ctrl_DebugLog", "1"}};
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator(setup));
  // Counted from the start (an empty mark), the not-enabled line must appear at poll 42.
  EXPECT_EQ(host().PollOfLine(LineWith("Vrt_PollPanelForEvents. Audio event detection is not enabled."), Mark{}), 42);

  // The door request published after it shows that everything before it has arrived.
  const Mark detected = host().Now();
  platform().Post("/events/audio", R"({"from_dirno":"101","audio_event":"DogBark"})");
  platform().Post("/events/door", R"({"door_dirno":"102","from_dirno":"101"})");
  const auto door =
      host().PollUntilSent("alarm 10/5 @103 data 0 param 6: Intercom Function [6]. Caller: 102", detected);
  ASSERT_TRUE(door) << host().Timeline();
  host().PollTo(*door + 5);
  // No detection line since the mark means the audio event never reached the poll.
  EXPECT_FALSE(host().PollOfLine(LineWith("Vrt_PollPanelForEvents(): Audio Event Detected."), detected));
  // No icon is lit at station 101's device.
  EXPECT_EQ(host().SentSince(detected, {"status 113 @102 = 1"}), HostDriver::Sends{});
}

TEST_F(end_to_end_platform_events, station_leaving_an_established_call_clears_its_connected_state_then_the_call_ends) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  // One mark serves both steps: the answer is posted once ringing is handled, and in_call is
  // searched from the same placing.
  const Mark placed = host().Now();
  platform().Post("/calls", R"({"from_dirno":"101","to_dirno":"102"})");
  ASSERT_TRUE(PollUntilLegHandled(101, 102, "ringing", placed)) << host().Timeline();
  platform().Post("/calls/answer", R"({"from_dirno":"101","to_dirno":"102"})");
  const auto in_call = PollUntilLegHandled(101, 102, "in_call", placed);
  ASSERT_TRUE(in_call) << host().Timeline();
  // Polling to the establishment's +4 lets the connected sends finish before the leaving mark.
  host().PollTo(*in_call + 4);

  const Mark leaving = host().Now();
  // Deregistering 102 mid-call shows up as two separate handlings: the deregistration and the end
  // of the call.
  platform().Post("/stations/102/deregister");
  const auto deregistered = host().PollUntilLogged("UpdateRegistrations(deregister): Dir no: 102.", leaving);
  const auto ended = PollUntilLegHandled(101, 102, "ended", leaving);
  ASSERT_TRUE(deregistered && ended) << host().Timeline();
  host().PollTo(*ended + 5);
  // At deregistration, the leaving station's device 103 loses connected status 110 and status 0
  // and gets line error code 10 naming 102. Only when the leg ends does the disconnection follow,
  // clearing 110 at both devices.
  ExpectSent(leaving, {{*deregistered, "status 110 @103 = 0"},
                       {*deregistered, "status 0 @103 = 0"},
                       {*deregistered, "alarm 10/20 @103 data 0 param 10: Line error detected [102]"},
                       {*ended, "alarm 10/4 @102 data 21 intercom 103: Call Disconnected [101 -> 102]"},
                       {*ended, "status 110 @102 = 0"},
                       {*ended, "status 110 @103 = 0"}});
}

}  // namespace
}  // namespace talkgate::test
