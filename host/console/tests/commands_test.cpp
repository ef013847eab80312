/*
 * Checks parse_command, which turns one console line into a variant holding a command struct, a
 * CommandError with a message, or std::monostate for a blank line. Well-formed lines must give the
 * matching alternative with its numbers. Malformed lines must give an error whose message contains
 * the expected hint; the match is by substring, so wording around the hint may change.
 */
#include <gtest/gtest.h>

#include "commands.h"

using namespace host_console;

TEST(host_console_commands, well_formed_lines_become_their_commands) {
  // With no third number the priority comes out as 0.
  const auto call = std::get<PlaceCallCommand>(parse_command("call 101 102"));
  EXPECT_EQ(call.from, 101);
  EXPECT_EQ(call.to, 102);
  EXPECT_EQ(call.priority, 0);

  // Leading blanks, tabs and a trailing carriage return are ignored, and negative station numbers
  // pass. 2147483647 is the largest value accepted, since 2147483648 is refused below.
  const auto urgent = std::get<PlaceCallCommand>(parse_command("  call\t-5 2147483647 3 \r"));
  EXPECT_EQ(urgent.from, -5);
  EXPECT_EQ(urgent.to, 2147483647);
  EXPECT_EQ(urgent.priority, 3);

  EXPECT_EQ(std::get<CancelCallCommand>(parse_command("cancel 7")).station, 7);
  EXPECT_TRUE(std::holds_alternative<StatusCommand>(parse_command("status")));
  EXPECT_TRUE(std::holds_alternative<StationsCommand>(parse_command("stations")));
  EXPECT_TRUE(std::holds_alternative<CallsCommand>(parse_command("\tcalls")));
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(parse_command(" help ")));
  EXPECT_TRUE(std::holds_alternative<QuitCommand>(parse_command("quit\r")));
  // A line of only whitespace is neither a command nor an error.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(parse_command(" \t ")));
}

TEST(host_console_commands, malformed_lines_are_explained_not_executed) {
  struct Case {
    const char* line;
    const char* expected;  // part of the message
  };
  // Keywords are matched case-sensitively, so "CALL" is unknown, and each command must get exactly
  // the arguments it allows, no more and no fewer.
  const Case cases[] = {
      {"call 101", "usage: call A B [PRIORITY]"},
      {"call 1 2 3 4", "usage: call A B [PRIORITY]"},
      {"call 1 two", "call wants whole numbers"},
      {"call 1 2147483648", "call wants whole numbers"},
      {"call 1 2 high", "call wants whole numbers"},
      {"cancel", "usage: cancel A"},
      {"cancel 1x", "cancel wants a station number"},
      {"status now", "usage: status"},
      {"quit please", "usage: quit"},
      {"stations 101", "usage: stations"},
      {"calls all", "usage: calls"},
      {"dial 1 2", "unknown command 'dial'; type help for the list"},
      {"CALL 1 2", "unknown command 'CALL'"},
  };
  for (const auto& c : cases) {
    const auto command = parse_command(c.line);
    ASSERT_TRUE(std::holds_alternative<CommandError>(command)) << c.line;
    EXPECT_NE(std::get<CommandError>(command).message.find(c.expected), std::string::npos)
        << c.line << ": " << std::get<CommandError>(command).message;
  }
}
