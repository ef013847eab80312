// EngineHarness: one TranslationEngine as the translator object builds it, for the fuzz
// targets of the platform callbacks. The host is a recording sink behind the real
// senders, the platform link a stand-in that accepts every step, the debug log is on
// (so that every line is composed) in a drive C without log folder, so nothing reaches
// a disk; the clocks are fixed, so that a run depends on its input only.
//
// A fresh harness per input: nothing of one input carries over to the next.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "engine/audio_event_codes.h"
#include "engine/translation_engine.h"
#include "testing/accepting_link.h"
#include "testing/recording_sink.h"
#include "testing/scoped_drive_c.h"

namespace talkgate::fuzz {

inline constexpr std::string_view kDeviceAccounts = "com.quillon.system.device_accounts";

class EngineHarness {
 public:
  // Stations 101 to 105, all reachable, known to the engine as after a logon.
  static constexpr std::string_view kKnownStations =
      R"([[{"dirno":"101","state":"reachable"},{"dirno":"102","state":"reachable"},)"
      R"({"dirno":"103","state":"reachable"},{"dirno":"104","state":"reachable"},)"
      R"({"dirno":"105","state":"reachable"}]])";

  EngineHarness() {
    Drive();
    for (std::size_t index = 0; index < kAudioEvents.size(); ++index)
      audio_codes_.set(index, static_cast<std::int32_t>(40 + index));
    engine_.set_link_state(LinkState::TalkgateInitCompleted);
    engine_.rpc_callback_json(kDeviceAccounts, kKnownStations);
    engine_.Poll();
  }

  TranslationEngine& engine() { return engine_; }
  const test::RecordingSink& host() const { return sink_; }

 private:
  static std::chrono::system_clock::time_point FixedTime() {
    return std::chrono::system_clock::from_time_t(1796632325);
  }
  // The process's drive C, made once: every log line is composed and then dropped.
  static const win32::test::ScopedDriveC& Drive() {
    static const win32::test::ScopedDriveC drive;
    return drive;
  }

  DebugLog debug_log_{FixedTime};
  TranslatorLog log_{debug_log_, 1, true};
  test::RecordingSink sink_;
  test::RecordingChannel channel_{&sink_};
  HostEventSenders senders_{channel_, log_, FixedTime};
  test::AcceptingLink link_;
  AudioEventCodes audio_codes_;
  TranslationEngine engine_{senders_, link_, log_, audio_codes_};
};

}  // namespace talkgate::fuzz
