// Platform events through the translator, against parsing the same bytes with
// Boost.JSON alone (the floor):
// - intake: subscribe_callback per call-leg and per registration payload (the JSON
//   text form: parse, recognise, queue), the queue drained untimed;
// - full path: intake, then the polls that drain the queue into the call tracker or the
//   station registry, UpdateAlarmMonitor and the senders into a discarding host; debug
//   switch off, so only the lines that are written whatever the switch reach the log
//   (one per call-leg event: "This is a nromal call."), into a fresh day file.
// Floor and translator run in one process; run with random interleaving so that both
// see the same machine.
#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "platform_payloads.h"
#include "scratch_drive_c.h"

namespace talkgate::bench {
namespace {

constexpr std::uint64_t kSubscription = 7;
constexpr std::int64_t kDrainEvery = 1000;

const std::string& CallLeg() {
  static const std::string text = CallLegArgs(1000, 1001, 4711, "ringing");
  return text;
}
const std::string& Registration() {
  static const std::string text = RegistrationArgs(1001, true);
  return text;
}
const std::string& PayloadOf(const benchmark::State& state) {
  return state.range(0) == 0 ? CallLeg() : Registration();
}

void ParseFloor(benchmark::State& state) {
  const std::string& text = PayloadOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(text));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseFloor)->ArgName("registration")->Arg(0)->Arg(1);

void Intake(benchmark::State& state) {
  const std::string& text = PayloadOf(state);
  ScratchDriveC drive;
  BenchEngine bench;
  std::int64_t queued = 0;
  for (auto _ : state) {
    bench.engine.subscribe_callback_json(kSubscription, text);
    if (++queued == kDrainEvery) {
      state.PauseTiming();
      bench.engine.Poll();
      queued = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Intake)->ArgName("registration")->Arg(0)->Arg(1);

// One round of the full path: every call goes through ringing, in_call and ended, or
// every station deregisters and registers again; a poll after each step.
struct Round {
  std::vector<std::vector<std::string>> steps;

  std::size_t events() const {
    std::size_t count = 0;
    for (const auto& step : steps) count += step.size();
    return count;
  }
};

constexpr std::int32_t kCallsPerRound = 100;
constexpr std::int32_t kStationsPerRound = 100;

Round CallRound() {
  Round round;
  for (const char* call_state : {"ringing", "in_call", "ended"}) {
    auto& step = round.steps.emplace_back();
    for (std::int32_t i = 0; i < kCallsPerRound; ++i) step.push_back(CallLegArgs(1000 + 2 * i, 1001 + 2 * i, i, call_state));
  }
  return round;
}

Round RegistrationRound() {
  Round round;
  for (const bool reachable : {false, true}) {
    auto& step = round.steps.emplace_back();
    for (std::int32_t i = 0; i < kStationsPerRound; ++i) step.push_back(RegistrationArgs(1000 + i, reachable));
  }
  return round;
}

Round RoundOf(const benchmark::State& state) { return state.range(0) == 0 ? CallRound() : RegistrationRound(); }

void FullPathFloor(benchmark::State& state) {
  const Round round = RoundOf(state);
  for (auto _ : state)
    for (const auto& step : round.steps)
      for (const std::string& text : step) benchmark::DoNotOptimize(boost::json::parse(text));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(round.events()));
}
BENCHMARK(FullPathFloor)->ArgName("registration")->Arg(0)->Arg(1);

void FullPath(benchmark::State& state) {
  const Round round = RoundOf(state);
  ScratchDriveC drive;
  BenchEngine bench;
  bench.engine.rpc_callback(kDeviceAccounts, StationAccounts(1000));
  bench.engine.Poll();
  const std::uint32_t records_before = bench.channel.records();
  for (auto _ : state) {
    for (const auto& step : round.steps) {
      for (const std::string& text : step) bench.engine.subscribe_callback_json(kSubscription, text);
      bench.engine.Poll();
    }
  }
  const auto events = state.iterations() * static_cast<std::int64_t>(round.events());
  state.SetItemsProcessed(events);
  state.counters["records_per_event"] =
      static_cast<double>(bench.channel.records() - records_before) / static_cast<double>(events);
}
BENCHMARK(FullPath)->ArgName("registration")->Arg(0)->Arg(1);

// The line every call-leg event writes whatever the debug switch, alone: what the full
// path of call legs pays for it, measured beside it.
void CallTypeLine(benchmark::State& state) {
  ScratchDriveC drive;
  const TranslatorLog log(DebugLog::Instance(), 1, false);
  for (auto _ : state) log.always("This is a nromal call.");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CallTypeLine);

}  // namespace
}  // namespace talkgate::bench

BENCHMARK_MAIN();
