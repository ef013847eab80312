// The router stopped and restarted again and again under a running link: the poll
// cycle of a translation engine drives a real WAMP client against the platform
// simulator while door requests flow and calls are placed. After every restart the
// link must come back to TalkgateInitCompleted with the station list fetched again,
// and in the end the process holds no more threads or descriptors than before.
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/translation_engine.h"
#include "platform/procedures.h"
#include "platform/wamp_client.h"
#include "testing/debug_log_capture.h"
#include "testing/process_census.h"
#include "testing/recording_sink.h"
#include "testing/simulator_process.h"

namespace talkgate::test {
namespace {

constexpr int kRestarts = 50;
// Long enough for a loaded machine to bring a session up; never reached when it works.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr std::int32_t kStations[] = {101, 102, 103};

// What crossed from the client's threads to the translator, counted.
struct LinkCounts {
  std::uint64_t ups = 0;
  std::uint64_t downs = 0;
  std::uint64_t station_lists = 0;  // answers to the station-accounts procedure
  std::uint64_t call_answers = 0;   // answers to the call set-up procedure
  std::uint64_t topic_events = 0;
};

// The translator object reduced to its link: the engine, one CWampClient at a time with
// quick delays, and the link operations over it, wired as CTalkgateTrans wires them.
// Poll, PlaceCall and the census run on the test thread, which plays the host.
class LinkedEngine final : public WampClientOwner, private LinkOperations {
 public:
  LinkedEngine(ConnectionSettings settings, TranslatorLog log) : settings_(std::move(settings)), log_(log) {}
  ~LinkedEngine() { CloseWampCommunication(); }

  void Start() { ReInitWampCommunication(); }
  void Poll() { engine_.Poll(); }
  LinkState link_state() const { return engine_.link_state(); }

  bool AllStationsReachable() {
    return engine_.WithStations([](StationList& stations) {
      for (const std::int32_t number : kStations) {
        const StationEntry* entry = stations.find(number);
        if (!entry || !entry->reachable) return false;
      }
      return true;
    });
  }

  // As Vrt_PlaceIntercomCall does: under both list locks, handed to the client.
  bool PlaceCall(std::int32_t from, std::int32_t to) {
    return engine_.WithStationsAndCalls([&](StationList&, CallList&) {
      return SetupConversation(client_.get(), log_, std::to_string(from), std::to_string(to), "setup");
    });
  }

  LinkCounts counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
  }
  // Waits until `done` holds for the counts; false after kPatience.
  template <class Done>
  bool AwaitCounts(Done done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return done(counts_); });
  }

 private:
  // WampClientOwner
  const TranslatorLog& Log() const override { return log_; }
  void PushEvent(InternalEvent event) override {
    Count([&](LinkCounts& counts) {
      (event.kind == EventKind::Event_ConnetPlatformIsUp ? counts.ups : counts.downs) += 1;
    });
    engine_.Push(std::move(event));
  }
  void rpc_callback(const std::string& uri, const ProcedureResult& result) override {
    engine_.rpc_callback(uri, result);
    Count([&](LinkCounts& counts) {
      if (uri == kDeviceAccountsProcedure && !result.was_error) counts.station_lists += 1;
      if (uri == kCallsPostProcedure) counts.call_answers += 1;
    });
  }
  void subscribe_callback(std::uint64_t subscription_id, const boost::json::array& args,
                          const boost::json::object& kwargs) override {
    engine_.subscribe_callback(subscription_id, args, kwargs);
    Count([](LinkCounts& counts) { counts.topic_events += 1; });
  }

  // LinkOperations
  bool RequestDevicesRegistered() override { return talkgate::RequestDevicesRegistered(client_.get(), log_); }
  bool CallLegEventSubscribe() override { return talkgate::CallLegEventSubscribe(client_.get(), log_); }
  bool DeviceRegisteredUpdateEventSubscribe() override {
    return talkgate::DeviceRegisteredUpdateEventSubscribe(client_.get(), log_);
  }
  bool OpenDoorEventSubscribe() override { return talkgate::OpenDoorEventSubscribe(client_.get(), log_); }
  bool AudioEventDetectionSubscribe() override { return talkgate::AudioEventDetectionSubscribe(client_.get(), log_); }
  void CloseWampCommunication() override {
    engine_.WithStationsAndCalls([&](StationList& stations, CallList& calls) {
      stations.clear();
      calls.clear();
      engine_.set_link_state(LinkState::Closed);
      client_.reset();
    });
  }
  void ReInitWampCommunication() override {
    auto client = CWampClient::create(settings_, io_, *this);
    engine_.WithStationsAndCalls([&](StationList&, CallList&) {
      client_ = std::move(client);
      engine_.set_link_state(LinkState::SessionIsOpened);
    });
  }

  template <class Change>
  void Count(Change change) {
    {
      std::lock_guard lock(mutex_);
      change(counts_);
    }
    changed_.notify_all();
  }

  const ConnectionSettings settings_;
  const TranslatorLog log_;
  RecordingSink sink_;
  RecordingChannel channel_{&sink_};
  HostEventSenders senders_{channel_, log_};
  AudioEventCodes audio_codes_;  // all 0: the audio subscription is skipped
  TranslationEngine engine_{senders_, *this, log_, audio_codes_};
  boost::asio::io_context io_;
  std::unique_ptr<CWampClient> client_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  LinkCounts counts_;
};

