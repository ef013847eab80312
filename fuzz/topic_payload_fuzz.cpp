// Fuzzes the intake of topic events (subscribe_callback) and everything the poll does
// with what it queued: station registry, call tracker, door and audio alarms, host
// events. Each line of the input is the positional list of one event, as JSON text,
// and is followed by one poll, so that inputs can walk a call through its states.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine_harness.h"

namespace {

constexpr std::uint64_t kSubscription = 5512315355;
// Enough lines for any call to run its course; more only make a run slower.
constexpr int kMaxEvents = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  talkgate::fuzz::EngineHarness harness;
  for (int event = 0; event < kMaxEvents && !input.empty(); ++event) {
    const std::size_t end = input.find('\n');
    harness.engine().subscribe_callback_json(kSubscription, input.substr(0, end));
    harness.engine().Poll();
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  return 0;
}
