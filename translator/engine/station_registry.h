// Station registry: the stations the platform has reported and whether each is
// reachable. The registry tells the host nothing itself (save a station leaving an
// established call): it arms the entries' countdowns, which UpdateAlarmMonitor turns
// into line-state notifications.
//
// Thread safety: the caller holds the station-list lock, and for
// HandleSIPupdateRegistrations the call-list lock as well (taken after it).
#pragma once

#include "common/translator_log.h"
#include "engine/call_list.h"
#include "engine/internal_event.h"
#include "engine/station_list.h"
#include "events/host_event_senders.h"

namespace talkgate {

// Applies the complete list of registered stations (Event_DevicesRegistered): known
// stations take the reported reachability, new ones are added with their icon-map
// line state due in 100 polls. Never throws: a failure is written to the log, and the
// stations handled before it keep their effect.
void HandleDevicesRegistered(StationList& stations, const InternalEvent& event, const TranslatorLog& log) noexcept;

// Applies registration changes (Event_DeviceRegisteredUpdate): a deregistration makes
// the line error due on the next run of UpdateAlarmMonitor, a registration makes the
// line OK due in 20 runs. Never throws, as above.
void HandleSIPupdateRegistrations(StationList& stations, CallList& calls, const InternalEvent& event,
                                  HostEventSenders& senders, const TranslatorLog& log) noexcept;

}  // namespace talkgate
