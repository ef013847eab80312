// Console scripts: what a script file's lines become, what is reported and skipped,
// and when the steps fall due.
#include <gtest/gtest.h>

#include <fstream>

#include "script.h"
#include "testing/scoped_drive_c.h"

using namespace host_console;
using namespace std::chrono_literals;

TEST(host_console_script, lines_become_timed_commands_or_are_reported_by_line) {
  struct Case {
    const char* line;
    std::optional<std::chrono::milliseconds> delay;  // none: reported
    const char* expected;                            // the command as kept, or part of the report
  };
  const Case cases[] = {
      {"2 call 101 102", 2000ms, "call 101 102"},
      {"  0.5\tcancel 101  # let it ring first", 500ms, "cancel 101"},
      {"1.25 stations", 1250ms, "stations"},
      {"0 quit", 0ms, "quit"},
      {"86400 calls", 86'400'000ms, "calls"},
      {"3. status", std::nullopt, "'3.' is no delay"},
      {"call 101 102", std::nullopt, "'call' is no delay"},
      {"-1 status", std::nullopt, "'-1' is no delay"},
      {"1.2345 status", std::nullopt, "'1.2345' is no delay"},
      {"86400.001 status", std::nullopt, "is no delay"},
      {"1e3 status", std::nullopt, "is no delay"},
      {".5 status", std::nullopt, "is no delay"},
      {"5", std::nullopt, "a delay without a command"},
      {"5 # nothing", std::nullopt, "a delay without a command"},
      {"1 dial 101", std::nullopt, "unknown command 'dial'"},
      {"1 call 101 x", std::nullopt, "call wants whole numbers"},
  };
  // A good line yields one step and no problem, and a bad one yields one problem and no step.
  for (const auto& c : cases) {
    const Script script = parse_script("demo.script", std::string("# first line\n\n") + c.line + "\n");
    EXPECT_EQ(script.name, "demo.script");
    if (c.delay) {
      ASSERT_EQ(script.steps.size(), 1u) << c.line;
      // The message is only streamed when the expectation fails, so front() is reached only when
      // problems is non-empty.
      EXPECT_TRUE(script.problems.empty()) << c.line << ": " << script.problems.front().message;
      EXPECT_EQ(script.steps[0].delay, *c.delay) << c.line;
      EXPECT_EQ(script.steps[0].text, c.expected) << c.line;
      EXPECT_EQ(script.steps[0].line, 3u) << c.line;
    } else {
      EXPECT_TRUE(script.steps.empty()) << c.line;
      ASSERT_EQ(script.problems.size(), 1u) << c.line;
      EXPECT_EQ(script.problems[0].line, 3u) << c.line;
      EXPECT_NE(script.problems[0].message.find(c.expected), std::string::npos)
          << c.line << ": " << script.problems[0].message;
    }
  }
}

// CRLF line ends are accepted and comment lines count toward the line numbers. A bad line is
// reported by its number, while the steps around it keep their order.
TEST(host_console_script, bad_lines_leave_the_others_in_their_order) {
  const Script script = parse_script("s", "1 call 1 2\r\n2 nonsense\r\n3 cancel 1\r\n# end\r\n4 quit");
  ASSERT_EQ(script.steps.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<PlaceCallCommand>(script.steps[0].command));
  EXPECT_TRUE(std::holds_alternative<CancelCallCommand>(script.steps[1].command));
  EXPECT_EQ(script.steps[1].line, 3u);
  EXPECT_TRUE(std::holds_alternative<QuitCommand>(script.steps[2].command));
  EXPECT_EQ(script.steps[2].line, 5u);  // a last line without its line end
  ASSERT_EQ(script.problems.size(), 1u);
  EXPECT_EQ(script.problems[0].line, 2u);
}

// Delays add up from the start: the steps fall due at 1 s, at 1 s again (delay 0), and at 1 + 0 +
// 2.5 = 3.5 s. take_due hands out pointers into the script's own steps, one per call, and nullptr
// when none is due.
TEST(host_console_script, player_hands_out_steps_as_their_delays_add_up) {
  const Script script = parse_script("s", "1 status\n0 stations\n2.5 calls\n");
  ScriptPlayer player(script);
  const ScriptPlayer::Clock::time_point start{100s};
  EXPECT_FALSE(player.next_due());  // not before the start
  EXPECT_FALSE(player.done());
  player.start(start);
  EXPECT_EQ(player.next_due(), start + 1s);
  EXPECT_EQ(player.take_due(start + 999ms), nullptr);

  // Late: both steps due by then come at once, and the next delay counts from when
  // its predecessor was due, not from when it ran.
  const auto late = start + 2s;
  EXPECT_EQ(player.take_due(late), &script.steps[0]);
  EXPECT_EQ(player.take_due(late), &script.steps[1]);
  EXPECT_EQ(player.take_due(late), nullptr);
  EXPECT_EQ(player.next_due(), start + 3500ms);
  EXPECT_EQ(player.take_due(start + 3500ms), &script.steps[2]);
  EXPECT_FALSE(player.next_due());
  EXPECT_TRUE(player.done());
}

// A script with no steps is done before start, and after start it has no due time.
TEST(host_console_script, empty_script_is_done_from_the_start) {
  const Script script = parse_script("s", "# only a comment\n\n");
  ScriptPlayer player(script);
  EXPECT_TRUE(player.done());
  player.start(ScriptPlayer::Clock::now());
  EXPECT_FALSE(player.next_due());
}

// A read script is named by the path as given. A missing file gives the system's error text, and a
// folder gives its own reason.
TEST(host_console_script, file_is_read_or_the_reason_is_given) {
  win32::test::ScopedDriveC folder;
  const auto file = folder.path("timed.script");
  std::ofstream(file) << "1 status\n";
  const auto read = read_script(file);
  ASSERT_TRUE(std::holds_alternative<Script>(read));
  EXPECT_EQ(std::get<Script>(read).name, file.string());
  EXPECT_EQ(std::get<Script>(read).steps.size(), 1u);

  const auto missing = read_script(folder.path("absent.script"));
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_EQ(std::get<std::string>(missing), "No such file or directory");
  const auto directory = read_script(folder.root());
  ASSERT_TRUE(std::holds_alternative<std::string>(directory));
  EXPECT_EQ(std::get<std::string>(directory), "it is a folder");
}
