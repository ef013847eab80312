// The six intercom-function codes sent for audio-analytics detections, read from
// ACS.INI at each translator construction. One set per process, shared by every
// translator object: the last construction wins.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace talkgate {

struct AudioEventName {
  std::string_view event_name;  // as the platform names the detection (case-sensitive)
  std::u16string_view setting;  // its key in section "Talkgate" of ACS.INI
};

inline constexpr std::array<AudioEventName, 6> kAudioEvents{{
    {"GunShot", u"AudioEvent_IC_Function_Gunshot"},
    {"GlassBreak", u"AudioEvent_IC_Function_GlassBreak"},
    {"BabyCry", u"AudioEvent_IC_Function_BabyCry"},
    {"Aggression", u"AudioEvent_IC_Function_Aggression"},
    {"SmokeAlarm", u"AudioEvent_IC_Function_SmokeAlarm"},
    {"DogBark", u"AudioEvent_IC_Function_DogBark"},
}};

// Relaxed atomics: construction writes, the poll thread reads; values need no ordering.
class AudioEventCodes {
 public:
  static AudioEventCodes& Process() {
    static AudioEventCodes codes;
    return codes;
  }
  void set(std::size_t index, std::int32_t code) { codes_[index].store(code, std::memory_order_relaxed); }
  std::int32_t get(std::size_t index) const { return codes_[index].load(std::memory_order_relaxed); }
  bool all_zero() const {
    for (const auto& code : codes_)
      if (code.load(std::memory_order_relaxed) != 0) return false;
    return true;
  }

 private:
  std::array<std::atomic<std::int32_t>, 6> codes_{};
};

}  // namespace talkgate
