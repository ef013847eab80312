// HostEvent: one call of the translator into the host's event sink, as the console
// received it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace host_console {

// The sink operation the event came through.
enum class HostEventChannel {
  AlarmMonitor,  // Vrt_DistributeVrtMessageWithTextEx: a _VRTMESSAGE and its text
  DisplayText,   // Vrt_DistributeDisplayTextMessage: a text only
  Widened,       // the 75th entry: a widened message, two optional texts and a value
};

struct HostEvent {
  HostEventChannel channel = HostEventChannel::AlarmMonitor;
  // The record's bytes as delivered: 104 for a _VRTMESSAGE, 216 for a widened
  // message, none for a display text.
  std::vector<std::uint8_t> record;
  std::string text;         // UTF-8; the first text of a widened message
  std::string second_text;  // widened messages only
  std::int32_t value = 0;   // widened messages only

  // Stamped by the console on arrival.
  std::uint64_t poll = 0;  // number of polls started when the event arrived
  std::chrono::system_clock::time_point received;
};

}  // namespace host_console
