// How the poll handles each kind of internal event: the station registry and call
// tracker under their locks, and the engine's own door, audio, platform-up,
// platform-down and status-request handling.
#include <fmt/format.h>

#include "engine/call_tracker.h"
#include "engine/countdown.h"
#include "engine/device_numbers.h"
#include "engine/guarded.h"
#include "engine/station_registry.h"
#include "engine/translation_engine.h"

namespace talkgate {

namespace {

constexpr std::int32_t kDoorOpeningFunction = 6;  // intercom function of a door-opening request
constexpr std::int32_t kAnalyticIconPolls = 100;  // an audio detection's icon stays on this long
constexpr std::int32_t kDownEventsBeforeRestart = 12;  // further platform-down events before the link restarts

}  // namespace

// The station lock is held for the whole list, so no station walk under that lock sees a list only
// partly applied.
void TranslationEngine::HandleDevicesRegistered(const InternalEvent& event) {
  std::lock_guard station_lock(m_StationMutex);
  talkgate::HandleDevicesRegistered(m_Stations, event, m_Log);
}

void TranslationEngine::HandleSIPupdateRegistrations(const InternalEvent& event) {
  std::lock_guard station_lock(m_StationMutex);
  // The station lock is taken before the call lock; any other path that holds both must take them
  // in this order to avoid deadlock.
  std::lock_guard call_lock(m_CallMutex);
  talkgate::HandleSIPupdateRegistrations(m_Stations, m_Calls, event, m_Senders, m_Log);
}

void TranslationEngine::HandleCallLegStateUpdate(const InternalEvent& event) {
  std::lock_guard call_lock(m_CallMutex);
  talkgate::HandleCallLegStateUpdate(m_Calls, event, m_Senders, m_Log);
}

void TranslationEngine::CountDownAnalyticIcons() {
  std::lock_guard station_lock(m_StationMutex);
  // Every poll steps each station's analytic countdown; when CountDown returns true, the station's
  // analytics icon is set to 0.
  for (StationEntry& station : m_Stations)
    if (CountDown(station.analytic_countdown)) m_Senders.SendAnalyticEventToIconMap(StationDevice(station.station), 0);
}

void TranslationEngine::HandleOpenDoor(const InternalEvent& event) {
  m_Log.debug("Vrt_PollPanelForEvents(): Open Door Event.");
  // The door station comes from event.station, mapped to a device number; the source station is
  // only carried in the event.
  m_Senders.SendCallIntercomFunctionToAlarmMonitor(StationDevice(event.station), kDoorOpeningFunction);
}

void TranslationEngine::HandleAudioDetection(const InternalEvent& event) {
  m_Log.debug("Vrt_PollPanelForEvents(): Audio Event Detected.");
  m_Log.debug([&] {
    return fmt::format("UCT-time:{}. Event:{}. From:{}. Name:{}. Probability:{}", event.time, event.eventName,
                       event.from, event.fromName, event.probability);
  });
  // A failure here is only this detection's: the drain goes on with the next event.
  RunLoggingExceptions(m_Log, "Vrt_PollPanelForEvents. Exception:", "Vrt_PollPanelForEvents. Exception ...", [&] {
    std::lock_guard station_lock(m_StationMutex);
    // A detection from a station missing from the registry is dropped without a log line.
    StationEntry* station = m_Stations.find(event.from);
    if (!station) return;
    // Position i in kAudioEvents picks the code at m_AudioEventCodes position i, so the two must
    // line up by index. The first name that matches wins, and an unmatched name sends nothing.
    for (std::size_t i = 0; i < kAudioEvents.size(); ++i) {
      if (event.eventName != kAudioEvents[i].event_name) continue;
      const std::int16_t device = StationDevice(station->station);
      m_Senders.SendCallIntercomFunctionToAlarmMonitor(device, m_AudioEventCodes.get(i));
      m_Senders.SendAnalyticEventToIconMap(device, 1);
      // A new detection restarts the 100-poll countdown, even while the icon is already on.
      station->analytic_countdown = kAnalyticIconPolls;
      return;
    }
  });
}

void TranslationEngine::HandlePlatformUp() {
  m_Log.debug("Vrt_PollPanelForEvents(): Connect Platform is up event.");
  // The link state goes back to SessionIsOpened from whatever state it was in,
  // TalkgateInitCompleted included.
  set_link_state(LinkState::SessionIsOpened);
  m_Senders.SendTextToAlarmMonitor("Connect Platform is up");
  m_Senders.SendLineErrorToIconMap(0, 0);
  m_ExchangeCountdown = kIconRefreshPolls;
}

void TranslationEngine::HandlePlatformDown() {
  m_Log.debug("Vrt_PollPanelForEvents(): Connect Platform is down event.");
  // Only the first down event after any other state marks every station unreachable and reports
  // once to the alarm monitor and the icon map. Later down events only count.
  if (link_state() != LinkState::TalkgateDown) {
    m_PlatformDownCounter = 0;
    set_link_state(LinkState::TalkgateDown);
    m_Log.debug("Vrt_PollPanelForEvents(): All Devices set as unreachable.");
    std::lock_guard station_lock(m_StationMutex);
    for (StationEntry& station : m_Stations) station.reachable = false;
    m_Senders.SendTextToAlarmMonitor("Connect Platform is down");
    m_Senders.SendLineErrorToIconMap(0, 1);
    m_ExchangeCountdown = 0;
    return;
  }
  // For example, after the event that set TalkgateDown, the 12th further event brings the counter
  // to 12 and restarts the link. The counter then returns to 0, so the next restart takes another
  // 12 events. The link state itself stays TalkgateDown here.
  ++m_PlatformDownCounter;
  m_Log.always(fmt::format("ConnectPlatformIsDownCounter:{}", m_PlatformDownCounter));
  if (m_PlatformDownCounter < kDownEventsBeforeRestart) return;
  // Both take the list locks themselves: none may be held here.
  m_Link.CloseWampCommunication();
  m_Link.ReInitWampCommunication();
  m_PlatformDownCounter = 0;
}

void TranslationEngine::HandleStatusRequest() {
  m_Log.debug("Vrt_PollPanelForEvents(): System Status Request Event from Vorta.");
  // Before initialisation completes, a status request gets no answer at all, not even a down
  // report.
  if (link_state() != LinkState::TalkgateInitCompleted) return;
  m_Senders.SendTextToAlarmMonitor("Connect Platform is up");
  m_Senders.SendLineErrorToIconMap(0, 0);
  m_ExchangeCountdown = kIconRefreshPolls;
  m_Log.debug("Vrt_PollPanelForEvents(): Check if staions are reachable.");
  // Each unreachable station is announced again as a deregistration, later in this drain.
  std::lock_guard station_lock(m_StationMutex);
  // The push takes only the queue lock, so it may run while the station lock is held.
  for (const StationEntry& station : m_Stations) {
    if (station.reachable) continue;
    m_Log.debug([&] { return fmt::format("Vrt_PollPanelForEvents(): Set station {} as unreachable.", station.station); });
    InternalEvent deregistration;
    deregistration.kind = EventKind::Event_DeviceRegisteredUpdate;
    // A report with reachable false sends HandleSIPupdateRegistrations down its deregister path.
    // That path restarts the station's countdowns and may clear the connected state of an in-call
    // station.
    deregistration.stations.push_back({station.station, false});
    m_Queue.push(std::move(deregistration));
  }
}

}  // namespace talkgate
