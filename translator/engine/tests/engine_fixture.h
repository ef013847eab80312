// EngineFixture: a TranslationEngine as the translator object builds it, with a
// recording host sink behind the real senders, a LinkOperations double, a debug log
// on a fixed clock in a drive C of its own, and helpers that feed payload JSON as the
// platform sends it and poll while collecting what the host received, poll by poll.
#pragma once

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/translation_engine.h"
#include "testing/recording_sink.h"
#include "testing/scoped_drive_c.h"

namespace talkgate::test {

// The platform link as the poll cycle sees it: each operation is recorded, answers
// with the result set for it, and the close and re-initialisation do what the
// translator's do to the engine.
class LinkDouble final : public LinkOperations {
 public:
  std::vector<std::string> calls;
  std::function<void()> on_close;
  std::function<void()> on_reinit;
  bool succeed = true;         // what every step operation answers
  bool close_throws = false;   // CloseWampCommunication fails with an exception

  bool RequestDevicesRegistered() override { return Step("RequestDevicesRegistered"); }
  bool CallLegEventSubscribe() override { return Step("CallLegEventSubscribe"); }
  bool DeviceRegisteredUpdateEventSubscribe() override { return Step("DeviceRegisteredUpdateEventSubscribe"); }
  bool OpenDoorEventSubscribe() override { return Step("OpenDoorEventSubscribe"); }
  bool AudioEventDetectionSubscribe() override { return Step("AudioEventDetectionSubscribe"); }
  void CloseWampCommunication() override {
    calls.push_back("CloseWampCommunication");
    if (close_throws) throw std::runtime_error("client refuses to stop");
    if (on_close) on_close();
  }
  void ReInitWampCommunication() override {
    calls.push_back("ReInitWampCommunication");
    if (on_reinit) on_reinit();
  }

 private:
  bool Step(const char* name) {
    calls.push_back(name);
    return succeed;
  }
};

// Topic payloads with the keys and key order the platform publishes.
inline std::string CallLeg(int call_id, const char* call_type, const char* dirno, const char* from_dirno,
                           const char* leg_role, const char* state) {
  return fmt::format(
      R"({{"call_id":{},"call_type":"{}","channel":"SIP/{}-0000000{}","dirno":"{}","from_dirno":"{}","leg_id":{},)"
      R"("leg_role":"{}","priority":0,"reason":"","state":"{}","to_dirno":"{}"}})",
      call_id, call_type, dirno, call_id % 10, dirno, from_dirno, call_id % 100, leg_role, state, dirno);
}
inline std::string Callee(const char* from, const char* to, const char* state, int call_id = 1001) {
  return CallLeg(call_id, "normal_call", to, from, "callee", state);
}
inline std::string QueueCallee(const char* from, const char* to, const char* state, int call_id = 1002) {
  return CallLeg(call_id, "queue_call", to, from, "callee", state);
}
inline std::string Registration(const char* dirno, const char* state) {
  return fmt::format(R"({{"dirno":"{}","state":"{}"}})", dirno, state);
}

inline constexpr std::string_view kDeviceAccounts = "com.quillon.system.device_accounts";

// A debug log on a fixed clock in a drive C of its own, and its lines read back.
class LoggedTest : public ::testing::Test {
 protected:
  explicit LoggedTest(bool debug = true) : log_(debug_log_, 1, debug) {
    std::filesystem::create_directories(drive_.path("ProgramData/Vrt"));
  }

