// What one host event costs the translator: a status record and an alarm-monitor record
// with text, sent into a discarding host, on the production clock and on a fixed one
// (the difference is what reading the time costs per record).
#include <benchmark/benchmark.h>

#include <chrono>

#include "discarding_host.h"

namespace talkgate::bench {
namespace {

std::chrono::system_clock::time_point FixedTime() { return std::chrono::system_clock::time_point{}; }

struct Senders {
  DiscardingChannel channel;
  TranslatorLog log{DebugLog::Instance(), 1, false};
  HostEventSenders senders;
  explicit Senders(bool fixed_clock)
      : senders(channel, log, fixed_clock ? HostEventSenders::Clock(FixedTime) : HostEventSenders::Clock(TickClockNow)) {}
};

void StatusRecord(benchmark::State& state) {
  Senders bench(state.range(0) != 0);
  std::int16_t device = 1;
  for (auto _ : state) bench.senders.SendLineErrorToIconMap(++device, 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StatusRecord)->ArgName("fixed_clock")->Arg(0)->Arg(1);

void TextRecord(benchmark::State& state) {
  Senders bench(state.range(0) != 0);
  std::int16_t device = 1;
  for (auto _ : state) bench.senders.SendCallEstablishedToAlarmMonitor(++device, 2001);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextRecord)->ArgName("fixed_clock")->Arg(0)->Arg(1);

}  // namespace
}  // namespace talkgate::bench

BENCHMARK_MAIN();
