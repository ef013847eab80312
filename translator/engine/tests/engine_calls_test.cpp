// Call tracking seen from the host: what a call's legs make the host receive, and at
// which poll.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using engine_calls = EngineFixture;

// The legs the platform publishes when 101 calls 102.
std::vector<std::string> SetupOf101To102() {
  // Only the two callee legs queue events, because caller legs queue nothing at intake. The
  // 101→102 entry therefore goes from init to ringing.
  return {CallLeg(1001, "normal_call", "101", "101", "caller", "init"), Callee("101", "102", "init"),
          Callee("101", "102", "ringing"), CallLeg(1001, "normal_call", "101", "101", "caller", "ringing")};
}

TEST_F(engine_calls, ringing_call_is_announced_at_the_fifth_poll) {
  BringUp();
  Publish(SetupOf101To102());
  Poll(8);

  // The ringing legs are published before poll 1 and announced at poll 5, the fifth poll after.
  // Device IDs are station numbers plus one: caller 101 gives @102, and the called party 102 is
  // carried as 103 in sl_IntercomData.
  EXPECT_THAT(timeline_, ElementsAre("5: alarm 2 @102 Call to Private Subscriber [101 -> 102]"));
  const auto& record = sink_.events.back().record;
  EXPECT_EQ(record.su_EventData.us_IntercomData.sl_IntercomData, 103u) << "called device";
  EXPECT_EQ(record.sb_EventDataType, 21);
}

TEST_F(engine_calls, answered_call_is_established_and_then_disconnected) {
  BringUp();
  Publish(SetupOf101To102());
  Poll(2);
  // Published after poll 2, the in_call legs are announced at poll 7, five polls later. Status 110
  // is set on the caller's device 102 and the callee's 103 before the alarm.
  Publish({Callee("101", "102", "in_call"), CallLeg(1001, "normal_call", "101", "101", "caller", "in_call")});
  Poll(6);
  Publish(Callee("101", "102", "in_call"));  // a repeated state changes nothing
  Poll(2);
  // Ended legs act on the very next poll: published after poll 10, the disconnect shows at 11 and
  // clears status 110 on both devices.
  Publish({Callee("101", "102", "ended"), CallLeg(1001, "normal_call", "101", "101", "caller", "ended")});
  Poll(6);

  EXPECT_THAT(timeline_, ElementsAre("7: status 110 @102 = 1", "7: status 110 @103 = 1",
                                     "7: alarm 15 @102 Call Established [101 -> 102]",
                                     "11: alarm 4 @102 Call Disconnected [101 -> 102]", "11: status 110 @102 = 0",
                                     "11: status 110 @103 = 0"));
  // Ending erases the entry, so no call is left.
  EXPECT_TRUE(engine_.WithCalls([](CallList& calls) { return calls.empty(); }));
}

TEST_F(engine_calls, repeated_ringing_restarts_the_countdown) {
  BringUp();
  Publish(Callee("101", "102", "ringing"));
  Poll(3);
  Publish(Callee("101", "102", "ringing"));
  Poll(8);

  // The second ringing, published after poll 3, restarts the five-poll countdown: 3 + 5 gives poll
  // 8. The first countdown, due at 5, sends nothing.
  EXPECT_THAT(timeline_, ElementsAre("8: alarm 2 @102 Call to Private Subscriber [101 -> 102]"));
}

TEST_F(engine_calls, call_ended_before_its_announcement_is_still_disconnected) {
  BringUp();
  Publish(SetupOf101To102());
  Poll(2);
  Publish(Callee("101", "102", "ended"));
  Poll(6);

  // Ended after poll 2, before the ringing fell due at 5, the call is never announced. It still
  // gets its disconnect at poll 3 and status 110 cleared on both devices.
  EXPECT_THAT(timeline_, ElementsAre("3: alarm 4 @102 Call Disconnected [101 -> 102]", "3: status 110 @102 = 0",
                                     "3: status 110 @103 = 0"));
}

// The legs the platform publishes for a queue call from 101 ringing 102 and 103.
std::vector<std::string> QueueFrom101() {
  // The caller leg queues nothing. Each callee leg makes its own entry, 101→102 and 101→103.
  return {CallLeg(1002, "queue_call", "101", "101", "caller", "queued"), QueueCallee("101", "102", "queued"),
          QueueCallee("101", "103", "queued"), QueueCallee("101", "102", "ringing"),
          QueueCallee("101", "103", "ringing")};
}