  // The texts of the debug-log lines written so far, without time and instance number.
  std::vector<std::string> LogLines() const {
    const std::string text = LogText();
    constexpr std::size_t kPrefix = sizeof("2026-12-06 21:32:05.123 1: ") - 1;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find("\r\n", at), text.size());
      std::string line = text.substr(at, end - at);
      if (line.size() >= kPrefix && line[4] == '-' && line[kPrefix - 2] == ':') line.erase(0, kPrefix);
      lines.push_back(std::move(line));
      at = end + 2;
    }
    return lines;
  }
  std::string LogText() const {
    std::ifstream in(LogFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void ForgetLog() {
    std::error_code ignored;
    std::filesystem::remove(LogFile(), ignored);
  }
  // The day file of the fixed clock: the only file the log writes.
  std::filesystem::path LogFile() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(drive_.path("ProgramData/Vrt/logs"), ignored))
      return entry.path();
    return drive_.path("ProgramData/Vrt/logs/none");
  }

  win32::test::ScopedDriveC drive_;
  DebugLog debug_log_{[] { return std::chrono::system_clock::from_time_t(1796632325); }};
  TranslatorLog log_;
};

class EngineFixture : public LoggedTest {
 protected:
  explicit EngineFixture(bool debug = true) : LoggedTest(debug) {}

  // One topic event whose positional list holds the given payloads.
  void Publish(const std::vector<std::string>& payloads) {
    std::string args = "[";
    for (const auto& payload : payloads) args += (args.size() > 1 ? "," : "") + payload;
    engine_.subscribe_callback_json(7, args + "]");
  }
  void Publish(const std::string& payload) { Publish(std::vector<std::string>{payload}); }
  void Answer(std::string_view uri, std::string_view args_json) { engine_.rpc_callback_json(uri, args_json); }
  void PushKind(EventKind kind) {
    InternalEvent event;
    event.kind = kind;
    engine_.Push(event);
  }

  // Polls `count` times. What the host receives goes to timeline_, each line headed by
  // the number of the poll that sent it, counted from the last Forget.
  void Poll(int count = 1) {
    for (int i = 0; i < count; ++i) {
      ++polls_;
      const std::size_t before = sink_.events.size();
      engine_.Poll();
      for (std::size_t at = before; at < sink_.events.size(); ++at)
        timeline_.push_back(fmt::format("{}: {}", polls_, Describe(sink_.events[at])));
    }
  }

  // The link up to TalkgateInitCompleted with the stations of `accounts_json` known;
  // then everything recorded is forgotten.
  void BringUp(std::string_view accounts_json = R"([[{"dirno":"101","state":"reachable"},)"
                                                R"({"dirno":"102","state":"reachable"},)"
                                                R"({"dirno":"103","state":"reachable"}]])") {
    engine_.set_link_state(LinkState::SessionIsOpened);
    Poll(TranslationEngine::kFirstStepDelay + 4 * 3);
    ASSERT_EQ(engine_.link_state(), LinkState::TalkgateInitCompleted);
    Answer(kDeviceAccounts, accounts_json);
    Poll();
    Forget();
  }
  void Forget() {
    sink_.events.clear();
    link_.calls.clear();
    timeline_.clear();
    polls_ = 0;
    ForgetLog();
  }

  static std::string Describe(const RecordedEvent& event) {
    switch (event.via) {
      case RecordedEvent::Via::TextEx:
        return fmt::format("alarm {} @{} {}", event.record.sb_EventID, event.record.sb_DeviceID, event.text);
      case RecordedEvent::Via::Widened:
        return fmt::format("status {} @{} = {}", event.status_type(), event.widened_device(), event.status());
      case RecordedEvent::Via::DisplayText:
        return "display " + event.text;
    }
    return "?";
  }


  RecordingSink sink_;
  RecordingChannel channel_{&sink_};
  HostEventSenders senders_{channel_, log_};
  LinkDouble link_;
  AudioEventCodes audio_codes_;
  TranslationEngine engine_{senders_, link_, log_, audio_codes_};
  std::vector<std::string> timeline_;
  int polls_ = 0;
};

// The same engine with the debug switch off: only the lines written whatever the
// switch says reach the log.
class QuietEngineFixture : public EngineFixture {
 protected:
  QuietEngineFixture() : EngineFixture(false) {}
};

}  // namespace talkgate::test
