// Secrets never reach a log: a logon with a known user and password, a failed login, a
// second logon, a call, and then every file on drive C (debug log, WAMP client log) and
// everything the process wrote to standard output and standard error is searched for
// the password, the Basic credential and any access token.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <boost/beast/core/detail/base64.hpp>

#include "end_to_end/end_to_end_test.h"
#include "win32/drive.h"

namespace talkgate::test {
namespace {

using win32::S_OK;

constexpr const char* kUser = "gate-keeper";
constexpr const char* kPassword = "Pa55-w0rd-9f3c71";
// The header part of every token the login service issues ({"alg":"HS256","typ":"JWT"});
// any JSON object encoded that way starts with "eyJ".
constexpr const char* kTokenHeader = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9";
constexpr const char* kLoginFailed = "CTalkgate_Trans::InitCommunication. RequestAccessToken() failed.";

std::string Base64(const std::string& text) {
  std::string encoded(boost::beast::detail::base64::encoded_size(text.size()), '\0');
  encoded.resize(boost::beast::detail::base64::encode(encoded.data(), text.data(), text.size()));
  return encoded;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard output and standard error of the whole process, into a file while it lives.
class OutputCapture {
 public:
  OutputCapture() : file_(std::tmpfile()) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = ::dup(STDOUT_FILENO);
    saved_err_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file_), STDOUT_FILENO);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~OutputCapture() {
    Restore();
    std::fclose(file_);
  }
  // Ends the capture and returns what was written.
  std::string Finish() {
    Restore();
    std::string text;
    std::rewind(file_);
    char chunk[4096];
    for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) text.append(chunk, read);
    return text;
  }

 private:
  void Restore() {
    if (saved_out_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out_, STDOUT_FILENO);
    ::dup2(saved_err_, STDERR_FILENO);
    ::close(saved_out_);
    ::close(saved_err_);
    saved_out_ = saved_err_ = -1;
  }

  std::FILE* file_;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

class secrets_in_logs : public EndToEndTest {
 protected:
  // The link up with the known credentials, then a login that fails once before the
  // second logon, and a call placed through the platform.
  void RunLogons() {
    EndToEndSetup setup;
    setup.user = kUser;
    setup.password = kPassword;
    setup.simulator_options = {"--login-user", kUser, "--login-password", kPassword};
    ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator(setup));
    ASSERT_EQ(host().Close(), S_OK);

    const Mark before = host().Now();
    platform().Put("/login/failure", R"({"mode":"non_json"})");
    ITranslate* translate = &host().translate();
    auto init = std::async(std::launch::async, [translate] { return translate->Vrt_InitCommunication(); });
    const bool failed = host().AwaitLogged(LineWith(kLoginFailed), before);
    platform().Put("/login/failure", R"({"mode":"none"})");
    ASSERT_TRUE(failed) << host().Timeline();
    ASSERT_EQ(init.wait_for(HostDriver::kPatience), std::future_status::ready);
    ASSERT_EQ(init.get(), S_OK) << host().Timeline();
    ASSERT_TRUE(host().PollUntilLogged("Vrt_PollPanelForEvents. New State:TalkgateInitCompleted", before))
        << host().Timeline();
    const std::size_t posts = platform().ProcedureCalls("com.quillon.calls.post").size();
    ASSERT_EQ(host().intercom().Vrt_PlaceIntercomCall(101, 102, 0), S_OK);
    ASSERT_TRUE(platform().AwaitProcedureCall("com.quillon.calls.post", posts, HostDriver::kPatience));
    ASSERT_EQ(host().Close(), S_OK);
  }
};

TEST_F(secrets_in_logs, password_basic_credential_and_tokens_are_never_written) {
  OutputCapture output;
  RunLogons();
  const std::string console = output.Finish();
  if (HasFailure() || console.find("Sanitizer") != std::string::npos) std::fputs(console.c_str(), stdout);
  if (HasFailure()) return;

  std::vector<std::pair<std::string, std::string>> logs{{"standard output and error", console}};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(win32::drive_c_root()))
    if (entry.is_regular_file()) logs.emplace_back(entry.path().string(), ReadFile(entry.path()));

  // Not vacuous: the logs tell of both logons and of the ticket they used.
  const auto occurrences = [&](const std::string& text) {
    std::size_t count = 0;
    for (const auto& log : logs)
      for (auto at = log.second.find(text); at != std::string::npos; at = log.second.find(text, at + 1)) ++count;
    return count;
  };
  EXPECT_GE(occurrences("Access Token successfully retrieved."), 2u);
  EXPECT_GE(occurrences(kLoginFailed), 1u);
  EXPECT_GE(occurrences("Using ticket auth with jwt token"), 2u);
  EXPECT_GE(occurrences("Session Opened Successfully."), 2u);

  const std::string secrets[] = {kPassword, Base64(std::string(kUser) + ":" + kPassword), Base64(kPassword),
                                 kTokenHeader, "eyJ", "Authorization"};
  for (const auto& [name, text] : logs)
    for (const std::string& secret : secrets)
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << name;
}

}  // namespace
}  // namespace talkgate::test
