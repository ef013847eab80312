// The station registry seen from the host: station lists, registration changes, the
// status request and the platform going down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace talkgate::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

using engine_stations = EngineFixture;

// The fields of a station entry that the tests compare: alarm is alarm_countdown and icon is
// icon_countdown.
struct StationView {
  std::int32_t station;
  bool reachable;
  std::int32_t alarm;
  std::int32_t icon;
  bool operator==(const StationView&) const = default;
};
// Lets gmock print a mismatching entry as readable text instead of raw bytes.
void PrintTo(const StationView& view, std::ostream* out) {
  *out << view.station << (view.reachable ? " reachable" : " unreachable") << " alarm " << view.alarm << " icon "
       << view.icon;
}

// Copies the entries inside the WithStations callback, so the expectations run on a snapshot taken
// in list order.
std::vector<StationView> Stations(TranslationEngine& engine) {
  return engine.WithStations([](StationList& stations) {
    std::vector<StationView> views;
    for (const auto& entry : stations)
      views.push_back({entry.station, entry.reachable, entry.alarm_countdown, entry.icon_countdown});
    return views;
  });
}

// Station 101 is listed twice, and it keeps one entry holding the later, unreachable state. The
// entries read icon 99 one poll after the list arrives.
TEST_F(engine_stations, station_list_keeps_one_entry_per_station_with_the_last_state) {
  engine_.set_link_state(LinkState::TalkgateInitCompleted);
  Answer(kDeviceAccounts, R"([[{"dirno":"101","state":"reachable"},{"dirno":"102","state":"reachable"},)"
                          R"({"dirno":"101","state":"unreachable"}]])");
  // A single poll drains the queued answer into the station list.
  Poll();
  EXPECT_THAT(Stations(engine_), ElementsAre(StationView{101, false, 0, 99}, StationView{102, true, 0, 99}));
  EXPECT_THAT(LogLines(), IsSupersetOf({"HandleDevicesRegistered(): No of devices in event: 3",
                                        "HandleDevicesRegistered. Dir no: 101. Reachable: true.",
                                        "IP-Addr 101 NOT found. Insert in list of devices.",
                                        "HandleDevicesRegistered. Dir no: 101. Reachable: false.",
                                        "IP-Addr 101 already in list of devices."}));

  // A later list changes reachability only; the countdowns run on.
  Poll(9);
  // Arrives at poll 10; it only flips 102 to unreachable, and the icon countdown already running
  // is not restarted.
  Answer(kDeviceAccounts, R"([[{"dirno":"102","state":"unreachable"}]])");
  Poll(90);
  // After 100 polls both icon countdowns read 100 again, having run out and been rearmed in the
  // same poll as the status lines.
  EXPECT_THAT(Stations(engine_), ElementsAre(StationView{101, false, 0, 100}, StationView{102, false, 0, 100}));
  // No line event for listed stations: their line state reaches the icon map after 100 polls.
  EXPECT_THAT(timeline_, ElementsAre("100: status 0 @102 = 0", "100: status 0 @103 = 0"));
}

// A reachable registration sends nothing at first; the line-OK status and its alarm come together
// from a later poll, once within 25 polls.
TEST_F(engine_stations, registration_announces_line_ok_at_the_twentieth_run) {
  BringUp();
  Publish(Registration("104", "reachable"));
  Poll(25);

  EXPECT_THAT(timeline_, ElementsAre("19: status 0 @105 = 1", "19: alarm 20 @105 Line OK detected [104]"));
  EXPECT_THAT(LogLines(), Contains("Insert Device 104 in device list"));
}

// A deregistration before the line OK is due sends the line error at once and cancels the pending
// line OK, so only two lines appear. The station stays listed as unreachable with no alarm
// countdown left.
TEST_F(engine_stations, deregistration_within_twenty_polls_of_registration_sends_only_the_line_error) {
  BringUp();
  Publish(Registration("104", "reachable"));
  Poll(4);
  Publish(Registration("104", "unreachable"));
  Poll(30);

  EXPECT_THAT(timeline_, ElementsAre("5: status 0 @105 = 0", "5: alarm 20 @105 Line error detected [104]"));
  EXPECT_THAT(Stations(engine_).back(), (StationView{104, false, 0, 70}));
}

