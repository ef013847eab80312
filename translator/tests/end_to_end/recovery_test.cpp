// The translator's own recovery through the library's exports, against a test build of
// the library whose client pauses 1.5 s between attempts: a platform that stays down
// makes the poll cycle close and re-create the client at the 13th down event in a row,
// with a fresh login, and the link comes back once the platform does.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "end_to_end/end_to_end_test.h"

namespace talkgate::test {
namespace {

constexpr const char* kReInit = "CTalkgate_Trans::ReInitWampCommunication() invoked";
constexpr const char* kLogin = "Access Token successfully retrieved.";

class end_to_end_recovery : public EndToEndTest {
 protected:
  end_to_end_recovery() : EndToEndTest(TALKGATE_QUICK_RECONNECT_LIBRARY_PATH) {}

  // The texts of the lines after `from` that start with `prefix`, in order, up to the
  // first line that is `last`.
  std::vector<std::string> LinesStartingWith(const std::string& prefix, Mark from, const std::string& last) {
    std::vector<std::string> found;
    const std::vector<LoggedLine>& lines = host().lines();
    for (std::size_t i = from.lines; i < lines.size() && lines[i].text != last; ++i)
      if (lines[i].text.starts_with(prefix)) found.push_back(lines[i].text);
    return found;
  }
};

TEST_F(end_to_end_recovery, thirteenth_down_in_a_row_re_creates_the_client_with_a_fresh_login) {
  ASSERT_NO_FATAL_FAILURE(StartLinkedTranslator());
  const Mark before = host().Now();
  platform().Post("/router/stop");

  // Thirteen attempts 1.5 s apart, then the new client's 10 s wait for a first session.
  const auto reinit = host().PollUntilLogged(kReInit, before, std::chrono::seconds(60));
  ASSERT_TRUE(reinit) << host().Timeline();
  // The first down event tells the host; the next twelve only count, the twelfth re-creates.
  // (The re-created client starts the link over, so its own failures tell the host again.)
  const std::vector<int> downs = host().PollsOf(kPlatformDown, before);
  EXPECT_EQ(std::count_if(downs.begin(), downs.end(), [&](int poll) { return poll < *reinit; }), 1);
  std::vector<std::string> counted;
  for (int n = 1; n <= 12; ++n) counted.push_back("ConnectPlatformIsDownCounter:" + std::to_string(n));
  EXPECT_EQ(LinesStartingWith("ConnectPlatformIsDownCounter:", before, kReInit), counted);
  EXPECT_EQ(host().PollOfLine(LineWith("ConnectPlatformIsDownCounter:12"), before), reinit);
  // The re-creation logs in again, within the same poll.
  EXPECT_EQ(LinesStartingWith(kLogin, before, "CTalkgate_Trans::ReInitWampCommunication. WAMP Client successfully created."),
            std::vector<std::string>{kLogin});

  const Mark recreated = host().Now();
  platform().Post("/router/start");
  const auto up = host().PollUntilSent(kPlatformUp, recreated);
  ASSERT_TRUE(up) << host().Timeline(*reinit);
  ASSERT_TRUE(host().PollUntilLogged("Vrt_PollPanelForEvents. New State:TalkgateInitCompleted", recreated))
      << host().Timeline(*reinit);
  EXPECT_TRUE(host().PollUntilLogged("Vrt_PollPanelForEvents loop. Event Received:Event_DevicesRegistered", recreated))
      << host().Timeline(*reinit);
}

}  // namespace
}  // namespace talkgate::test
