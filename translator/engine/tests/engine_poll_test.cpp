// The poll cycle: the link steps and their timing, door and audio handling, the
// platform coming up, and events that fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace talkgate::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

class engine_poll : public EngineFixture {
 protected:
  // Polls `count` times; each link operation the engine called, headed by its poll.
  std::vector<std::string> LinkCallsOver(int count, const std::function<void(int)>& before_poll = {}) {
    std::vector<std::string> seen;
    for (int poll = 1; poll <= count; ++poll) {
      // before_poll runs ahead of each poll with that poll's number, so a test can change the
      // double's answers for that poll.
      if (before_poll) before_poll(poll);
      const std::size_t before = link_.calls.size();
      engine_.Poll();
      for (std::size_t i = before; i < link_.calls.size(); ++i)
        seen.push_back(std::to_string(poll) + ": " + link_.calls[i]);
    }
    return seen;
  }
};

TEST_F(engine_poll, link_steps_start_at_poll_30_and_follow_three_polls_apart) {
  // An audio code is set, so the last step subscribes; without one, that step completes without
  // calling the link.
  audio_codes_.set(3, 41);
  engine_.set_link_state(LinkState::SessionIsOpened);

  // Steps start at poll 30, and each next one comes three polls after the last success. The fifth
  // falls at 30 + 4 × 3 = 42, which is how far BringUp's kFirstStepDelay + 4 * 3 polls reach.
  EXPECT_THAT(LinkCallsOver(50),
              ElementsAre("30: RequestDevicesRegistered", "33: CallLegEventSubscribe",
                          "36: DeviceRegisteredUpdateEventSubscribe", "39: OpenDoorEventSubscribe",
                          "42: AudioEventDetectionSubscribe"));
  EXPECT_EQ(engine_.link_state(), LinkState::TalkgateInitCompleted);
  EXPECT_THAT(LogLines(), IsSupersetOf({
                              "Vrt_PollPanelForEvents. Current State:SessionIsOpened",
                              "Vrt_PollPanelForEvents. Request Devices Registered completed sucessfully.",
                              "Vrt_PollPanelForEvents. New State:RequestingDevicesRegistered",
                              "Vrt_PollPanelForEvents. Current State:SubscribingAudioEventDetection",
                              "Vrt_PollPanelForEvents. Requesting Audio Event Detection Subscription completed "
                              "sucessfully.",
                              "Vrt_PollPanelForEvents. New State:TalkgateInitCompleted",
                          }));
}

TEST_F(engine_poll, failed_step_is_retried_on_the_next_poll) {
  engine_.set_link_state(LinkState::SessionIsOpened);
  // The call-leg subscription (poll 33) fails twice.
  const auto seen = LinkCallsOver(45, [this](int poll) { link_.succeed = poll < 33 || poll > 34; });

  // A failed step is retried on the very next poll, not three later: 33 and 34 fail and 35
  // succeeds. Later steps keep three apart from 35, at 38 and 41, and the audio step at 44 calls
  // nothing.
  EXPECT_THAT(seen, ElementsAre("30: RequestDevicesRegistered", "33: CallLegEventSubscribe",
                                "34: CallLegEventSubscribe", "35: CallLegEventSubscribe",
                                "38: DeviceRegisteredUpdateEventSubscribe", "41: OpenDoorEventSubscribe"));
  EXPECT_THAT(LogLines(), Contains("Vrt_PollPanelForEvents.Requesting Call Leg Event Subscription failed."));
  // No audio code configured: the last step completes without subscribing.
  EXPECT_EQ(engine_.link_state(), LinkState::TalkgateInitCompleted);
  EXPECT_THAT(LogLines(), Contains("Vrt_PollPanelForEvents. Audio event detection is not enabled."));
}

TEST_F(engine_poll, platform_up_restarts_the_steps_and_tells_the_host) {
  BringUp();
  // The link is already at TalkgateInitCompleted when the up event is queued.
  PushKind(EventKind::Event_ConnetPlatformIsUp);

  // The first poll's step comes before its drain; the second poll takes the first step.
  EXPECT_THAT(LinkCallsOver(3), ElementsAre("2: RequestDevicesRegistered"));
  // The link is still on the first step after poll 3, because the next step would come at poll 5.
  EXPECT_EQ(engine_.link_state(), LinkState::RequestingDevicesRegistered);
  ASSERT_EQ(sink_.events.size(), 2u);
  // The host is told on device 0: one alarm, then status 0 set to 1.
  EXPECT_EQ(Describe(sink_.events[0]), "alarm 0 @0 Connect Platform is up");
  EXPECT_EQ(Describe(sink_.events[1]), "status 0 @0 = 1");
}

TEST_F(engine_poll, closed_link_only_logs_its_state) {
  // 31 polls is one past the poll where an opened link would take its first step, yet a closed
  // link calls nothing.
  Poll(31);
  EXPECT_THAT(link_.calls, IsEmpty());
  EXPECT_THAT(LogLines(), Contains("Vrt_PollPanelForEvents. Current State:Closed"));
}

TEST_F(engine_poll, door_request_alarms_from_the_door_station) {
  BringUp();
  Publish(R"({"door_dirno":"110","door_name":"Side Door","from_dirno":"101","from_name":"Main Entrance"})");
  Poll();
  // Device 111 is door station 110 plus one, and the caller named is the door's own number.
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 5 @111 Intercom Function [6]. Caller: 110"));
  EXPECT_THAT(LogLines(), IsSupersetOf({"Vrt_PollPanelForEvents loop. Event Received:Event_OpenDoorStatus",
                                        "Vrt_PollPanelForEvents(): Open Door Event."}));
}