// Door requests published by the platform every few milliseconds, whether or not the
// router is up. Quiet() holds it between two requests, so that a census counts none
// of its sockets.
class DoorRequestStream {
 public:
  explicit DoorRequestStream(const SimulatorProcess& simulator)
      : thread_([this, &simulator] {
          while (!stop_.load()) {
            {
              std::lock_guard busy(busy_);
              try {
                simulator.Control("POST", "/events/door", R"({"door_dirno":"101","from_dirno":"102"})");
              } catch (const std::exception&) {
                // the platform's own session is down while the router is
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~DoorRequestStream() {
    stop_.store(true);
    thread_.join();
  }
  std::unique_lock<std::mutex> Quiet() { return std::unique_lock(busy_); }

 private:
  std::atomic<bool> stop_{false};
  std::mutex busy_;
  std::thread thread_;
};

class router_restart_soak : public ::testing::Test {
 protected:
  router_restart_soak() {
    ConnectionSettings settings;
    settings.host = simulator_.address();
    settings.port = simulator_.wamp_port();
    settings.ticket = simulator_.FetchToken();
    settings.connectTimeout = std::chrono::milliseconds(3000);
    settings.logonTimeout = std::chrono::milliseconds(3000);
    settings.reconnectDelay = std::chrono::milliseconds(50);
    settings.keepAliveInterval = std::chrono::milliseconds(1000);
    link_ = std::make_unique<LinkedEngine>(settings, capture_.translator_log(true));
  }

  // Polls as a host does, a little faster, until `done` holds; false after kPatience.
  template <class Done>
  bool PollUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      link_->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Brings the link up after (re)start: TalkgateInitCompleted, a fresh station list
  // handled, a door request delivered through the new subscriptions, and a call placed
  // and answered by the platform.
  void AwaitLinkServing(const LinkCounts& before, int cycle) {
    SCOPED_TRACE(fmt::format("cycle {}", cycle));
    ASSERT_TRUE(link_->AwaitCounts([&](const LinkCounts& now) { return now.ups > before.ups; }))
        << "no platform-up after the router came back";
    ASSERT_TRUE(PollUntil([&] {
      return link_->link_state() == LinkState::TalkgateInitCompleted &&
             link_->counts().station_lists > before.station_lists && link_->AllStationsReachable();
    })) << "link state " << static_cast<int>(link_->link_state()) << ", station lists "
        << link_->counts().station_lists;
    const LinkCounts serving = link_->counts();
    ASSERT_TRUE(PollUntil([&] { return link_->counts().topic_events > serving.topic_events; }))
        << "no door request through the new subscriptions";
    ASSERT_TRUE(link_->PlaceCall(101 + cycle % 2, 103));
    ASSERT_TRUE(PollUntil([&] { return link_->counts().call_answers > serving.call_answers; }))
        << "the call set-up was not answered";
  }

  DebugLogCapture capture_;
  SimulatorProcess simulator_;
  std::unique_ptr<LinkedEngine> link_;
};

TEST_F(router_restart_soak, link_returns_and_resyncs_after_every_restart_and_leaks_nothing) {
  DoorRequestStream doors(simulator_);
  link_->Start();
  ASSERT_NO_FATAL_FAILURE(AwaitLinkServing(LinkCounts{}, 0));

  std::size_t threads_before = 0;
  std::size_t descriptors_before = 0;
  for (int cycle = 1; cycle <= kRestarts; ++cycle) {
    const LinkCounts before = link_->counts();
    // Down for a moment or for several of the client's reconnect pauses.
    const int down_ms = (cycle % 4) * 100;
    simulator_.Control("POST", "/router/restart", fmt::format(R"({{"down_ms":{}}})", down_ms));
    ASSERT_TRUE(link_->AwaitCounts([&](const LinkCounts& now) { return now.downs > before.downs; }))
        << "cycle " << cycle << ": the client did not notice the router going";
    ASSERT_NO_FATAL_FAILURE(AwaitLinkServing(before, cycle));
    if (cycle == 1) {  // after a warm-up cycle: sanitizer and TLS helpers have started
      const auto quiet = doors.Quiet();
      threads_before = ThreadCount();
      descriptors_before = DescriptorCount();
    }
  }

  const auto quiet = doors.Quiet();
  const std::size_t threads_after = ThreadCount();
  const std::size_t descriptors_after = DescriptorCount();
  EXPECT_LE(threads_after, threads_before);
  EXPECT_LE(descriptors_after, descriptors_before);
  const LinkCounts after = link_->counts();
  std::printf("%d restarts: %llu sessions opened, %llu attempts ended, %llu station lists, %llu calls answered, "
              "%llu topic events; threads %zu -> %zu, descriptors %zu -> %zu\n",
              kRestarts, static_cast<unsigned long long>(after.ups), static_cast<unsigned long long>(after.downs),
              static_cast<unsigned long long>(after.station_lists), static_cast<unsigned long long>(after.call_answers),
              static_cast<unsigned long long>(after.topic_events), threads_before, threads_after, descriptors_before,
              descriptors_after);
  EXPECT_GE(after.ups, static_cast<std::uint64_t>(kRestarts + 1));
  EXPECT_GE(after.station_lists, static_cast<std::uint64_t>(kRestarts + 1));
  EXPECT_GE(after.call_answers, static_cast<std::uint64_t>(kRestarts + 1));
}

}  // namespace
}  // namespace talkgate::test
