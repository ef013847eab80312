// What the tests of the WAMP client and of the procedures share: an owner that records
// what the client hands it, the WAMP log captured in memory, and settings that reach a
// simulator quickly.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <boost/asio/io_context.hpp>

#include "platform/connection_settings.h"
#include "platform/wamp_client_owner.h"
#include "platform/wamp_log.h"
#include "testing/debug_log_capture.h"
#include "testing/simulator_process.h"

namespace talkgate::test {

// How long a test waits for something the client should do soon; never reached when
// the client works.
inline constexpr auto kPatience = std::chrono::seconds(30);

// Polls `condition` until it holds; false after kPatience.
inline bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The messages (without pattern) written to the WAMP log.
class CapturingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  bool contains(const std::string& message) {
    const auto all = messages();
    return std::find(all.begin(), all.end(), message) != all.end();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    messages_.emplace_back(message.payload.data(), message.payload.size());
  }
  void flush_() override {}

 private:
  std::vector<std::string> messages_;
};

// The WAMP log of the test process, built once, also writing into this sink.
inline CapturingSink& WampLogSink();

struct RecordedResult {
  std::string uri;
  ProcedureResult result;
};
struct RecordedEvent {
  std::uint64_t subscription = 0;
  boost::json::array args;
  boost::json::object kwargs;
};

class RecordingOwner final : public WampClientOwner {
 public:
  explicit RecordingOwner(TranslatorLog log) : log_(log) {}

  const TranslatorLog& Log() const override { return log_; }
  void PushEvent(InternalEvent event) override { Record([&] { kinds_.push_back(event.kind); }); }
  void rpc_callback(const std::string& uri, const ProcedureResult& result) override {
    Record([&] { results_.push_back({uri, result}); });
  }
  void subscribe_callback(std::uint64_t subscription_id, const boost::json::array& args,
                          const boost::json::object& kwargs) override {
    Record([&] { events_.push_back({subscription_id, args, kwargs}); });
  }

  std::vector<EventKind> kinds() const { return Read(kinds_); }
  std::vector<RecordedResult> results() const { return Read(results_); }
  std::vector<RecordedEvent> events() const { return Read(events_); }

  // Waits until `done` holds for what was recorded; false after kPatience.
  bool AwaitKinds(std::size_t count) { return Await([&] { return kinds_.size() >= count; }); }
  bool AwaitResults(std::size_t count) { return Await([&] { return results_.size() >= count; }); }
  bool AwaitEvents(std::size_t count) { return Await([&] { return events_.size() >= count; }); }

 private:
  template <class Change>
  void Record(Change change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  template <class T>
  T Read(const T& recorded) const {
    std::lock_guard lock(mutex_);
    return recorded;
  }
  bool Await(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, done);
  }

  TranslatorLog log_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<EventKind> kinds_;
  std::vector<RecordedResult> results_;
  std::vector<RecordedEvent> events_;
};

// A simulator, a debug log, an owner and quick settings for one test.
class ClientFixture : public ::testing::Test {
 protected:
  void StartSimulator(std::vector<std::string> options = {}) {
    simulator_ = std::make_unique<SimulatorProcess>(std::move(options));
    settings_.host = simulator_->address();
    settings_.port = simulator_->wamp_port();
  }

  // Durations short enough that tests never wait out production timers.
  static ConnectionSettings QuickSettings() {
    ConnectionSettings settings;
    settings.connectTimeout = std::chrono::milliseconds(3000);
    settings.logonTimeout = std::chrono::milliseconds(3000);
    settings.reconnectDelay = std::chrono::milliseconds(100);
    return settings;
  }

  // Lines of the WAMP log written since the test began.
  std::vector<std::string> WampMessages() const {
    auto all = WampLogSink().messages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(wamp_log_start_), all.end());
  }
  bool WampLogHas(const std::string& message) const {
    const auto messages = WampMessages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
  bool WampLogHasPrefix(const std::string& prefix) const {
    const auto messages = WampMessages();
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.starts_with(prefix); });
  }

  DebugLogCapture capture_;
  RecordingOwner owner_{capture_.translator_log(true)};
  boost::asio::io_context io_;
  ConnectionSettings settings_ = QuickSettings();
  std::unique_ptr<SimulatorProcess> simulator_;
  const std::size_t wamp_log_start_ = WampLogSink().messages().size();
};

inline CapturingSink& WampLogSink() {
  static CapturingSink* const sink = [] {
    WampLog::init(spdlog::level::trace, "WAMP-Client", "");
    auto capturing = std::make_shared<CapturingSink>();
    WampLog::get().sinks().push_back(capturing);  // before any client thread logs
    return capturing.get();                        // the logger keeps it alive
  }();
  return *sink;
}

}  // namespace talkgate::test
