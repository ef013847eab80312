// What the engine costs at scale: a station-accounts answer of N stations applied (the
// result dispatch, then the poll that hands it to the registry), and single polls with
// 100,000 stations and 1,000 established calls in the lists.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_engine.h"

namespace talkgate::bench {
namespace {

void StationAccountsApplied(benchmark::State& state) {
  const ProcedureResult answer = StationAccounts(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<BenchEngine>();
    state.ResumeTiming();
    bench->engine.rpc_callback(kDeviceAccounts, answer);
    bench->engine.Poll();
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StationAccountsApplied)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr std::int64_t kStations = 100000;
constexpr std::int32_t kCalls = 1000;

void Populate(BenchEngine& bench) {
  bench.engine.rpc_callback(kDeviceAccounts, StationAccounts(kStations));
  bench.engine.Poll();
  bench.engine.WithCalls([](CallList& calls) {
    for (std::int32_t i = 0; i < kCalls; ++i) calls.append({1000 + 2 * i, 1001 + 2 * i, call_state::kInCall, i, 0});
  });
}

// Polls until the one that re-sends every station's icon-map line state (stations
// loaded from one list share that refresh, one poll in 100); returns the next poll's
// distance to the following refresh.
void PollThroughRefresh(BenchEngine& bench) {
  for (;;) {
    const std::uint32_t before = bench.channel.records();
    bench.engine.Poll();
    if (bench.channel.records() - before >= kStations / 2) return;
  }
}

// Most polls: every countdown walked, nothing due.
void PollBetweenRefreshes(benchmark::State& state) {
  BenchEngine bench;
  Populate(bench);
  PollThroughRefresh(bench);
  int poll = 0;
  for (auto _ : state) {
    if (++poll == 99) {  // the next one refreshes: step over it, untimed
      state.PauseTiming();
      bench.engine.Poll();
      bench.engine.Poll();
      poll = 1;
      state.ResumeTiming();
    }
    bench.engine.Poll();
  }
}
BENCHMARK(PollBetweenRefreshes)->Unit(benchmark::kMicrosecond);

// The heaviest regular poll: every station's line state goes to the host.
void PollWithRefresh(benchmark::State& state) {
  BenchEngine bench;
  Populate(bench);
  PollThroughRefresh(bench);
  std::uint32_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 99; ++i) bench.engine.Poll();
    const std::uint32_t before = bench.channel.records();
    state.ResumeTiming();
    bench.engine.Poll();
    records = bench.channel.records() - before;
  }
  state.counters["records_per_poll"] = records;
}
BENCHMARK(PollWithRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talkgate::bench

BENCHMARK_MAIN();
