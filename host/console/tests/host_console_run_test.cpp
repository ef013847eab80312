// The host's order of calls, event stamping, commands and stopping, against a fake
// translator registered in this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "fake_translator.h"
#include "host_console.h"
#include "testing/scoped_drive_c.h"

using namespace host_console;
using namespace host_console::test;
using namespace std::chrono_literals;

namespace {

// True when part occurs anywhere in text.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test runs the console synchronously against the fake class. The read ends of two pipes go
// to Wakeups, and the write ends let a test raise a stop or type input.
class host_console_run : public ::testing::Test {
 protected:
  host_console_run() {
    int fds[2];
    // The stop pipe is non-blocking, while the input pipe blocks.
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    stop_read_ = fds[0];
    stop_write_ = fds[1];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    input_read_ = fds[0];
    input_write_ = fds[1];
    // Panel 9, a 1 ms interval and three polls keep a default run short. Individual tests change
    // these options before calling run.
    options_.clsid = kFakeTranslatorClsid;
    options_.panel_id = 9;
    options_.platform_address = 0xA9FE0105;
    options_.interval = 1ms;
    options_.polls = 3;
  }
  // end_input sets the write end to -1, which keeps it from being closed twice here.
  ~host_console_run() override {
    for (const int fd : {stop_read_, stop_write_, input_read_, input_write_})
      if (fd >= 0) ::close(fd);
  }

  // Returns the console's exit code after it has finished. The call list is read only then, so it
  // already ends with "destroyed".
  int run(FakeTranslatorClass& translator, const Script& script = {}) {
    Wakeups wakeups(stop_read_, input_read_);
    const int code = run_host_console(options_, {events_, messages_}, wakeups, script);
    calls_ = translator.calls();
    return code;
  }

