// The token login against a real HTTP exchange on port 80 of a loopback address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "canned_http_server.h"
#include "platform/token_login.h"
#include "testing/debug_log_capture.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class login_exchange : public ::testing::Test {
 protected:
  // Logs in with a fixed user, writing any token into token_ and any line into log_; password and
  // limit default so most tests give only the address.
  std::int32_t Login(const std::string& address, const std::string& password = "secret",
                     std::chrono::milliseconds limit = kLoginTimeLimit) {
    return RequestAccessToken(address, "viviz", password, token_, log_, limit);
  }
  // Gives the same reply to every request; the timeout test uses std::nullopt for a server that
  // never answers.
  static CannedHttpServer::Responder Always(std::optional<std::string> reply) {
    return [reply](const std::string&) { return reply; };
  }
  // Rebuilds the line RequestAccessToken writes when a fetch fails or yields no bytes; only the
  // address and curl's error text vary.
  std::string FetchFailure(const std::string& address, const std::string& curl_text) const {
    return "ERROR: Failed to fetch url (http://" + address + ":80/api/auth/login) - curl said: " + curl_text;
  }

  // Must stay declared before log_, which is initialized from it in declaration order.
  DebugLogCapture capture_;
  // The login's lines do not depend on the debug switch: keep it off to show that.
  TranslatorLog log_ = capture_.translator_log(false);
  // Only overwritten when the reply has a top-level string member named access_token.
  std::string token_;
};

// The Host header has no port since 80 is the http default, and the body is json-c's text for an
// empty object.
TEST_F(login_exchange, posts_basic_credentials_and_an_empty_json_object_to_the_login_path) {
  CannedHttpServer server(Always(HttpReply("200 OK", R"({"access_token": "jwt.1"})")));
  ASSERT_EQ(Login(server.address()), 0);

  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests().front();
  EXPECT_THAT(request, ::testing::StartsWith("POST /api/auth/login HTTP/1.1\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nHost: " + server.address() + "\r\n"));  // port 80 is implied
  EXPECT_THAT(request, HasSubstr("\r\nAuthorization: Basic dml2aXo6c2VjcmV0\r\n"));  // "viviz:secret"
  EXPECT_THAT(request, HasSubstr("\r\nUser-Agent: libcurl-agent/1.0\r\n"));
  EXPECT_THAT(request, ::testing::EndsWith("\r\n\r\n{ }"));
}

// An empty password still yields the user and a colon, so the credentials shrink but never vanish.
TEST_F(login_exchange, empty_password_still_sends_the_colon) {
  CannedHttpServer server(Always(HttpReply("200 OK", "{}")));
  ASSERT_EQ(Login(server.address(), ""), 0);
  EXPECT_THAT(server.requests().front(), HasSubstr("\r\nAuthorization: Basic dml2aXo6\r\n"));  // "viviz:"
}

struct ReplyCase {
  const char* name;
  const char* status;
  const char* body;
  std::int32_t result;
  const char* token;     // after a call that starts with "unchanged"
  const char* log_line;  // the only line written, if any
};

void PrintTo(const ReplyCase& reply, std::ostream* out) { *out << reply.name; }

class login_reply : public login_exchange, public ::testing::WithParamInterface<ReplyCase> {};

// Each case starts from token_ set to "unchanged" to show whether the reply overwrote it.
TEST_P(login_reply, gives_result_token_and_log_line) {
  const ReplyCase& reply = GetParam();
  CannedHttpServer server(Always(HttpReply(reply.status, reply.body)));
  token_ = "unchanged";

  EXPECT_EQ(Login(server.address()), reply.result);
  EXPECT_EQ(token_, reply.token);
  // The "fetch failure" placeholder needs the server's address, known only now; with an empty body
  // curl itself succeeds, so its text is "No error".
  const std::string expected_line = std::string(reply.log_line) == "fetch failure"
                                        ? FetchFailure(server.address(), "No error")
                                        : std::string(reply.log_line);
  if (expected_line.empty())
    EXPECT_THAT(capture_.lines(), IsEmpty());
  else
    EXPECT_THAT(capture_.lines(), ElementsAre(expected_line));
}

