// A login service that keeps failing: refusing connections, answering too late, or
// answering what is no login reply. The init keeps trying at a calm pace, so the
// process stays nearly idle, and a close ends it at once.
//
// TALKGATE_LOGIN_FAULT_SECONDS lengthens the window that each fault is watched for
// (3 s by default), e.g. to 300 for a run of minutes.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "end_to_end/end_to_end_test.h"
#include "translator_without_sink.h"

namespace talkgate::test {
namespace {

using win32::E_FAIL;
using win32::S_OK;
using Clock = std::chrono::steady_clock;

constexpr const char* kLoginFailed = "CTalkgate_Trans::InitCommunication. RequestAccessToken() failed.";

struct LoginFault {
  const char* mode;  // the login service's failure mode
  bool answers;      // each attempt ends within the window
};
constexpr LoginFault kFaults[] = {
    {"refuse", true},      // connection refused
    {"non_json", true},    // an HTML page
    {"empty_body", true},  // status 200 without a body
    {"late", false},       // no answer within the transfer limit
};

std::chrono::seconds Window() {
  const char* seconds = std::getenv("TALKGATE_LOGIN_FAULT_SECONDS");
  return std::chrono::seconds(seconds ? std::atoi(seconds) : 3);
}

std::chrono::duration<double> ProcessCpuTime() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto time = [](const timeval& value) {
    return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
  };
  return time(usage.ru_utime) + time(usage.ru_stime);
}

using login_failure = EndToEndTest;

TEST_F(login_failure, failing_logins_leave_the_process_idle_and_close_ends_the_init_at_once) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const auto translate = TranslatorWithoutSink(library_, platform());

  for (const LoginFault& fault : kFaults) {
    SCOPED_TRACE(fault.mode);
    platform().Put("/login/failure", std::string(R"({"mode":")") + fault.mode + R"(","delay_ms":600000})");
    const Mark before = host().Now();
    const auto cpu_before = ProcessCpuTime();
    const auto wall_before = Clock::now();
    ITranslate* raw = translate.get();
    auto init = std::async(std::launch::async, [raw] { return raw->Vrt_InitCommunication(); });

    std::this_thread::sleep_for(Window());  // the window watched, not a wait for an outcome
    const std::chrono::duration<double> cpu = ProcessCpuTime() - cpu_before;
    const std::chrono::duration<double> wall = Clock::now() - wall_before;
    EXPECT_LT(cpu.count(), 0.2 * wall.count()) << "the login is retried in a hot loop";
    std::printf("login service %s: %.1f s watched, %.3f s of CPU\n", fault.mode, wall.count(), cpu.count());

    const auto close_start = Clock::now();
    EXPECT_EQ(translate->Vrt_CloseCommunication(), S_OK);
    EXPECT_LT(Clock::now() - close_start, std::chrono::seconds(1));
    // A login still waiting for its answer ends with its transfer; the service drops it.
    if (!fault.answers) platform().Put("/login/failure", R"({"mode":"refuse"})");
    ASSERT_EQ(init.wait_for(std::chrono::seconds(1)), std::future_status::ready) << "the close did not end the init";
    EXPECT_EQ(init.get(), E_FAIL);

    std::size_t failures = 0;
    const auto& lines = host().lines();
    for (std::size_t at = before.lines; at < lines.size(); ++at) failures += lines[at].text == kLoginFailed ? 1 : 0;
    // Paced at 1, 2, 4 ... 30 s: a few attempts per window, never hundreds.
    const auto window = static_cast<std::size_t>(Window().count());
    std::printf("login service %s: %zu failed attempts logged\n", fault.mode, failures);
    if (fault.answers) {
      EXPECT_GE(failures, 2u) << host().Timeline();
    }
    EXPECT_LE(failures, 6 + window / 30) << host().Timeline();
  }
}

}  // namespace
}  // namespace talkgate::test
