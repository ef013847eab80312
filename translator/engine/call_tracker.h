// Call tracking: the call-leg events of the platform's "callee" legs create, update
// and delete the entries of the call list. The end of a call and a call leaving a
// queue are told to the host at once; the states that announce a call (ringing,
// established, queued) only arm the entry's countdown, and UpdateAlarmMonitor
// announces them when it runs out.
//
// Thread safety: the caller holds the call-list lock.
#pragma once

#include "common/translator_log.h"
#include "engine/call_list.h"
#include "engine/internal_event.h"
#include "events/host_event_senders.h"

namespace talkgate {

// Applies one Event_CallLegState. Never throws: a failure is written to the log.
void HandleCallLegStateUpdate(CallList& calls, const InternalEvent& event, HostEventSenders& senders,
                              const TranslatorLog& log) noexcept;

}  // namespace talkgate