// An audio detection payload with a fixed time, station name and probability.
std::string Audio(const char* name, const char* from) {
  return fmt::format(
      R"({{"audio_event":"{}","UCT_time":"2024-03-01T08:00:00Z","from_dirno":"{}","from_name":"Main Entrance",)"
      R"("probability":"0.97"}})",
      name, from);
}

TEST_F(engine_poll, audio_detection_alarms_with_its_code_and_lights_the_icon_for_100_polls) {
  audio_codes_.set(0, 40);  // GunShot
  BringUp();
  Publish(Audio("GunShot", "101"));
  // The detection icon is set at poll 1 and cleared at poll 101, 100 polls later.
  Poll(101);

  // The status 0 lines at poll 99 are the line-OK notices for stations 101 to 103, armed by
  // BringUp's registration answer rather than by the audio event.
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 5 @102 Intercom Function [40]. Caller: 101", "1: status 113 @102 = 1",
                                     "99: status 0 @102 = 1", "99: status 0 @103 = 1", "99: status 0 @104 = 1",
                                     "101: status 113 @102 = 0"));
  EXPECT_THAT(LogLines(), IsSupersetOf({"UCT_time = 2024-03-01T08:00:00Z", "audio_event = GunShot",
                                        "from_dirno = 101", "from_name = Main Entrance", "probability = 0.97",
                                        "Vrt_PollPanelForEvents(): Audio Event Detected.",
                                        "UCT-time:2024-03-01T08:00:00Z. Event:GunShot. From:101. Name:Main "
                                        "Entrance. Probability:0.97"}));
}

TEST_F(engine_poll, audio_detection_without_codes_still_alarms_a_known_name_from_a_known_station) {
  BringUp();
  // Only DogBark from 102 alarms, as [0] on device 103. The lower-case dogbark, GunShot from 999
  // (a station never registered) and Whistle send nothing.
  Publish({Audio("DogBark", "102"), Audio("dogbark", "102"), Audio("GunShot", "999"), Audio("Whistle", "101")});
  Poll();
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 5 @103 Intercom Function [0]. Caller: 102", "1: status 113 @103 = 1"));
}

using engine_poll_quiet = QuietEngineFixture;

TEST_F(engine_poll_quiet, event_that_always_fails_is_dropped_at_its_second_failure) {
  // Every close throws, so each platform-down event that reaches the close fails.
  link_.close_throws = true;
  BringUp();
  // Thirteen down events are queued ahead of one door request.
  for (int i = 0; i < 13; ++i) PushKind(EventKind::Event_ConnetPlatformIsDown);
  Publish(R"({"door_dirno":"110","door_name":"","from_dirno":"","from_name":""})");
  Poll(3);

  // There are only two closes: the log shows the counter at 12 and at 13, each followed by the
  // exception, and then the event is dropped.
  EXPECT_THAT(link_.calls, ElementsAre("CloseWampCommunication", "CloseWampCommunication"));
  const auto lines = LogLines();
  EXPECT_THAT(std::vector<std::string>(lines.end() - 5, lines.end()),
              ElementsAre("ConnectPlatformIsDownCounter:12",
                          "Vrt_PollPanelForEvents. Exception:client refuses to stop",
                          "ConnectPlatformIsDownCounter:13",
                          "Vrt_PollPanelForEvents. Exception:client refuses to stop",
                          "Vrt_PollPanelForEvents. Event dropped after failing twice:Event_ConnetPlatformIsDown"));
  // The down notice reaches the host at poll 1, and the door request still alarms at poll 3, so
  // the failing event does not block those behind it for good.
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 0 @0 Connect Platform is down", "1: status 0 @0 = 0",
                                     "3: alarm 5 @111 Intercom Function [6]. Caller: 110"));
}

TEST_F(engine_poll_quiet, malformed_payload_ends_its_event_and_the_next_one_is_handled) {
  BringUp();
  // The numeric dirno in the second payload throws and ends this event, so 104 is registered and
  // 105 is never taken.
  Publish({Registration("104", "reachable"), R"({"dirno":104,"state":"unreachable"})", Registration("105", "reachable")});
  // Next come truncated JSON, an object where the argument list must be an array, and 100000 open
  // brackets. Each fails with one log line and queues nothing.
  engine_.subscribe_callback_json(7, R"([{"door_dirno":"110")");
  engine_.subscribe_callback_json(7, R"({"door_dirno":"110"})");
  engine_.subscribe_callback_json(7, std::string(100000, '['));
  Publish(R"({"door_dirno":"110"})");
  Poll(20);

  // The door alarm comes at poll 1. The registration of 104 sends nothing until its line OK falls
  // due at poll 19, as status 0 and alarm 20 on device 105.
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 5 @111 Intercom Function [6]. Caller: 110",
                                     "19: status 0 @105 = 1", "19: alarm 20 @105 Line OK detected [104]"));
  const auto lines = LogLines();
  // With debug off, the log holds exactly one exception line per failed event.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"(subscribe_callback. Exception: type mismatch: "dirno" is int64, expected string)");
  EXPECT_THAT(lines[1], ::testing::StartsWith("subscribe_callback. Exception: "));
  EXPECT_EQ(lines[2], "subscribe_callback. Exception: type mismatch: the positional argument list is object, "
                      "expected array");
  EXPECT_THAT(lines[3], ::testing::StartsWith("subscribe_callback. Exception: "));
}

}  // namespace
}  // namespace talkgate::test
