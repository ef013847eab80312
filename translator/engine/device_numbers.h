// Host device numbers of stations: the station number + 1, with the wrap-around of
// 32-bit arithmetic, so that a hostile station number such as 2147483647 gives a
// device number instead of an overflow.
#pragma once

#include <cstdint>

namespace talkgate {

// The device of a station as the senders' 16-bit device argument.
inline std::int16_t StationDevice(std::int32_t station) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(station) + 1u);
}

// The called party of a call event, which keeps 32 bits.
inline std::int32_t CalledDevice(std::int32_t station) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(station) + 1u);
}

}  // namespace talkgate
