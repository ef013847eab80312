// CallBook: the calls in progress as the console learns them from the alarm-monitor
// events: ringing, established and queued calls are entered or updated, a call that
// is disconnected or removed from its queue leaves (a queued call that is answered
// comes back as established). Keyed by caller and called station, as the translator
// keys its own calls.
//
// Thread safety: none; the owner serialises access.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "host_event.h"

namespace host_console {

enum class CallState { Ringing, Established, Queued };

std::string_view call_state_name(CallState state);

struct KnownCall {
  CallState state;
  std::chrono::system_clock::time_point since;  // when it reached this state
};

class CallBook {
 public:
  // Station numbers (device - 1), caller first.
  using Parties = std::pair<std::int32_t, std::int32_t>;

  // True when the event changed the book.
  bool apply(const HostEvent& event);

  const std::map<Parties, KnownCall>& calls() const { return calls_; }

 private:
  std::map<Parties, KnownCall> calls_;
};

}  // namespace host_console
