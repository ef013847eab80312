// Countdowns of the engine: signed 32-bit poll counters, idle at 0 or below.
#pragma once

#include <cstdint>

namespace talkgate {

// A line state on the icon map (a station's, or the exchange's while the link is up)
// is re-sent this many polls apart.
inline constexpr std::int32_t kIconRefreshPolls = 100;

// One run of a countdown's owner: a positive countdown is decremented; true when
// that decrement reached 0, which is when its action fires.
inline bool CountDown(std::int32_t& countdown) { return countdown > 0 && --countdown == 0; }

}  // namespace talkgate
