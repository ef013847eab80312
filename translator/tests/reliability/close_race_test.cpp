// Vrt_CloseCommunication arriving while another host thread is inside
// Vrt_InitCommunication (logging in, starting the client, or just done), or while the
// poll thread polls (at each of the link steps, and once the link serves) and the
// client's threads deliver a stream of door requests. The close is the one operation a
// host may call during another; under ThreadSanitizer this shows it races with nothing,
// and everywhere that it wins: no link survives it.
//
// Each round uses a fresh translator object: after a close, the first poll that drains
// the old client's platform-down event leaves the link down, and a later init is then
// discarded by design.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <thread>

#include "end_to_end/end_to_end_test.h"
#include "translator_without_sink.h"

namespace talkgate::test {
namespace {

using win32::E_FAIL;
using win32::S_OK;

// Polls after construction at which the close of a round with a running link lands:
// the link steps (polls 30 to 42, the subscriptions among them) and the served link.
constexpr int kClosePolls[] = {30, 33, 36, 39, 42, 31, 34, 37, 40, 45, 60, 90};

// The host's poll thread: polls and status requests until stopped.
class Poller {
 public:
  explicit Poller(ITranslate& translate)
      : thread_([this, &translate] {
          _SYSTEM_STATUS status{};
          while (!stop_.load()) {
            translate.Vrt_GetSystemStatus(&status);
            polls_.fetch_add(1);
            translate.Vrt_PollPanelForEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~Poller() {
    stop_.store(true);
    thread_.join();
  }

  // Returns once poll number `poll` has begun, so that what follows overlaps it.
  void AwaitPoll(int poll) const {
    while (polls_.load() < poll) std::this_thread::yield();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> polls_{0};
  std::thread thread_;
};

// Door requests published by the platform until stopped, each delivered to every
// subscribed client.
class DoorRequests {
 public:
  explicit DoorRequests(const PlatformControl& platform)
      : thread_([this, &platform] {
          while (!stop_.load()) {
            platform.Post("/events/door", R"({"door_dirno":"101","from_dirno":"102"})");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~DoorRequests() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class close_race : public EndToEndTest {
 protected:
  // Waits until the router holds no session but the platform's own.
  bool NoTranslatorSessionLeft() const {
    const auto deadline = std::chrono::steady_clock::now() + HostDriver::kPatience;
    for (;;) {
      const boost::json::array sessions = platform().Get("/sessions").as_array();
      if (std::none_of(sessions.begin(), sessions.end(),
                       [](const boost::json::value& session) { return session.at("role") != "platform"; }))
        return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

TEST_F(close_race, close_during_init_polls_and_platform_events_leaves_no_link) {
  // Debug lines off: the log's own lock would order the threads and hide races.
  EndToEndSetup setup;
  setup.talkgate_settings = {{"Talkgate_Ctrl_DebugLog", "0"}, {"AudioEvent_IC_Function_DogBark", "7"}};
  ASSERT_NO_FATAL_FAILURE(Prepare(setup));
  DoorRequests doors(platform());

  for (int round = 0; round < 2 * static_cast<int>(std::size(kClosePolls)); ++round) {
    SCOPED_TRACE(round);
    auto translate = TranslatorWithoutSink(library_, platform());
    ITranslate* raw = translate.get();
    auto init = std::async(std::launch::async, [raw] { return raw->Vrt_InitCommunication(); });
    if (round % 2 == 0) {
      // Lands in the login, in the client's start, or just after the init.
      std::this_thread::sleep_for(std::chrono::milliseconds(15 * round));
      EXPECT_EQ(raw->Vrt_CloseCommunication(), S_OK);
      ASSERT_EQ(init.wait_for(HostDriver::kPatience), std::future_status::ready);
      const HRESULT init_result = init.get();
      EXPECT_TRUE(init_result == S_OK || init_result == E_FAIL) << init_result;
      // A close before the init began is not the init's to see; a host closes again.
      if (init_result == S_OK) {
        EXPECT_EQ(raw->Vrt_CloseCommunication(), S_OK);
      }
    } else {
      ASSERT_EQ(init.wait_for(HostDriver::kPatience), std::future_status::ready);
      ASSERT_EQ(init.get(), S_OK);
      Poller poller(*raw);
      poller.AwaitPoll(kClosePolls[round / 2]);
      EXPECT_EQ(raw->Vrt_CloseCommunication(), S_OK);
    }
    EXPECT_EQ(translate.query<IIntercom>(IID_IIntercom)->Vrt_PlaceIntercomCall(101, 102, 0), E_FAIL);
    EXPECT_TRUE(NoTranslatorSessionLeft());
  }
}

}  // namespace
}  // namespace talkgate::test
