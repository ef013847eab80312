/*
 * Implements EventThread's single worker: Post appends to a mutex-guarded deque and wakes the
 * thread, Run pops and runs tasks one by one, and Stop sets the stopping flag, lets Run drain the
 * queue, then joins.
 */
#include "event_thread.h"

namespace talkgate::wamp {

EventThread::EventThread() : thread_([this] { Run(); }) {}

EventThread::~EventThread() { Stop(); }

void EventThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void EventThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void EventThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and everything delivered
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Unlocked while the task runs, so a task can Post more work without deadlocking on the mutex.
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A callback's failure is its own; the next callback still runs.
    }
    lock.lock();
  }
}

}  // namespace talkgate::wamp
