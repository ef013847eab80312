/*
 * Runs the refresh that ends each poll, sending the alarm monitor and icon map whatever countdowns
 * have run out. The stations are walked once for icon-map line states, and that walk also notes
 * whether any alarm countdown is armed. Next comes the exchange countdown, then the station alarm
 * countdowns (only when one was armed), then every call's countdown. All of it runs under
 * RunLoggingExceptions, so an exception becomes a log line and the countdowns changed before it
 * stay changed.
 */
#include "engine/alarm_monitor.h"

#include <fmt/format.h>

#include "engine/countdown.h"
#include "engine/device_numbers.h"
#include "engine/guarded.h"

namespace talkgate {

namespace {

// These are the line event codes for the alarm monitor: 10 when a station is unreachable and 11
// when it is reachable.
constexpr std::int32_t kLineError = 10;
constexpr std::int32_t kLineOk = 11;

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

// Icon-map line states; true when some station's alarm-monitor countdown is armed.
bool RefreshIconMap(StationList& stations, HostEventSenders& senders, const TranslatorLog& log) {
  bool alarm_armed = false;
  for (StationEntry& station : stations) {
    // The check is made before AnnounceLineEvents counts the countdown down, so a countdown of 1
    // still counts as armed and can fire this same poll.
    alarm_armed |= station.alarm_countdown > 0;
    if (!CountDown(station.icon_countdown)) continue;
    // Re-arming the countdown makes the station's line state repeat every kIconRefreshPolls polls.
    station.icon_countdown = kIconRefreshPolls;
    log.debug([&] {
      return fmt::format("UpdateAlarmMonitor. Update System Status Tree / Icon Map with device: {}. Reachable: {}",
                         station.station, TrueOrFalse(station.reachable));
    });
    // The icon map takes 0 as line OK and 1 as line error.
    senders.SendLineErrorToIconMap(StationDevice(station.station), station.reachable ? 0 : 1);
  }
  return alarm_armed;
}

void RefreshExchange(std::int32_t& exchange_countdown, LinkState link_state, HostEventSenders& senders,
                     const TranslatorLog& log) {
  if (!CountDown(exchange_countdown)) return;
  // The countdown is re-armed even while the link is down, so the next try waits a full period.
  exchange_countdown = kIconRefreshPolls;
  if (link_state != LinkState::TalkgateInitCompleted) return;
  log.debug("UpdateAlarmMonitor. Set System Status Tree Error off for Exchange.");
  senders.SendLineErrorToIconMap(0, 0);
}

void AnnounceLineEvents(StationList& stations, HostEventSenders& senders, const TranslatorLog& log) {
  for (StationEntry& station : stations) {
    if (!CountDown(station.alarm_countdown)) continue;
    log.debug([&] {
      return fmt::format("UpdateAlarmMonitor. Update Main Alarm Monitor with device: {}.Reachable: {}",
                         station.station, TrueOrFalse(station.reachable));
    });
    senders.SendExchangeErrorToAlarmMonitor(StationDevice(station.station), station.reachable ? kLineOk : kLineError);
  }
}

void AnnounceCall(const CallEntry& call, HostEventSenders& senders, const TranslatorLog& log) {
  log.debug([&] {
    return fmt::format("UpdateAlarmMonitor. System Status Tree/Icon Map: Src: {}. Dst: {}. State: {}.", call.caller,
                       call.called, CallStateName(call.state));
  });
  const std::int16_t caller = StationDevice(call.caller);
  const std::int32_t called = CalledDevice(call.called);
  switch (call.state) {
    case call_state::kRinging:
      senders.SendPrivateCallToAlarmMonitor(caller, called);
      break;
    case call_state::kInCall:
      senders.SendConnectedStateToIconMap(caller, 1);
      // On the icon map, both ends of an established call are marked connected, and the called
      // party is addressed as a station device.
      senders.SendConnectedStateToIconMap(StationDevice(call.called), 1);
      senders.SendCallEstablishedToAlarmMonitor(caller, called);
      break;
    case call_state::kQueued:
      senders.SendQueuedStateToIconMap(caller, 1);
      senders.SendCallQueuedToAlarmMonitor(caller, called);
      break;
    // These states send nothing.
    case call_state::kUndefined:
    case call_state::kIdle:
    case call_state::kInit:
    case call_state::kEnded:
      break;
    default:
      // States outside the list are logged whatever the debug switch says, and nothing is sent.
      log.always(fmt::format("UpdateAlarmMonitor. System Status Tree/Icon Map: Unknown calling state: {}.", call.state));
  }
}

}  // namespace

void UpdateAlarmMonitor(StationList& stations, CallList& calls, std::int32_t& exchange_countdown,
                        LinkState link_state, HostEventSenders& senders, const TranslatorLog& log) noexcept {
  RunLoggingExceptions(log, "UpdateAlarmMonitor. Exception: ", "UpdateAlarmMonitor. Exception: ...", [&] {
    const bool alarm_armed = RefreshIconMap(stations, senders, log);
    RefreshExchange(exchange_countdown, link_state, senders, log);
    if (alarm_armed) AnnounceLineEvents(stations, senders, log);
    // Each call's countdown is counted down every poll, and a call is announced only on the poll
    // its countdown runs out.
    for (CallEntry& call : calls)
      if (CountDown(call.countdown)) AnnounceCall(call, senders, log);
  });
}

}  // namespace talkgate
