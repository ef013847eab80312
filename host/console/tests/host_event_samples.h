// Host events as the translator's senders make them, built by hand for the console's
// own tests: status changes for the icon map and intercom call events for the alarm
// monitor. Devices are station number + 1 (0: the exchange).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "host_event.h"
#include "talkgate/host_records.h"

namespace host_console::test {

// 2024-05-01 12:34:56.789 UTC
inline const std::chrono::system_clock::time_point kSampleTime =
    std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(12) + std::chrono::minutes(34) +
    std::chrono::seconds(56) + std::chrono::milliseconds(789);

// A widened message laid out by hand: the record's first 52 bytes with size 216, then
// the 32-bit words given by offset.
HostEvent widened_event(talkgate::_VRTMESSAGE header, const std::map<std::size_t, std::uint32_t>& words,
                        std::uint64_t poll);

// A widened status change: status type 0 (line: 1 ok, 0 error), 110, 111 or 113.
HostEvent status_event(std::int16_t device, std::uint32_t status_type, std::uint32_t status, std::uint64_t poll = 1);

// An intercom call event (event class 10, intercom data) between two stations, such as
// 2 "Call to Private Subscriber", 4 disconnected, 15 established, 19 queued, 21 removed.
HostEvent call_event(std::int16_t event_id, std::int32_t caller, std::int32_t called, std::uint64_t poll = 1);

// Event class 10/20: "Line OK detected [N]" (code 11) or "Line error detected [N]".
HostEvent line_alarm_event(std::int32_t station, std::uint32_t line_code, std::uint64_t poll = 1);

}  // namespace host_console::test
