// Fuzzes the procedure results (rpc_callback): the station-accounts answer, the
// network-interface answer and the answers the translator ignores, followed by the
// poll that hands a new station list to the station registry and the host. The first
// byte of the input picks the procedure; the rest is the positional list as JSON text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine_harness.h"

namespace {

constexpr std::array<std::string_view, 4> kProcedures = {
    talkgate::fuzz::kDeviceAccounts,
    "com.quillon.system.info.addresses",
    "com.quillon.calls.post",
    "com.quillon.calls.call.delete",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view procedure = kProcedures[data[0] % kProcedures.size()];
  const std::string_view args(reinterpret_cast<const char*>(data + 1), size - 1);
  talkgate::fuzz::EngineHarness harness;
  harness.engine().rpc_callback_json(procedure, args);
  harness.engine().Poll();
  harness.engine().Poll();
  return 0;
}
