// Topic events as the platform publishes them: the positional argument list of a
// call-leg state change and of a station registration, as JSON text.
#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace talkgate::bench {

inline std::string CallLegArgs(std::int32_t caller, std::int32_t callee, std::int32_t call_id, const char* state) {
  return fmt::format(
      R"([{{"call_id":{},"call_type":"normal","channel":"SIP/{}-0000{}","dirno":"{}","from_dirno":"{}",)"
      R"("leg_id":{},"leg_role":"callee","priority":0,"reason":"","state":"{}","to_dirno":"{}"}}])",
      call_id, callee, call_id, callee, caller, 2 * call_id + 1, state, callee);
}

inline std::string RegistrationArgs(std::int32_t station, bool reachable) {
  return fmt::format(R"([{{"dirno":"{}","state":"{}"}}])", station, reachable ? "reachable" : "unreachable");
}

}  // namespace talkgate::bench
