// The console's two forms of a host event: a readable line for an operator, and one
// JSON object per event for programs. Pure functions of the event: no I/O, no clock.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "host_event.h"

namespace host_console {

// How the console names what an event is.
enum class EventKind {
  Alarm,    // alarm-monitor event with its text
  Status,   // status change for the status tree and icon map (widened, status data)
  Message,  // any other widened message, such as the template's panel events
  Display,  // display text
};

EventKind kind_of(const HostEvent& event);

// The time of day, local, to the millisecond: "14:02:11.532".
std::string local_clock(std::chrono::system_clock::time_point when);
std::string_view kind_name(EventKind kind);

// One line, without its line end. Time of arrival in local time; for example
//   14:02:11.532  poll 17     alarm    10/2  device 11  intercom 21  serial 5  "Call to Private Subscriber [10 -> 20]"
//   14:02:11.533  poll 17     status   device 11  line ok
//   14:02:15.004  poll 40     message  4/76 panel offline  serial 9
std::string format_readable(const HostEvent& event);

// One JSON object, without its line end: "poll", "received" (UTC, ISO 8601), "kind",
// "via" (the sink operation), every non-zero record field by name, "text" (and for a
// widened message "text2" and "value" when set), and "bytes", the record in hex.
std::string format_json(const HostEvent& event);

}  // namespace host_console