TEST_F(engine_calls, queue_call_answered_leaves_the_queue_and_is_established) {
  BringUp();
  Publish(QueueFrom101());
  Poll(6);
  // 102 answers; the platform ends the leg that rang at 103.
  Publish({QueueCallee("101", "102", "in_call"), CallLeg(1002, "queue_call", "101", "101", "caller", "in_call"),
           QueueCallee("101", "103", "ended")});
  Poll(6);

  // Both entries are announced as queued at poll 5, each setting status 111 on the caller's device
  // 102. The answer published after poll 6 removes both from the queue at poll 7, clearing 111
  // once per entry. The in_call leg is then announced as established at poll 11, five polls after
  // it was published.
  EXPECT_THAT(timeline_,
              ElementsAre("5: status 111 @102 = 1", "5: alarm 19 @102 Call Queued [101 -> 102]",
                          "5: status 111 @102 = 1", "5: alarm 19 @102 Call Queued [101 -> 103]",
                          "7: status 111 @102 = 0", "7: alarm 21 @102 Call Removed from Queue [101 -> 102]",
                          "7: alarm 21 @102 Call Removed from Queue [101 -> 103]", "7: status 111 @102 = 0",
                          "11: status 110 @102 = 1", "11: status 110 @103 = 1",
                          "11: alarm 15 @102 Call Established [101 -> 102]"));
}

TEST_F(engine_calls, queue_call_given_up_before_its_announcement_is_only_removed) {
  BringUp();
  Publish(QueueFrom101());
  Poll(2);
  Publish({QueueCallee("101", "102", "ended"), QueueCallee("101", "103", "ended"),
           CallLeg(1002, "queue_call", "101", "101", "caller", "ended")});
  Poll(8);

  // Given up before poll 5, neither entry is ever announced as queued. Each gets only its removal
  // alarm and status 111 cleared at poll 3, and no disconnect alarm is sent.
  EXPECT_THAT(timeline_, ElementsAre("3: alarm 21 @102 Call Removed from Queue [101 -> 102]", "3: status 111 @102 = 0",
                                     "3: alarm 21 @102 Call Removed from Queue [101 -> 103]",
                                     "3: status 111 @102 = 0"));
}

TEST_F(engine_calls, queue_call_rings_first_and_turns_queued_on_the_next_ringing) {
  BringUp();
  Publish(QueueCallee("101", "102", "ringing"));
  Poll();
  // A queue callee's first ringing makes a ringing entry, not a queued one.
  EXPECT_EQ(engine_.WithCalls([](CallList& calls) { return calls.find(101, 102)->state; }), call_state::kRinging);
  Publish(QueueCallee("101", "102", "ringing"));
  Poll(6);

  // The next ringing turns the entry queued and starts its countdown: published after poll 1, it
  // is announced at poll 6.
  EXPECT_THAT(timeline_, ElementsAre("6: status 111 @102 = 1", "6: alarm 19 @102 Call Queued [101 -> 102]"));
}

TEST_F(engine_calls, one_pair_is_one_entry_and_init_replaces_its_call_id) {
  BringUp();
  // One event carries three states for the same pair. The init replaces call ID 7 with 8, as the
  // log line shows, and the ended erases the entry, which gives the single disconnect at poll 1.
  Publish({Callee("101", "102", "ringing", 7), Callee("101", "102", "init", 8), Callee("101", "102", "ended", 9)});
  Publish(Callee("104", "105", "ended"));  // no entry: nothing to end
  Poll();

  EXPECT_THAT(LogLines(), ::testing::Contains("HandleCallLegStateUpdate(New State). Src: 101. Dst: 102. State: "
                                              "init. Id: 8"));
  EXPECT_THAT(timeline_, ElementsAre("1: alarm 4 @102 Call Disconnected [101 -> 102]", "1: status 110 @102 = 0",
                                     "1: status 110 @103 = 0"));
}

