// What the engine costs at scale: a station-accounts answer of N stations applied (the
// result dispatch, then the poll that hands it to the registry), and one poll with
// 100,000 stations and 1,000 calls in the lists. Host events go to a channel that
// discards them; the debug switch is off.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/translation_engine.h"

namespace talkgate {
namespace {

class DiscardingChannel final : public HostEventChannel {
 public:
  std::int32_t PanelId() const override { return 1; }
  std::uint32_t NextSerialNumber() override { return ++serial_; }
  IHostEventSink* EventSink() const override { return nullptr; }
  HRESULT DistributeMessage(const _VRTMESSAGE&) override { return win32::S_OK; }

 private:
  std::uint32_t serial_ = 0;
};

class IdleLink final : public LinkOperations {
 public:
  bool RequestDevicesRegistered() override { return true; }
  bool CallLegEventSubscribe() override { return true; }
  bool DeviceRegisteredUpdateEventSubscribe() override { return true; }
  bool OpenDoorEventSubscribe() override { return true; }
  bool AudioEventDetectionSubscribe() override { return true; }
  void CloseWampCommunication() override {}
  void ReInitWampCommunication() override {}
};

// An engine with the link up, as the translator object holds it.
struct Engine {
  DiscardingChannel channel;
  TranslatorLog log{DebugLog::Instance(), 1, false};
  HostEventSenders senders{channel, log};
  IdleLink link;
  AudioEventCodes codes;
  TranslationEngine engine{senders, link, log, codes};
  Engine() { engine.set_link_state(LinkState::TalkgateInitCompleted); }
};

ProcedureResult StationAccounts(std::int64_t count) {
  boost::json::array accounts;
  accounts.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    accounts.push_back({{"dirno", std::to_string(1000 + i)}, {"state", i % 10 ? "reachable" : "unreachable"}});
  ProcedureResult result;
  result.args.push_back(std::move(accounts));
  return result;
}

constexpr std::string_view kDeviceAccounts = "com.quillon.system.device_accounts";

void StationAccountsApplied(benchmark::State& state) {
  const ProcedureResult answer = StationAccounts(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    state.ResumeTiming();
    engine->engine.rpc_callback(kDeviceAccounts, answer);
    engine->engine.Poll();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StationAccountsApplied)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Polls with 100,000 stations and 1,000 established calls. Stations loaded from one
// list share their icon refresh, so one poll in 100 re-sends every station's line
// state: the first figure is a poll between refreshes, the second the mean over 100
// polls with the refresh.
void Populate(Engine& engine) {
  engine.engine.rpc_callback(kDeviceAccounts, StationAccounts(100000));
  engine.engine.Poll();
  engine.engine.WithCalls([](CallList& calls) {
    for (std::int32_t i = 0; i < 1000; ++i) calls.append({1000 + 2 * i, 1001 + 2 * i, call_state::kInCall, i, 0});
  });
}

void PollBetweenRefreshes(benchmark::State& state) {
  Engine engine;
  Populate(engine);
  int poll = 1;
  for (auto _ : state) {
    if (++poll % 100 == 0) {  // step over the refresh poll, untimed
      state.PauseTiming();
      engine.engine.Poll();
      ++poll;
      state.ResumeTiming();
    }
    engine.engine.Poll();
  }
}
BENCHMARK(PollBetweenRefreshes)->Unit(benchmark::kMicrosecond);

void PollMeanWithRefresh(benchmark::State& state) {
  Engine engine;
  Populate(engine);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) engine.engine.Poll();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(PollMeanWithRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talkgate

BENCHMARK_MAIN();
