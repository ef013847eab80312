// TranslatorLog: how one translator object writes to the debug log. Debug lines are
// written only while the object's debug switch is on, and are not even composed
// otherwise; exception and error lines are written whatever the switch says.
//
// Thread safety: const operations may be called from any thread (DebugLog serialises).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "talkgate/debug_log.h"

namespace talkgate {

class TranslatorLog {
 public:
  TranslatorLog(DebugLog& log, std::int32_t instance, bool debug_enabled)
      : log_(&log), instance_(instance), debug_enabled_(debug_enabled) {}

  bool debug_enabled() const { return debug_enabled_; }
  std::int32_t instance() const { return instance_; }

  void debug(std::string_view line) const {
    if (debug_enabled_) log_->Write(instance_, line);
  }
  // `compose` runs only when the line is written: formatting costs nothing when off.
  template <class Compose>
    requires std::invocable<Compose>
  void debug(Compose&& compose) const {
    if (debug_enabled_) log_->Write(instance_, std::string_view(std::forward<Compose>(compose)()));
  }
  void always(std::string_view line) const { log_->Write(instance_, line); }

 private:
  DebugLog* log_;
  std::int32_t instance_;
  bool debug_enabled_;
};

}  // namespace talkgate
