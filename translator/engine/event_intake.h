// Event intake: what the platform publishes on its four topics becomes internal
// events. Each object of an event's positional list is one payload, recognised by its
// keys; elements of other JSON types are skipped.
//
// Thread safety: stateless; runs on the WAMP client's event thread and touches nothing
// but the queue, whose push takes the queue lock.
#pragma once

#include <cstdint>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "common/translator_log.h"
#include "engine/event_queue.h"

namespace talkgate {

// The work of subscribe_callback: queues one internal event per recognised payload,
// in list order. A value of the wrong JSON type throws and ends the list there; the
// events of earlier payloads stay queued.
void TakeTopicEvent(std::uint64_t subscription_id, const boost::json::array& args, const boost::json::object& kwargs,
                    const TranslatorLog& log, EventQueue& queue);

}  // namespace talkgate
