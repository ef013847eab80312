// The widened message that status changes travel in: built from a _VRTMESSAGE and
// handed to the host sink's extended message operation (its 75th entry).
#pragma once

#include <functional>

#include "talkgate/host_interfaces.h"

namespace talkgate {

// The first 52 bytes copied (sl_Size 216), byte 52 zero, the event data from 56; for
// status data the status is laid out anew: 56 type, 64 status, 68 zero, 72 the text.
WidenedVrtMessage Widen(const _VRTMESSAGE& message);

// Delivers `message` widened. A message of type 0 with serial number 0 and device type
// other than 1 takes a serial number from `next_serial`. Fails at once with a null sink.
HRESULT DistributeWidened(IHostEventSink* sink, const _VRTMESSAGE& message,
                          const std::function<std::uint32_t()>& next_serial);

}  // namespace talkgate
