// Reading back what the intake or the result dispatch queued: each internal event as
// one line naming its kind and every field that differs from a new record's.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/event_queue.h"

namespace talkgate::test {

inline std::string DescribeEvent(const InternalEvent& event) {
  std::string text = "kind=" + std::to_string(static_cast<int>(event.kind));
  const auto number = [&](const char* name, std::int32_t value) {
    if (value != 0) text += fmt::format(" {}={}", name, value);
  };
  const auto string = [&](const char* name, const std::string& value) {
    if (!value.empty()) text += fmt::format(" {}='{}'", name, value);
  };
  number("from", event.from);
  number("station", event.station);
  number("callState", event.callState);
  number("callId", event.callId);
  string("callType", event.callType);
  string("fromName", event.fromName);
  string("doorName", event.doorName);
  string("time", event.time);
  string("eventName", event.eventName);
  string("probability", event.probability);
  if (!event.stations.empty()) {
    text += " stations=";
    for (const auto& report : event.stations) text += fmt::format("{}{}", report.station, report.reachable ? "+" : "-");
  }
  return text;
}

// Empties `queue`, describing each event.
inline std::vector<std::string> TakeAll(EventQueue& queue) {
  std::vector<std::string> events;
  while (InternalEvent* event = queue.front()) {
    events.push_back(DescribeEvent(*event));
    queue.pop_front();
  }
  return events;
}

}  // namespace talkgate::test