// The error goes out as soon as the first update is handled, and the registration two polls later
// arms the line OK again, which follows at 21.
TEST_F(engine_stations, reregistration_of_a_known_station_rearms_both_countdowns) {
  BringUp();
  Publish(Registration("102", "Reachable"));  // not "reachable": a deregistration
  Poll(2);
  Publish(Registration("102", "reachable"));
  Poll(25);

  EXPECT_THAT(timeline_, ElementsAre("1: status 0 @103 = 0", "1: alarm 20 @103 Line error detected [102]",
                                     "21: status 0 @103 = 1", "21: alarm 20 @103 Line OK detected [102]"));
  EXPECT_THAT(LogLines(), IsSupersetOf({"UpdateRegistrations(updated): Dir no: 102.", "Device 102 already in device list"}));
}

// An unknown station being deregistered is neither added nor reported, so the three stations from
// BringUp remain.
TEST_F(engine_stations, deregistration_of_an_unknown_station_sends_nothing) {
  BringUp();
  Publish(Registration("999", "unreachable"));
  Poll(25);
  EXPECT_THAT(timeline_, IsEmpty());
  EXPECT_EQ(Stations(engine_).size(), 3u);
}

// Station 102 is the callee in two calls. Its deregistration at poll 6 resets one connected status
// to 0 and sends the line error, but both calls stay in the call list.
TEST_F(engine_stations, deregistration_during_a_call_clears_only_its_connected_state) {
  BringUp();
  Publish({Callee("101", "102", "in_call"), Callee("103", "102", "ringing")});
  Poll(5);
  Publish(Registration("102", "unreachable"));
  Poll();

  EXPECT_THAT(timeline_, ElementsAre("5: status 110 @102 = 1", "5: status 110 @103 = 1",
                                     "5: alarm 15 @102 Call Established [101 -> 102]",
                                     "5: alarm 2 @104 Call to Private Subscriber [103 -> 102]",
                                     "6: status 110 @103 = 0", "6: status 0 @103 = 0",
                                     "6: alarm 20 @103 Line error detected [102]"));
  EXPECT_THAT(LogLines(), Contains("UpdateRegistrations(deregister). Dir-no in call. Call State: in_call."));
  EXPECT_EQ(engine_.WithCalls([](CallList& calls) { return calls.size(); }), 2u);
}

// A status request sends the platform-up alarm and the system status again, then repeats the
// status and line error for each station that is unreachable.
TEST_F(engine_stations, status_request_reannounces_unreachable_stations) {
  BringUp();
  Publish(Registration("102", "unreachable"));
  Poll(2);
  // Pushes a bare event kind straight onto the engine queue, bypassing the intake.
  PushKind(EventKind::Event_Vrt_GetSystemStatus);
  Poll();

  EXPECT_THAT(timeline_, ElementsAre("1: status 0 @103 = 0", "1: alarm 20 @103 Line error detected [102]",
                                     "3: alarm 0 @0 Connect Platform is up", "3: status 0 @0 = 1",
                                     "3: status 0 @103 = 0", "3: alarm 20 @103 Line error detected [102]"));
  EXPECT_THAT(LogLines(), IsSupersetOf({"Vrt_PollPanelForEvents(): System Status Request Event from Vorta.",
                                        "Vrt_PollPanelForEvents(): Check if staions are reachable.",
                                        "Vrt_PollPanelForEvents(): Set station 102 as unreachable."}));
}

