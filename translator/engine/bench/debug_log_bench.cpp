// What the translator's debug log costs: lines per second with the debug switch on
// (each line opens, appends, flushes and closes the day file), and a line that the
// switch suppresses. The argument of the line counts how often it is formatted: with
// the switch off the count must stay 0, so no text is composed at all.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>

#include "common/translator_log.h"
#include "scratch_drive_c.h"

namespace talkgate::bench {

// A station number that counts its own formatting.
struct CountedStation {
  std::int32_t number;
  static inline std::int64_t formatted = 0;
};

}  // namespace talkgate::bench

template <>
struct fmt::formatter<talkgate::bench::CountedStation> : fmt::formatter<std::int32_t> {
  auto format(const talkgate::bench::CountedStation& station, fmt::format_context& context) const {
    ++talkgate::bench::CountedStation::formatted;
    return fmt::formatter<std::int32_t>::format(station.number, context);
  }
};

namespace talkgate::bench {
namespace {

void DebugLine(benchmark::State& state) {
  const bool switch_on = state.range(0) != 0;
  ScratchDriveC drive;
  const TranslatorLog log(DebugLog::Instance(), 1, switch_on);
  CountedStation::formatted = 0;
  CountedStation station{1000};
  for (auto _ : state) {
    log.debug([&] { return fmt::format("UpdateRegistrations(updated): Dir no: {}.", station); });
    ++station.number;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["formatted_per_line"] =
      static_cast<double>(CountedStation::formatted) / static_cast<double>(state.iterations());
}
BENCHMARK(DebugLine)->ArgName("switch_on")->Arg(1)->Arg(0);

}  // namespace
}  // namespace talkgate::bench

BENCHMARK_MAIN();
