// The link states, the internal event kinds and the internal event record that the
// platform callbacks queue and the poll cycle handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talkgate {

enum class LinkState : std::int32_t {
  Closed = 0,
  TalkgateDown = 1,
  SessionIsOpened = 2,
  RequestingAddresses = 3,
  RequestingDevicesRegistered = 4,
  SubscribingCallLegUpdate = 5,
  SubscribingCallStateUpdate = 6,
  SubscribingDeviceRegisteredUpdate = 7,
  SubscribingOpenDoorRequestUpdate = 8,
  SubscribingAudioEventDetection = 9,
  TalkgateInitCompleted = 10,
};

enum class EventKind : std::int32_t {
  Event_NoType = 0,
  Event_DevicesRegistered = 1,
  Event_DeviceRegisteredUpdate = 2,
  Event_CallStateSubscriptionACK = 3,
  Event_CallQueueSubscriptionACK = 4,
  Event_DevicesREgisteredSubscriptionACK = 5,
  Event_CallLegState = 6,
  Event_OpenDoorStatus = 7,
  Event_AudioEventDetection = 8,
  Event_ConnetPlatformIsDown = 9,
  Event_ConnetPlatformIsUp = 10,
  Event_Vrt_GetSystemStatus = 11,
};

// Call-state codes of a call leg.
namespace call_state {
inline constexpr std::int32_t kUndefined = 0;
inline constexpr std::int32_t kIdle = 1;
inline constexpr std::int32_t kInit = 2;
inline constexpr std::int32_t kRinging = 3;
inline constexpr std::int32_t kInCall = 4;
inline constexpr std::int32_t kEnded = 5;
inline constexpr std::int32_t kQueued = 6;
}  // namespace call_state

// Names as the log writes them; values out of range give "*** Unknown state: N" and
// "*** Unknown event: N".
std::string LinkStateName(LinkState state);
std::string EventKindName(EventKind kind);
std::string CallStateName(std::int32_t state);

struct StationReport {
  std::int32_t station = 0;
  bool reachable = false;
};

// One internal event, held by value in the queue. A new record has every number 0,
// every text empty and no stations.
struct InternalEvent {
  std::vector<StationReport> stations;  // kinds 1 and 2
  EventKind kind = EventKind::Event_NoType;
  std::int32_t from = 0;       // calling station (6), source station (7, 8)
  std::int32_t station = 0;    // station of a call leg (6), door station (7)
  std::int32_t callState = 0;  // kind 6
  std::int32_t callId = 0;     // kind 6
  std::string callType;        // kind 6
  std::string fromName;        // kinds 7, 8
  std::string doorName;        // kind 7
  std::string time;            // kind 8
  std::string eventName;       // kind 8
  std::string probability;     // kind 8
};

}  // namespace talkgate
