// The engine's threads: platform callbacks on the client's threads and host commands
// on host threads while the poll thread drains. Meant to run under TSan as well.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine_fixture.h"

namespace talkgate::test {
namespace {

using engine_threads = QuietEngineFixture;

TEST_F(engine_threads, events_from_other_threads_all_reach_the_lists) {
  engine_.set_link_state(LinkState::TalkgateInitCompleted);
  constexpr int kProducers = 3;
  constexpr int kEach = 200;
  std::atomic<int> producing{kProducers + 1};

  std::vector<std::thread> threads;
  for (int producer = 0; producer < kProducers; ++producer) {
    threads.emplace_back([&, producer] {
      for (int i = 0; i < kEach; ++i) {
        const auto station = std::to_string(1000 * (producer + 1) + i);
        engine_.subscribe_callback_json(1, "[" + Registration(station.c_str(), "reachable") + "]");
        engine_.subscribe_callback_json(2, "[" + Callee("1", station.c_str(), "ringing") + "]");
      }
      --producing;
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 20; ++i)
      engine_.rpc_callback_json(kDeviceAccounts, fmt::format(R"([[{{"dirno":"{}","state":"unreachable"}}]])", 9000 + i));
    --producing;
  });
  // A host thread doing what the intercom commands and the close do.
  std::atomic<bool> polling{true};
  std::thread host([&] {
    while (polling) {
      engine_.WithStationsAndCalls([](StationList& stations, CallList& calls) {
        return stations.find(1000) != nullptr && calls.first_involving(1000) != nullptr;
      });
      engine_.WithCalls([](CallList& calls) { return calls.size(); });
      static_cast<void>(engine_.link_state());
    }
  });

  while (producing > 0) engine_.Poll();
  for (auto& thread : threads) thread.join();
  engine_.Poll();
  polling = false;
  host.join();

  const auto [reachable, unreachable] = engine_.WithStations([](StationList& stations) {
    std::pair<int, int> counts{0, 0};
    for (const auto& station : stations) ++(station.reachable ? counts.first : counts.second);
    return counts;
  });
  EXPECT_EQ(reachable, kProducers * kEach);
  EXPECT_EQ(unreachable, 20);
  EXPECT_EQ(engine_.WithCalls([](CallList& calls) { return calls.size(); }), std::size_t{kProducers * kEach});
}

}  // namespace
}  // namespace talkgate::test
