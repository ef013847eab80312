// talkgate-host against the real translator library, registered with vrt-regsvr in a
// fresh drive-C folder and created by class ID through the registry, as the host does.
#include <gtest/gtest.h>

#include <cstdlib>

#include <boost/json.hpp>

#include "console_process.h"
#include "testing/scoped_drive_c.h"

using namespace host_console::test;

namespace {

// A loopback address of these tests' own, so that no other test's platform answers.
constexpr char kSilentPlatform[] = "127.213.47.9";
// Created by class ID through the registry, where vrt-regsvr put it.
constexpr char kTalkgateClsid[] = "{1EBCCD0A-DA53-4050-9E51-F488419A123E}";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<boost::json::object> json_events(const std::string& out) {
  std::vector<boost::json::object> events;
  for (const auto& line : lines_of(out)) events.push_back(boost::json::parse(line).as_object());
  return events;
}

std::int64_t number(const boost::json::object& event, const char* key) {
  return event.contains(key) ? event.at(key).to_number<std::int64_t>() : 0;
}

std::size_t count_panel_events(const std::vector<boost::json::object>& events, std::int64_t event_id) {
  std::size_t count = 0;
  for (const auto& event : events)
    if (number(event, "sb_EventType") == 4 && number(event, "sb_EventID") == event_id) ++count;
  return count;
}

class host_console_translator_run : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command = std::string(VRT_REGSVR_PATH) + " " + TALKGATE_LIBRARY_PATH + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  win32::test::ScopedDriveC drive_;
};

}  // namespace

// Without a platform the login never succeeds; the end of input must still close the
// translator, which then reports the failed initialisation and the close.
TEST_F(host_console_translator_run, end_of_input_during_the_login_closes_the_translator) {
  const auto result = run_talkgate_host({{"--clsid", kTalkgateClsid, "--json", "--panel-id", "9", "--platform",
                                          kSilentPlatform, "--interval-ms", "1", "--polls", "40"},
                                         ""});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(contains(result.err, "closing while the translator initialises")) << result.err;
  EXPECT_TRUE(contains(result.err, "closed after 0 poll(s)")) << result.err;

  const auto events = json_events(result.out);
  EXPECT_EQ(count_panel_events(events, 540), 1u) << result.out;
  EXPECT_GE(count_panel_events(events, 76), 1u) << result.out;
  for (const auto& event : events) {
    EXPECT_EQ(event.at("kind").as_string(), "message") << result.out;  // no display text: the LAN object was created
    EXPECT_EQ(number(event, "ss_AccessPanelID"), 9);
    EXPECT_EQ(number(event, "poll"), 0);
    EXPECT_EQ(number(event, "sl_Size"), 216);
    EXPECT_EQ(event.at("bytes").as_string().size(), 432u);
  }
}

TEST_F(host_console_translator_run, readable_output_names_the_template_events) {
  const auto result = run_talkgate_host({{"--clsid", kTalkgateClsid, "--platform", kSilentPlatform}, "quit\n"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(contains(result.out, "message  4/540 communication init failed")) << result.out;
  EXPECT_TRUE(contains(result.out, "message  4/76 panel offline")) << result.out;
}