TEST_F(engine_calls, undefined_state_makes_no_entry_and_changes_none) {
  BringUp();
  Publish(Callee("101", "102", "Ringing"));  // not a state the platform knows: undefined
  Poll();
  EXPECT_THAT(LogLines(), ::testing::Contains("HandleCallLegStateUpdate: Unknown calling state: 0."));
  EXPECT_TRUE(engine_.WithCalls([](CallList& calls) { return calls.empty(); }));

  // Against an existing entry, an unknown state is logged as undefined and leaves both the ringing
  // state and its countdown alone. The announcement comes at poll 6, five polls after the publish
  // following poll 1.
  Publish({Callee("101", "102", "ringing"), Callee("101", "102", "bogus")});
  Poll(6);
  EXPECT_THAT(LogLines(), ::testing::Contains("HandleCallLegStateUpdate(Undefined)"));
  EXPECT_THAT(timeline_, ElementsAre("6: alarm 2 @102 Call to Private Subscriber [101 -> 102]"));
}

TEST_F(engine_calls, entry_of_unknown_state_is_logged_whatever_the_switch) {
  BringUp();
  // This entry is put straight into the list with state 7, a code CallStateCodeOf never gives (it
  // maps names to 1 to 6 or 0). The poll's state switch therefore takes its unknown branch.
  engine_.WithCalls([](CallList& calls) { calls.append({101, 102, 7, 1, 1}); });
  Poll(2);

  // Over two polls nothing reaches the host for this entry; only the log line names the state.
  EXPECT_THAT(timeline_, IsEmpty());
  EXPECT_THAT(LogLines(), ::testing::Contains("UpdateAlarmMonitor. System Status Tree/Icon Map: Unknown calling state: 7."));
}

TEST_F(engine_calls, devices_above_32766_wrap_while_the_called_party_keeps_32_bits) {
  // BringUp's own accounts answer registers stations above 32766.
  BringUp(R"([[{"dirno":"40000","state":"reachable"},{"dirno":"40001","state":"reachable"}]])");
  Publish(Callee("40000", "40001", "ringing"));
  Poll(5);

  // Device IDs wrap to 16 bits: 40000 + 1 = 40001, less 65536, is -25535. Station 40000 in the
  // text shows as 40000 - 65536 = -25536. The called party in sl_IntercomData is 40001 + 1 =
  // 40002, unwrapped.
  EXPECT_THAT(timeline_, ElementsAre("5: alarm 2 @-25535 Call to Private Subscriber [-25536 -> 40001]"));
  EXPECT_EQ(sink_.events.back().record.su_EventData.us_IntercomData.sl_IntercomData, 40002u);
}

using engine_calls_quiet = QuietEngineFixture;

TEST_F(engine_calls_quiet, only_the_call_type_line_is_written_with_the_switch_off) {
  BringUp();
  Publish({Callee("101", "102", "ringing"), QueueCallee("101", "103", "queued"), Callee("101", "102", "ended")});
  Poll(6);
  // With debug off, only the call-type line of each callee leg is written, one per leg, ended legs
  // included. The texts are matched exactly as written.
  EXPECT_THAT(LogLines(), ElementsAre("This is a nromal call.", "This is a queue call.", "This is a nromal call."));
}

TEST_F(engine_calls, debug_lines_trace_a_call_from_insertion_to_erasure) {
  BringUp();
  Publish({Callee("101", "102", "ringing"), Callee("101", "102", "ended")});
  Poll();

  // The trace shows the ringing leg inserted, then found again as an existing call, and the ended
  // leg deleting it from both the list and the icon map within one poll.
  EXPECT_THAT(LogLines(),
              ::testing::IsSupersetOf({
                  "HandleCallLegStateUpdate() Enter. Calls in list: 0. CallType: normal_call. Src: 101. Dst: 102. "
                  "State: ringing. Id: 1001",
                  "Call not found. Insert in call list: Src: 101. Dst: 102. State: ringing. Id: 1001",
                  "HandleCallLegStateUpdate(Existing Call). Src: 101. Dst: 102. State: ringing. Id: 1001",
                  "HandleCallLegStateUpdate(Idle/Call_Ended)",
                  "Update Alarm Monitor. Delete call. Source: 101. Destination: 102",
                  "Delete call in icon map. Source: 101. Destination: 102",
                  "HandleCallLegStateUpdate() Number of call in List - after erase: 0",
              }));
}

}  // namespace
}  // namespace talkgate::test
