/*
 * Applies station reports to the station list, which the engine passes in with its locks held. A
 * full accounts list overwrites the reachable flags and adds unknown stations. A registration
 * update registers or deregisters its stations one at a time and arms the countdowns that later
 * polls run down. Each handler body runs inside RunLoggingExceptions, so an exception skips the
 * event's remaining reports while the earlier ones stay applied.
 */
#include "engine/station_registry.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/countdown.h"
#include "engine/device_numbers.h"
#include "engine/guarded.h"

namespace talkgate {

namespace {

constexpr std::int32_t kRegistrationDelay = 20;  // polls from a registration to its line-OK events
constexpr std::int32_t kDeregistrationDelay = 1;  // the next run of UpdateAlarmMonitor

const char* TrueOrFalse(bool value) { return value ? "true" : "false"; }

void Deregister(StationList& stations, CallList& calls, std::int32_t number, HostEventSenders& senders,
                const TranslatorLog& log) {
  log.debug([&] { return fmt::format("UpdateRegistrations(deregister): Dir no: {}.", number); });
  log.debug([&] { return fmt::format("DeviceInfoList. No Of registrations: {}.", stations.size()); });
  StationEntry* station = stations.find(number);
  // Deregistering an unknown station does nothing, so it is not added as unreachable.
  if (!station) return;
  // Only the station's own connected state is cleared; the call itself stays.
  if (const CallEntry* call = calls.first_involving(number)) {
    log.debug([&] {
      return fmt::format("UpdateRegistrations(deregister). Dir-no in call. Call State: {}.",
                         CallStateName(call->state));
    });
    if (call->state == call_state::kInCall) senders.SendConnectedStateToIconMap(StationDevice(number), 0);
  }
  // Both countdowns are set to 1, so the station's alarm-monitor and icon-map line events come on
  // the next poll.
  station->alarm_countdown = kDeregistrationDelay;
  station->icon_countdown = kDeregistrationDelay;
  log.debug([&] { return fmt::format("UpdateRegistrations(deregister): Dir. No: {}.", number); });
  station->reachable = false;
}

void Register(StationList& stations, std::int32_t number, const TranslatorLog& log) {
  // Re-registering a known station restarts both countdowns at 20 even when it was already
  // reachable, so its line-OK events come again 20 polls later.
  if (StationEntry* station = stations.find(number)) {
    station->reachable = true;
    station->alarm_countdown = kRegistrationDelay;
    station->icon_countdown = kRegistrationDelay;
    log.debug([&] { return fmt::format("UpdateRegistrations(updated): Dir no: {}.", number); });
    log.debug([&] { return fmt::format("Device {} already in device list", number); });
    return;
  }
  log.debug([&] { return fmt::format("Insert Device {} in device list", number); });
  // A new station starts with its analytics countdown at 0.
  stations.append({number, true, kRegistrationDelay, kRegistrationDelay, 0});
}

}  // namespace

void HandleDevicesRegistered(StationList& stations, const InternalEvent& event, const TranslatorLog& log) noexcept {
  RunLoggingExceptions(log, "Exception in HandleDevicesRegistered: ", "HandleDevicesRegistered.", [&] {
    log.debug([&] { return fmt::format("HandleDevicesRegistered(): No of devices in event: {}", event.stations.size()); });
    // Room for the larger of the two counts, so a first list of 100,000 stations goes in with one
    // growth. A later list that mixes known and new stations can still make the list grow.
    stations.reserve(std::max(stations.size(), event.stations.size()));
    for (const StationReport& report : event.stations) {
      log.debug([&] {
        return fmt::format("HandleDevicesRegistered. Dir no: {}. Reachable: {}.", report.station,
                           TrueOrFalse(report.reachable));
      });
      if (StationEntry* station = stations.find(report.station)) {
        // For a known station only the reachable flag changes; its countdowns keep their values.
        station->reachable = report.reachable;
        log.debug([&] { return fmt::format("IP-Addr {} already in list of devices.", report.station); });
      } else {
        log.debug([&] { return fmt::format("IP-Addr {} NOT found. Insert in list of devices.", report.station); });
        // A new station gets an alarm countdown of 0 and an icon countdown of kIconRefreshPolls,
        // unlike Register, which arms both at 20.
        stations.append({report.station, report.reachable, 0, kIconRefreshPolls, 0});
      }
    }
  });
}

void HandleSIPupdateRegistrations(StationList& stations, CallList& calls, const InternalEvent& event,
                                  HostEventSenders& senders, const TranslatorLog& log) noexcept {
  RunLoggingExceptions(log, "Exception in HandleSIPupdateRegistrations: ", "HandleSIPupdateRegistrations.", [&] {
    log.debug([&] { return fmt::format("HandleUpdateRegistrations: No of Devices: {}", event.stations.size()); });
    for (const StationReport& report : event.stations) {
      // Reports are applied in order, so a station listed twice ends in the state of its last
      // report.
      if (report.reachable)
        Register(stations, report.station, log);
      else
        Deregister(stations, calls, report.station, senders, log);
    }
  });
}

}  // namespace talkgate