  void type(const std::string& text) {
    // The whole text must fit in one write, so the console reads all the commands together.
    ASSERT_EQ(::write(input_write_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void end_input() {
    ::close(input_write_);
    input_write_ = -1;
  }

  std::size_t count(const std::string& call) const { return std::count(calls_.begin(), calls_.end(), call); }

  win32::test::ScopedDriveC drive_;
  ConsoleOptions options_;
  std::ostringstream events_;
  std::ostringstream messages_;
  std::vector<std::string> calls_;
  int stop_read_ = -1, stop_write_ = -1, input_read_ = -1, input_write_ = -1;
};

// The calls made before the first poll. Index 4 holds the port and is present only when
// options_.port is set.
const std::vector<std::string> kSetUp = {
    "Advise",
    "Vrt_SetPanelID 9",
    "Vrt_SetCommunicationType 1",
    "Vrt_SetPrimaryIP 0xA9FE0105",
    "Vrt_SetPlatformPort 8443",
    "Vrt_CreateCommunicationObject",
    "Vrt_InitCommunication",
};

}  // namespace

// Seven setup calls, three polls, then the close, the Unadvise and the final release, in exactly
// that order.
TEST_F(host_console_run, follows_the_host_order_from_creation_to_the_final_release) {
  FakeTranslatorClass translator({});
  options_.port = 8443;
  EXPECT_EQ(run(translator), 0) << messages_.str();
  auto expected = kSetUp;
  expected.insert(expected.end(), {"Vrt_PollPanelForEvents", "Vrt_PollPanelForEvents", "Vrt_PollPanelForEvents",
                                   "Vrt_CloseCommunication", "Unadvise 1", "destroyed"});
  EXPECT_EQ(calls_, expected);
  EXPECT_TRUE(contains(messages_.str(), "closed after 3 poll(s)")) << messages_.str();
  EXPECT_FALSE(contains(messages_.str(), "did not release")) << messages_.str();
}

TEST_F(host_console_run, leaves_the_port_alone_when_none_is_given) {
  FakeTranslatorClass translator({});
  EXPECT_EQ(run(translator), 0);
  // Without a port, the communication object's creation moves up to index 4.
  EXPECT_EQ(count("Vrt_SetPlatformPort 8443"), 0u);
  EXPECT_EQ(calls_.at(4), "Vrt_CreateCommunicationObject");
}

// The three polls give three alarm lines. The close's 4/76 event is stamped with the last poll, 3,
// making four lines in all.
TEST_F(host_console_run, stamps_each_event_with_the_poll_it_arrived_in) {
  FakeTranslatorClass translator({});
  EXPECT_EQ(run(translator), 0);
  const std::string out = events_.str();
  EXPECT_TRUE(contains(out, "poll 1     alarm    10/1  device 0  \"poll 1\"\n")) << out;
  EXPECT_TRUE(contains(out, "poll 2     alarm    10/2  device 0  \"poll 2\"\n")) << out;
  EXPECT_TRUE(contains(out, "poll 3     alarm    10/3  device 0  \"poll 3\"\n")) << out;
  EXPECT_TRUE(contains(out, "poll 3     message  4/76 panel offline\n")) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
}

// With one poll there are two lines, the poll's event and the close's. The two keys are accepted
// in either order.
TEST_F(host_console_run, prints_json_lines_when_asked) {
  FakeTranslatorClass translator({});
  options_.json = true;
  options_.polls = 1;
  EXPECT_EQ(run(translator), 0);
  const std::string out = events_.str();
  EXPECT_TRUE(out.starts_with("{\"poll\":1,")) << out;
  EXPECT_TRUE(contains(out, "\"sb_EventID\":76,\"ss_AccessPanelID\":9") ||
              contains(out, "\"ss_AccessPanelID\":9,\"sb_EventID\":76"))
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

TEST_F(host_console_run, runs_operator_commands_between_polls_until_quit) {
  // The text is typed after poll 1. An empty line records nothing, 'dial' is rejected, and "call 1
  // 2" after quit never runs.
  FakeTranslatorClass translator({.after_poll = [this](int poll) {
    if (poll == 1) type("call 10 20\ncancel 10\n\nstatus\ndial 3\nhelp\nquit\ncall 1 2\n");
  }});
  options_.polls.reset();
  // The long interval makes the console read the commands while it waits, so quit closes it before
  // poll 2.
  options_.interval = 1s;  // the commands are read while the console waits for poll 2
  EXPECT_EQ(run(translator), 0);
  auto expected = kSetUp;
  // Removes "Vrt_SetPlatformPort 8443", because this run sets no port.
  expected.erase(expected.begin() + 4);  // no port
  expected.insert(expected.end(), {"Vrt_PollPanelForEvents", "Vrt_PlaceIntercomCall 10 20 0",
                                   "Vrt_CancelIntercomCall 10", "Vrt_GetSystemStatus", "Vrt_CloseCommunication",
                                   "Unadvise 1", "destroyed"});
  EXPECT_EQ(calls_, expected);
  const std::string said = messages_.str();
  EXPECT_TRUE(contains(said, "call 10 -> 20: 0x80004005 (E_FAIL) (the link may not be up yet")) << said;
  EXPECT_TRUE(contains(said, "cancel 10: requested")) << said;
  EXPECT_TRUE(contains(said, "status: 0x00000000 (S_OK); panel state 1, async status 0")) << said;
  EXPECT_TRUE(contains(said, "unknown command 'dial'")) << said;
  EXPECT_TRUE(contains(said, "  call A B [PRIORITY]")) << said;
  EXPECT_TRUE(contains(said, "  stations ")) << said;
  EXPECT_TRUE(contains(said, "  calls ")) << said;
  EXPECT_TRUE(contains(said, "closed after 1 poll(s)")) << said;
}

TEST_F(host_console_run, end_of_input_ends_the_polling) {
  // With unlimited polls, closing the input after poll 2 stops the console after exactly two
  // polls.
  FakeTranslatorClass translator({.after_poll = [this](int poll) {
    if (poll == 2) end_input();
  }});
  options_.polls.reset();
  EXPECT_EQ(run(translator), 0);
  EXPECT_EQ(count("Vrt_PollPanelForEvents"), 2u);
  EXPECT_EQ(count("Vrt_CloseCommunication"), 1u);
  EXPECT_TRUE(contains(messages_.str(), "closed after 2 poll(s)")) << messages_.str();
}

TEST_F(host_console_run, stop_signal_during_the_initialisation_closes_without_polling) {
  // The stop byte is already waiting when run starts. The close it causes releases the blocked
  // initialisation, which then returns E_FAIL, and the exit code is still 0 with no poll made.
  FakeTranslatorClass translator({.init_result = win32::E_FAIL, .init_waits_for_close = true});
  ASSERT_EQ(::write(stop_write_, "s", 1), 1);
  EXPECT_EQ(run(translator), 0) << messages_.str();
  EXPECT_EQ(count("Vrt_InitCommunication"), 1u);
  EXPECT_EQ(count("Vrt_CloseCommunication"), 1u);
  EXPECT_EQ(count("Vrt_PollPanelForEvents"), 0u);
  EXPECT_EQ(calls_.back(), "destroyed");
  EXPECT_TRUE(contains(messages_.str(), "closing while the translator initialises")) << messages_.str();
  EXPECT_TRUE(contains(messages_.str(), "closed after 0 poll(s)")) << messages_.str();
  EXPECT_TRUE(contains(events_.str(), "poll 0     message  4/76 panel offline")) << events_.str();
}

TEST_F(host_console_run, commands_during_the_initialisation_wait_but_quit_is_heard) {
  // status is refused while the initialisation blocks, but quit closes, which also unblocks the
  // initialisation.
  FakeTranslatorClass translator({.init_result = win32::E_FAIL, .init_waits_for_close = true});
  type("status\nquit\n");
  EXPECT_EQ(run(translator), 0);
  EXPECT_EQ(count("Vrt_GetSystemStatus"), 0u);
  EXPECT_EQ(count("Vrt_CloseCommunication"), 1u);
  EXPECT_TRUE(contains(messages_.str(), "the translator is still initialising")) << messages_.str();
}

TEST_F(host_console_run, failed_initialisation_closes_and_exits_with_1) {
  // Without waiting, the failed initialisation exits with 1. It still closes, and the final
  // release is still recorded.
  FakeTranslatorClass translator({.init_result = win32::E_FAIL});
  EXPECT_EQ(run(translator), 1);
  EXPECT_EQ(count("Vrt_PollPanelForEvents"), 0u);
  EXPECT_EQ(count("Vrt_CloseCommunication"), 1u);
  EXPECT_EQ(calls_.back(), "destroyed");
  EXPECT_TRUE(contains(messages_.str(), "Vrt_InitCommunication failed with 0x80004005 (E_FAIL)")) << messages_.str();
}

TEST_F(host_console_run, communication_objects_the_translator_keeps_are_reported) {
  // The translator keeps one communication object alive past its release, and the console reports
  // that count.
  FakeTranslatorClass translator({.keep_communication_object = true});
  EXPECT_EQ(run(translator), 0);
  EXPECT_TRUE(contains(messages_.str(), "warning: the translator did not release 1 communication object(s)"))
      << messages_.str();
}

TEST_F(host_console_run, script_runs_from_the_first_poll_though_the_typed_input_has_ended) {
  FakeTranslatorClass translator({});
  options_.polls.reset();
  // Six lines, with the dial line skipped, leave five commands. The time-0 lines run at the first
  // poll, and status at time 1 comes after quit, so it never runs.
  const Script script = parse_script("night.script", "0 call 10 20\n0 dial 3\n0 stations\n0 calls\n0 quit\n1 status\n");
  end_input();
  EXPECT_EQ(run(translator, script), 0) << messages_.str();
  EXPECT_EQ(count("Vrt_PlaceIntercomCall 10 20 0"), 1u);
  EXPECT_EQ(count("Vrt_GetSystemStatus"), 0u);  // after the quit
  EXPECT_EQ(count("Vrt_CloseCommunication"), 1u);
  const std::string said = messages_.str();
  EXPECT_TRUE(contains(said, "night.script:2: unknown command 'dial'; type help for the list; the line is skipped"))
      << said;
  EXPECT_TRUE(contains(said, "script night.script: 5 command(s), from the first poll on")) << said;
  EXPECT_TRUE(contains(said, "night.script:1: call 10 20\n")) << said;
  EXPECT_TRUE(contains(said, "stations: none reported yet")) << said;
  EXPECT_TRUE(contains(said, "calls: none known in progress")) << said;
  EXPECT_LT(said.find("night.script:1: call 10 20"), said.find("night.script:3: stations")) << said;
}

TEST_F(host_console_run, ended_input_ends_the_console_once_the_script_has_run) {
  FakeTranslatorClass translator({});
  options_.polls = 1000;
  // A single status command, with the input already ended. The console closes once it has run,
  // well before the 1000 polls.
  const Script script = parse_script("short.script", "0.002 status\n");
  end_input();
  EXPECT_EQ(run(translator, script), 0) << messages_.str();
  EXPECT_EQ(count("Vrt_GetSystemStatus"), 1u);
  EXPECT_LT(count("Vrt_PollPanelForEvents"), 1000u);
  // The fourth call from the end is the status, followed by close, unadvise and destroyed.
  EXPECT_EQ(calls_.at(calls_.size() - 4), "Vrt_GetSystemStatus");  // then close, unadvise, destroyed
}
