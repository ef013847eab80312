// Fuzzes the access-token login with whole HTTP replies of a hostile login service:
// status line, headers (redirections, chunked bodies, lengths) and the JSON body, all
// as the input gives them. The login runs in a network namespace of its own, so that a
// redirection reaches nothing but this server.
//
// The login must return 0 or 1 and never throw; a failed login leaves the caller's
// token as it was.
//
// libcurl and json-c are the system's, not instrumented: coverage guides the fuzzer
// through our code only, so the seeds and the dictionary carry the reply shapes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/token_login.h"
#include "private_loopback.h"
#include "reply_server.h"
#include "testing/scoped_drive_c.h"

namespace {

// Long enough for a reply of any size on loopback; a stalled transfer is a finding.
constexpr std::chrono::milliseconds kTimeLimit{3000};
constexpr std::string_view kUntouched = "token before the login";

void require(bool condition) {
  if (!condition) std::abort();
}

struct Login {
  win32::test::ScopedDriveC drive;  // without log folder: log lines are composed, then dropped
  talkgate::DebugLog debug_log{[] { return std::chrono::system_clock::from_time_t(1796632325); }};
  talkgate::TranslatorLog log{debug_log, 1, true};
  talkgate::fuzz::ReplyServer server;
};

// Made once the process is in its namespace; ends with the process.
std::unique_ptr<Login> login;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  try {
    talkgate::fuzz::EnterPrivateLoopback();
    login = std::make_unique<Login>();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "login_reply: %s\n", failure.what());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  login->server.set_reply(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string token(kUntouched);
  const std::int32_t result =
      talkgate::RequestAccessToken("127.0.0.1", "operator", "S3cret!pass", token, login->log, kTimeLimit);
  require(result == 0 || result == 1);
  if (result == 1) require(token == kUntouched);
  return 0;
}
