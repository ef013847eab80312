// StopSignal: a flag that one thread raises to end another thread's loop, and that also
// ends that thread's pauses at once.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace talkgate {

class StopSignal {
 public:
  void request_stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
  }
  bool stop_requested() const {
    std::lock_guard lock(mutex_);
    return stopped_;
  }
  // Waits for `pause` or for a stop, whichever comes first; true when stopped.
  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> pause) const {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, pause, [this] { return stopped_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
  bool stopped_ = false;
};

// The pause between failed logins: one second, doubling up to thirty, so that a
// platform that refuses logins is not hammered; a stop ends the pause at once.
class LoginPacer {
 public:
  explicit LoginPacer(const StopSignal& stop) : stop_(stop) {}
  void pause_after_failure() {
    stop_.wait_for(pause_);
    pause_ = std::min(pause_ * 2, kLongest);
  }

 private:
  static constexpr std::chrono::seconds kLongest{30};
  const StopSignal& stop_;
  std::chrono::seconds pause_{1};
};

}  // namespace talkgate
