// EventThread: runs posted tasks one at a time, in the order posted, on a thread of its
// own. Post may be called from any thread. Stop (or destruction) runs what is already
// queued, then joins; later posts are dropped. An exception from a task is swallowed so
// that one faulty callback cannot end the thread; tasks must report their own errors.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace talkgate::wamp {

class EventThread {
 public:
  EventThread();
  ~EventThread();
  EventThread(const EventThread&) = delete;
  EventThread& operator=(const EventThread&) = delete;

  void Post(std::function<void()> task);
  // Must not be called from a task (a thread cannot join itself).
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace talkgate::wamp