// Before TalkgateInitCompleted a status request only logs, and the unreachable station from the
// list sends no line event either.
TEST_F(engine_stations, status_request_before_the_link_is_up_only_logs) {
  engine_.set_link_state(LinkState::SubscribingCallLegUpdate);
  Answer(kDeviceAccounts, R"([[{"dirno":"101","state":"unreachable"}]])");
  PushKind(EventKind::Event_Vrt_GetSystemStatus);
  Poll(5);

  EXPECT_THAT(timeline_, IsEmpty());
  EXPECT_THAT(LogLines(), Contains("Vrt_PollPanelForEvents(): System Status Request Event from Vorta."));
}

// The platform-up event at poll 1 sends its alarm and status once. The periodic system status
// waits until the link is up again: no line at 100, because the link is still at its first step,
// and one at 200, after the five steps have gone through in the later polls.
TEST_F(engine_stations, exchange_line_ok_repeats_every_100_polls_while_the_link_is_up) {
  engine_.set_link_state(LinkState::SessionIsOpened);
  PushKind(EventKind::Event_ConnetPlatformIsUp);
  link_.succeed = false;  // the link stays at its first step until poll 150
  Poll(150);
  link_.succeed = true;
  Poll(100);

  EXPECT_THAT(timeline_,
              ElementsAre("1: alarm 0 @0 Connect Platform is up", "1: status 0 @0 = 1", "200: status 0 @0 = 1"));
  EXPECT_EQ(engine_.link_state(), LinkState::TalkgateInitCompleted);
}

using engine_platform = QuietEngineFixture;

TEST_F(engine_platform, down_thirteen_times_restarts_the_link_once) {
  link_.on_close = [this] {
    engine_.ClearLists();
    engine_.set_link_state(LinkState::Closed);
  };
  link_.on_reinit = [this] { engine_.set_link_state(LinkState::SessionIsOpened); };
  BringUp();
  // All thirteen down events are handled within one poll. Only the first sends the down alarm and
  // status, and the thirteenth triggers one close followed by one reinit.
  for (int i = 0; i < 13; ++i) PushKind(EventKind::Event_ConnetPlatformIsDown);
  Poll();

  EXPECT_THAT(timeline_, ElementsAre("1: alarm 0 @0 Connect Platform is down", "1: status 0 @0 = 0"));
  EXPECT_THAT(link_.calls, ElementsAre("CloseWampCommunication", "ReInitWampCommunication"));
  std::vector<std::string> counter_lines;
  for (int n = 1; n <= 12; ++n) counter_lines.push_back("ConnectPlatformIsDownCounter:" + std::to_string(n));
  EXPECT_EQ(LogLines(), counter_lines) << "the counter lines are written whatever the switch says";
  EXPECT_EQ(engine_.link_state(), LinkState::SessionIsOpened);
  EXPECT_TRUE(Stations(engine_).empty());

  // The counter starts again: one more down event only moves the link down.
  PushKind(EventKind::Event_ConnetPlatformIsDown);
  PushKind(EventKind::Event_ConnetPlatformIsDown);
  Poll();
  // After the restart the counter begins again from 1, so these events move the link down without
  // closing it.
  EXPECT_EQ(engine_.link_state(), LinkState::TalkgateDown);
  EXPECT_EQ(LogLines().back(), "ConnectPlatformIsDownCounter:1");
}

// The first down marks each station unreachable without sending a line error. The icon countdowns
// run on, and at poll 99 they report each station's line state as 0.
TEST_F(engine_platform, first_down_marks_every_station_unreachable_without_line_events) {
  BringUp();
  PushKind(EventKind::Event_ConnetPlatformIsDown);
  Poll(98);

  EXPECT_THAT(Stations(engine_), ElementsAre(StationView{101, false, 0, 1}, StationView{102, false, 0, 1},
                                             StationView{103, false, 0, 1}));
  Poll();
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 0 @0 Connect Platform is down", "1: status 0 @0 = 0",
                                     "99: status 0 @102 = 0", "99: status 0 @103 = 0", "99: status 0 @104 = 0"));
}

}  // namespace
}  // namespace talkgate::test
