// UpdateAlarmMonitor: the refresher that ends every poll. It counts down the line
// countdowns of the stations, the exchange countdown and the call countdowns, and sends
// the notification of each one that runs out: station line states to the icon map
// (re-armed to repeat every 100 polls), the exchange's line OK while the link is up,
// a station's line event to the alarm monitor, and a call's announcement.
//
// Thread safety: the caller holds the station-list lock and then the call-list lock.
// Each list is walked once per run (the stations a second time only when an
// alarm-monitor countdown is armed), and nothing is allocated unless something fires.
#pragma once

#include <cstdint>

#include "common/translator_log.h"
#include "engine/call_list.h"
#include "engine/internal_event.h"
#include "engine/station_list.h"
#include "events/host_event_senders.h"

namespace talkgate {

// `exchange_countdown` is the translator's; `link_state` decides whether the exchange's
// line OK is sent when it runs out. Never throws: a failure is written to the log, and
// the entries handled before it keep their new countdowns.
void UpdateAlarmMonitor(StationList& stations, CallList& calls, std::int32_t& exchange_countdown,
                        LinkState link_state, HostEventSenders& senders, const TranslatorLog& log) noexcept;

}  // namespace talkgate