// Any reply that parses as exactly one JSON value gives 0, even a 401 or a value with no top-level
// string access_token; anything else gives 1. For example, {"access_token": "x"} trailing parses
// up to the brace, then the leftover letters fail the blank check.
INSTANTIATE_TEST_SUITE_P(
    replies, login_reply,
    ::testing::Values(
        ReplyCase{"token_among_other_members", "200 OK",
                  R"({"token_type": "Bearer", "access_token": "eyJ.abc.def", "expires_in": 3600})", 0, "eyJ.abc.def",
                  ""},
        ReplyCase{"token_as_a_number", "200 OK", R"({"access_token": 12345})", 0, "unchanged", ""},
        ReplyCase{"status_401_with_json", "401 Unauthorized", R"({"error": "invalid credentials"})", 0, "unchanged",
                  ""},
        ReplyCase{"token_only_in_a_nested_object", "200 OK", R"({"data": {"access_token": "inner"}})", 0, "unchanged",
                  ""},
        ReplyCase{"key_differs_in_case", "200 OK", R"({"Access_Token": "x"})", 0, "unchanged", ""},
        ReplyCase{"array_instead_of_object", "200 OK", R"([{"access_token": "x"}])", 0, "unchanged", ""},
        ReplyCase{"json_null", "200 OK", "null", 0, "unchanged", ""},
        ReplyCase{"number_instead_of_object", "200 OK", "42", 0, "unchanged", ""},
        ReplyCase{"empty_body", "200 OK", "", 1, "unchanged", "fetch failure"},
        ReplyCase{"not_json", "200 OK", "<html>Bad Gateway</html>", 1, "unchanged",
                  "ERROR: Failed to parse json string"},
        ReplyCase{"json_followed_by_garbage", "200 OK", R"({"access_token": "x"} trailing)", 1, "unchanged",
                  "ERROR: Failed to parse json string"},
        ReplyCase{"truncated_json", "200 OK", R"({"access_token": "x")", 1, "unchanged",
                  "ERROR: Failed to parse json string"}),
    [](const ::testing::TestParamInfo<ReplyCase>& param_info) { return std::string(param_info.param.name); });

// The first POST gets a 307 with a Location; the test needs a second request, still a POST, to the
// new path and the token from its reply.
TEST_F(login_exchange, redirection_is_followed_with_the_same_post) {
  CannedHttpServer server([](const std::string& request) -> std::optional<std::string> {
    if (request.starts_with("POST /api/auth/login "))
      return std::string("HTTP/1.1 307 Temporary Redirect\r\nLocation: /api/v2/login\r\nContent-Length: 0\r\n\r\n");
    return HttpReply("200 OK", R"({"access_token": "moved"})");
  });
  ASSERT_EQ(Login(server.address()), 0);
  EXPECT_EQ(token_, "moved");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_THAT(server.requests().back(), ::testing::StartsWith("POST /api/v2/login HTTP/1.1\r\n"));
}

// The 300 ms limit must cut off a server that never answers, reported with curl's timeout text.
TEST_F(login_exchange, server_that_never_answers_fails_at_the_time_limit) {
  CannedHttpServer server(Always(std::nullopt));
  EXPECT_EQ(Login(server.address(), "secret", std::chrono::milliseconds(300)), 1);
  ASSERT_EQ(capture_.lines().size(), 1u);
  EXPECT_THAT(capture_.lines().front(), HasSubstr(FetchFailure(server.address(), "Timeout was reached")));
}

// The server lives only in the inner scope, to yield an address with nothing listening, so the
// connection is refused.
TEST_F(login_exchange, refused_connection_is_a_fetch_failure) {
  std::string address;
  {
    CannedHttpServer closed(Always(std::nullopt));
    address = closed.address();
  }
  EXPECT_EQ(Login(address), 1);
  EXPECT_THAT(capture_.lines(), ElementsAre(FetchFailure(address, "Couldn't connect to server")));
}

// The body is not JSON, so the parse failure is logged; since the body contains the word secret, a
// line echoing the body would fail the first check too.
TEST_F(login_exchange, credentials_and_token_never_reach_the_log) {
  CannedHttpServer server(Always(HttpReply("200 OK", "not json but carries eyJ.secret.token")));
  EXPECT_EQ(Login(server.address()), 1);
  ASSERT_THAT(capture_.lines(), ::testing::Not(IsEmpty()));
  for (const std::string& line : capture_.lines()) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr("secret")));
    EXPECT_THAT(line, ::testing::Not(HasSubstr("dml2aXo6c2VjcmV0")));
  }
}

}  // namespace
}  // namespace talkgate::test
