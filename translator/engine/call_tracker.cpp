/*
 * HandleCallLegStateUpdate is the entry point: it writes the call-type line, then looks up the
 * event's (from, station) pair in the call list. A known pair goes to UpdateCall, an unknown one
 * to InsertCall. UpdateCall sends the end states to EndCall, which reports to the host at once and
 * erases the entry; it sends every other state to ChangeCall, which mostly re-arms the entry's
 * countdown so that UpdateAlarmMonitor makes the announcement later. Any exception from this path
 * is caught and written to the log.
 */
#include "engine/call_tracker.h"

#include <fmt/format.h>

#include "engine/device_numbers.h"
#include "engine/guarded.h"

namespace talkgate {

using namespace call_state;

namespace {

// Polls until UpdateAlarmMonitor announces a call's new state.
constexpr std::int32_t kAnnouncementDelay = 5;

// Only init, ringing, in_call and queued create an entry. An idle or ended event for an unknown
// pair leaves the list unchanged, and an unknown code only logs.
void InsertCall(CallList& calls, const InternalEvent& event, const TranslatorLog& log) {
  log.debug([&] {
    return fmt::format("Call not found. Insert in call list: Src: {}. Dst: {}. State: {}. Id: {}", event.from,
                       event.station, CallStateName(event.callState), event.callId);
  });
  switch (event.callState) {
    case kInit:
      // A countdown of 0 never fires, so an init entry stays silent until a later state arms it.
      calls.append({event.from, event.station, kInit, event.callId, 0});
      break;
    case kRinging:
    case kInCall:
    case kQueued:
      // Example: a ringing event from 1000 to 1001 adds {1000, 1001, ringing, id, 5}, and the
      // ringing is announced five polls later.
      calls.append({event.from, event.station, event.callState, event.callId, kAnnouncementDelay});
      break;
    case kIdle:
    case kEnded:
      break;
    default:
      log.debug([&] { return fmt::format("HandleCallLegStateUpdate: Unknown calling state: {}.", event.callState); });
  }
}

void EndCall(CallList& calls, const CallEntry& call, HostEventSenders& senders, const TranslatorLog& log) {
  log.debug([&] {
    return fmt::format("Update Alarm Monitor. Delete call. Source: {}. Destination: {}", call.caller, call.called);
  });
  // A queued call was reported as queued, so its removal withdraws the queue record and the
  // caller's queued state. Any other call clears the connected state of both stations.
  if (call.state == kQueued) {
    log.debug([&] {
      return fmt::format("Remove call queued in Alarm Monitor. Source: {}. Destination: {}", call.caller,
                         call.called);
    });
    senders.SendCallQueuedRemovedToAlarmMonitor(StationDevice(call.caller), CalledDevice(call.called));
    log.debug([&] { return fmt::format("Remove call queued in icon map. Source: {}.", call.caller); });
    senders.SendQueuedStateToIconMap(StationDevice(call.caller), 0);
  } else {
    senders.SendCallDisconnectedToAlarmMonitor(StationDevice(call.caller), CalledDevice(call.called));
    log.debug([&] {
      return fmt::format("Delete call in icon map. Source: {}. Destination: {}", call.caller, call.called);
    });
    senders.SendConnectedStateToIconMap(StationDevice(call.caller), 0);
    senders.SendConnectedStateToIconMap(StationDevice(call.called), 0);
  }
  // Erasing comes last because `call` refers into the list and is invalid afterwards; every send
  // above reads it first.
  calls.erase(call);
  log.debug([&] {
    return fmt::format("HandleCallLegStateUpdate() Number of call in List - after erase: {}", calls.size());
  });
}

// Applies the new state to an entry that stays in the list.
void ChangeCall(CallEntry& call, const InternalEvent& event, HostEventSenders& senders) {
  // The call type only matters for ringing: a ringing leg of a queue call is stored as queued.
  const bool queue_call = event.callType == "queue_call";
  switch (event.callState) {
    case kInit:
      call.state = kInit;
      call.call_id = event.callId;
      break;
    case kRinging:
      // A queued call stays queued on a later ringing, and its pending countdown is not re-armed.
      if (call.state == kQueued) break;
      call.state = queue_call ? kQueued : kRinging;
      call.countdown = kAnnouncementDelay;
      break;
    case kInCall:
      // A repeated in_call leaves the countdown alone. A call that leaves the queue has its queue
      // records withdrawn now, while its in_call is announced after the delay.
      if (call.state == kInCall) break;
      if (call.state == kQueued) {
        senders.SendQueuedStateToIconMap(StationDevice(call.caller), 0);
        senders.SendCallQueuedRemovedToAlarmMonitor(StationDevice(call.caller), CalledDevice(call.called));
      }
      call.state = kInCall;
      call.countdown = kAnnouncementDelay;
      break;
    case kQueued:
      if (call.state == kQueued) break;
      call.state = kQueued;
      call.countdown = kAnnouncementDelay;
      break;
    // Idle and ended never get here because UpdateCall handles them first; unknown codes leave the
    // entry unchanged.
    default:
      break;
  }
}

const char* TransitionLine(std::int32_t state) {
  switch (state) {
    case kUndefined:
      return "HandleCallLegStateUpdate(Undefined)";
    case kInit:
      return "HandleCallLegStateUpdate(Init)";
    case kRinging:
      return "HandleCallLegStateUpdate(Ringing)";
    case kInCall:
      return "HandleCallLegStateUpdate(In_Call)";
    case kQueued:
      return "HandleCallLegStateUpdate(queued)";
    case kIdle:
    case kEnded:
      return "HandleCallLegStateUpdate(Idle/Call_Ended)";
    // A null return means no transition line is written for an unknown code.
    default:
      return nullptr;
  }
}

void UpdateCall(CallList& calls, CallEntry& call, const InternalEvent& event, HostEventSenders& senders,
                const TranslatorLog& log) {
  log.debug([&] {
    return fmt::format("HandleCallLegStateUpdate(Existing Call). Src: {}. Dst: {}. State: {}. Id: {}", call.caller,
                       call.called, CallStateName(call.state), call.call_id);
  });
  if (const char* line = TransitionLine(event.callState)) log.debug(line);
  // This returns right after EndCall because the entry has been erased, and the "New State" line
  // below would read it.
  if (event.callState == kIdle || event.callState == kEnded) {
    EndCall(calls, call, senders, log);
    return;
  }
  ChangeCall(call, event, senders);
  log.debug([&] {
    return fmt::format("HandleCallLegStateUpdate(New State). Src: {}. Dst: {}. State: {}. Id: {}", call.caller,
                       call.called, CallStateName(call.state), call.call_id);
  });
}

}  // namespace

void HandleCallLegStateUpdate(CallList& calls, const InternalEvent& event, HostEventSenders& senders,
                              const TranslatorLog& log) noexcept {
  // The body runs inside RunLoggingExceptions, which keeps the noexcept promise by writing
  // failures to the log.
  RunLoggingExceptions(log, "HandleCallLegStateUpdate. Exception: ", "HandleCallLegStateUpdate:. Exception: ...", [&] {
    // This line is written whatever the debug switch, once for each callee leg that reaches the
    // tracker.
    log.always(event.callType == "queue_call" ? "This is a queue call." : "This is a nromal call.");
    log.debug([&] {
      return fmt::format(
          "HandleCallLegStateUpdate() Enter. Calls in list: {}. CallType: {}. Src: {}. Dst: {}. State: {}. Id: {}",
          calls.size(), event.callType, event.from, event.station, CallStateName(event.callState), event.callId);
    });
    // The pair is ordered: (1000, 1001) and (1001, 1000) are different calls.
    if (CallEntry* call = calls.find(event.from, event.station))
      UpdateCall(calls, *call, event, senders, log);
    else
      InsertCall(calls, event, log);
  });
}

}  // namespace talkgate
