/*
 * Turns link states, event kinds and call-state codes into the names the log writes. Each value
 * indexes a fixed name table whose positions match the numeric values, and a value outside its
 * table gives an "*** Unknown" text carrying the number.
 */
#include "engine/internal_event.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace talkgate {

namespace {

// A name's position is its enumerator's value, so a new enumerator needs its name at the matching
// position and a larger array size, or it logs as unknown.
constexpr std::array<std::string_view, 11> kLinkStateNames{
    "Closed",
    "TalkgateDown",
    "SessionIsOpened",
    "RequestingAddresses",
    "RequestingDevicesRegistered",
    "SubscribingCallLegUpdate",
    "SubscribingCallStateUpdate",
    "SubscribingDeviceRegisteredUpdate",
    "SubscribingOpenDoorRequestUpdate",
    "SubscribingAudioEventDetection",
    "TalkgateInitCompleted",
};

constexpr std::array<std::string_view, 12> kEventKindNames{
    "Event_NoType",
    "Event_DevicesRegistered",
    "Event_DeviceRegisteredUpdate",
    "Event_CallStateSubscriptionACK",
    "Event_CallQueueSubscriptionACK",
    "Event_DevicesREgisteredSubscriptionACK",
    "Event_CallLegState",
    "Event_OpenDoorStatus",
    "Event_AudioEventDetection",
    "Event_ConnetPlatformIsDown",
    "Event_ConnetPlatformIsUp",
    "Event_Vrt_GetSystemStatus",
};

// Indexed by call_state code, so "queued" sits last at 6 here, although CallStateCodeOf lists it
// before "ended".
constexpr std::array<std::string_view, 7> kCallStateNames{
    "undefined", "idle", "init", "ringing", "in_call", "ended", "queued",
};

template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, std::int32_t value, std::string_view unknown) {
  // The sign test comes first, so a negative value never reaches the cast. For example, 11 against
  // the 11 link-state names gives "*** Unknown state: 11".
  if (value >= 0 && static_cast<std::size_t>(value) < N) return std::string(names[static_cast<std::size_t>(value)]);
  return fmt::format("*** Unknown {}: {}", unknown, value);
}

}  // namespace

std::string LinkStateName(LinkState state) {
  return NameOf(kLinkStateNames, static_cast<std::int32_t>(state), "state");
}

std::string EventKindName(EventKind kind) { return NameOf(kEventKindNames, static_cast<std::int32_t>(kind), "event"); }

// Link states and call states share the "state" label, so an unknown line does not tell which
// table missed.
std::string CallStateName(std::int32_t state) { return NameOf(kCallStateNames, state, "state"); }

}  // namespace talkgate
