// engine_memory: resident-set growth of an engine that holds 100,000 stations and
// 10,000 established calls, per station. The stations arrive as a station-accounts
// answer, the calls as call-leg events (ringing, then in_call) through subscribe_callback;
// the polls put both into the lists. Transient allocations (the answer, parse buffers)
// are released first and free heap returned to the system, so the figure is what the
// engine keeps. Prints one JSON object.
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>

#include "bench_engine.h"
#include "platform_payloads.h"
#include "scratch_drive_c.h"

namespace talkgate::bench {
namespace {

constexpr std::int64_t kStations = 100000;
constexpr std::int32_t kCalls = 10000;

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

std::int64_t SettledResidentBytes() {
  malloc_trim(0);
  return ResidentBytes();
}

int Run() {
  ScratchDriveC drive;
  BenchEngine bench;
  // One small round first, so that code pages and allocator arenas are in before the baseline.
  bench.engine.rpc_callback(kDeviceAccounts, StationAccounts(10));
  bench.engine.Poll();
  bench.engine.subscribe_callback_json(1, CallLegArgs(1000, 1001, 0, "ringing"));
  bench.engine.Poll();
  bench.engine.ClearLists();
  const std::int64_t before = SettledResidentBytes();

  bench.engine.rpc_callback(kDeviceAccounts, StationAccounts(kStations));
  bench.engine.Poll();
  for (const char* call_state : {"ringing", "in_call"}) {
    for (std::int32_t i = 0; i < kCalls; ++i)
      bench.engine.subscribe_callback_json(1, CallLegArgs(1000 + 2 * i, 1001 + 2 * i, i, call_state));
    bench.engine.Poll();
  }
  const std::int64_t unsettled = ResidentBytes();
  const std::int64_t after = SettledResidentBytes();

  const auto [stations, calls] = bench.engine.WithStationsAndCalls(
      [](const StationList& s, const CallList& c) { return std::pair{s.size(), c.size()}; });
  std::cout << "{\"stations\": " << stations << ", \"calls\": " << calls << ", \"rss_before\": " << before
            << ", \"rss_after\": " << after << ", \"rss_after_untrimmed\": " << unsettled
            << ", \"bytes_per_station\": " << static_cast<double>(after - before) / static_cast<double>(stations)
            << "}\n";
  return stations == kStations && calls == kCalls ? 0 : 1;
}

}  // namespace
}  // namespace talkgate::bench

int main() { return talkgate::bench::Run(); }
