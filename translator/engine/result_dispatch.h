// Result dispatch: what the platform answers to the translator's procedure calls. The
// station-accounts answer becomes one Event_DevicesRegistered on the queue; the
// network-interface answer is only written to the log; other answers change nothing.
//
// Thread safety: stateless; runs on the WAMP library's event thread and touches
// nothing but the queue, whose push takes the queue lock.
#pragma once

#include <string_view>

#include "common/translator_log.h"
#include "engine/event_queue.h"
#include "engine/procedure_result.h"

namespace talkgate {

// The work of rpc_callback: routes `result` by the URI of the procedure called.
void DispatchProcedureResult(std::string_view uri, const ProcedureResult& result, const TranslatorLog& log,
                             EventQueue& queue);

// The station accounts: every array of the positional list, read as one list, gives
// one event with a (station number, reachable) pair per account. A malformed answer is
// written to the log and queues nothing.
void rpc_callback_DevicesRegistered(const ProcedureResult& result, const TranslatorLog& log,
                                    EventQueue& queue) noexcept;

// The platform's network interfaces, written to the log whatever the debug switch says.
void rpc_callback_InfoAddresses(const ProcedureResult& result, const TranslatorLog& log) noexcept;

}  // namespace talkgate
