// EventQueue: the internal event queue, first in first out, without a capacity limit.
//
// Thread safety: any thread may push; only the poll thread reads and removes, each
// under the mutex. The poll handles the front element without holding the mutex;
// pushing never moves existing elements, so that element stays put meanwhile.
#pragma once

#include <deque>
#include <mutex>

#include "engine/internal_event.h"

namespace talkgate {

class EventQueue {
 public:
  void push(InternalEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // The front element, or null when the queue is empty. Poll thread only.
  InternalEvent* front() {
    std::lock_guard lock(mutex_);
    return events_.empty() ? nullptr : &events_.front();
  }
  void pop_front() {
    std::lock_guard lock(mutex_);
    events_.pop_front();
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<InternalEvent> events_;
};

}  // namespace talkgate
