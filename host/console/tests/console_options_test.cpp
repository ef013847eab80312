/*
 * Checks parse_options, which turns the argument list into ConsoleOptions, a HelpRequested marker
 * or an OptionsError, and parse_ipv4, which reads a dotted-decimal address into a 32-bit number.
 * The tests cover the defaults, the "--name value" and "--name=value" spellings, later arguments
 * overriding earlier ones, and the range checks with the messages that name the bad value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console_options.h"

using namespace host_console;
using namespace std::chrono_literals;

namespace {

ParsedOptions parse(std::vector<std::string_view> arguments) { return parse_options(arguments); }

// Records a test failure with the parser's message but still returns default options, so the
// caller's checks keep running and each wrong field is reported.
ConsoleOptions parse_good(std::vector<std::string_view> arguments) {
  const auto parsed = parse(arguments);
  if (const auto* error = std::get_if<OptionsError>(&parsed)) ADD_FAILURE() << error->message;
  return std::holds_alternative<ConsoleOptions>(parsed) ? std::get<ConsoleOptions>(parsed) : ConsoleOptions{};
}

}  // namespace

TEST(host_console_options, defaults_follow_the_host_order) {
  const auto options = parse_good({});
  EXPECT_EQ(options.clsid, std::nullopt) << "the host database decides";
  EXPECT_EQ(options.panel_id, 1);
  EXPECT_EQ(options.platform_address, 0x7F000001u);
  EXPECT_FALSE(options.port.has_value());
  EXPECT_EQ(options.interval, 100ms);
  EXPECT_FALSE(options.polls.has_value());
  EXPECT_FALSE(options.json);
  EXPECT_FALSE(options.script_file.has_value());
}

TEST(host_console_options, good_values_are_taken_in_both_spellings) {
  const auto options = parse_good({"--clsid", "{d5e579ad-6a01-47f0-9a4c-1d5066f5a501}", "--panel-id=32767",
                                   "--platform", "169.254.1.5", "--port=8443", "--interval-ms", "1", "--polls",
                                   "40", "--json", "--script=scripts/night.script"});
  EXPECT_EQ(options.clsid, talkgate::LIBID_TalkgateLib);
  EXPECT_EQ(options.panel_id, 32767);
  EXPECT_EQ(options.platform_address, 0xA9FE0105u);
  EXPECT_EQ(options.port, 8443);
  EXPECT_EQ(options.interval, 1ms);
  EXPECT_EQ(options.polls, 40u);
  EXPECT_TRUE(options.json);
  EXPECT_EQ(options.script_file, "scripts/night.script");
}

// The second --port replaces the first instead of being refused as a duplicate.
TEST(host_console_options, later_values_override_earlier_ones) {
  EXPECT_EQ(parse_good({"--port", "1", "--port", "65535"}).port, 65535);
}

// --help gives HelpRequested even when it follows an option that is valid on its own.
TEST(host_console_options, help_wins_over_everything_before_it) {
  EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse({"--json", "--help"})));
  EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse({"-h"})));
}

TEST(host_console_options, bad_values_are_refused_with_a_message_naming_them) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view expected;  // part of the message
  };
  // An option with no following argument "needs a value", while "--port=" passes an empty value,
  // which the range check refuses and quotes as ''. The ranges are 1 to 65535 for the port, 1 to
  // 32767 for the panel, 1 to 60000 milliseconds for the interval and 1 to 4294967295 for polls.
  // "--polls=3 40" fails because the bare 40 is a stray argument, not a second value.
  const Case cases[] = {
      {{"--port", "0"}, "--port wants a whole number from 1 to 65535, not '0'"},
      {{"--port", "65536"}, "not '65536'"},
      {{"--port", "80x"}, "not '80x'"},
      {{"--port", "-1"}, "not '-1'"},
      {{"--port"}, "--port needs a value"},
      {{"--port="}, "not ''"},
      {{"--panel-id", "0"}, "--panel-id wants a whole number from 1 to 32767"},
      {{"--panel-id", "32768"}, "not '32768'"},
      {{"--interval-ms", "0"}, "--interval-ms wants a whole number from 1 to 60000"},
      {{"--interval-ms", "1.5"}, "not '1.5'"},
      {{"--polls", "0"}, "--polls wants a whole number from 1 to 4294967295"},
      {{"--polls", "4294967296"}, "not '4294967296'"},
      {{"--platform", "256.0.0.1"}, "--platform wants an IPv4 address in dotted decimal"},
      {{"--platform", "localhost"}, "not 'localhost'"},
      {{"--clsid", "1EBCCD0A-DA53-4050-9E51-F488419A123E"}, "--clsid wants a class ID in braces"},
      {{"--json=yes"}, "--json takes no value"},
      {{"--script"}, "--script needs a value"},
      {{"--script="}, "--script wants a file name"},
      {{"--verbose"}, "unknown option '--verbose'"},
      {{"--polls=3", "40"}, "unexpected argument '40'"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<OptionsError>(parsed)) << c.expected;
    EXPECT_NE(std::get<OptionsError>(parsed).message.find(c.expected), std::string::npos)
        << std::get<OptionsError>(parsed).message;
  }
}

TEST(host_console_options, ipv4_is_strict_dotted_decimal_most_significant_byte_first) {
  EXPECT_EQ(parse_ipv4("0.0.0.0"), 0u);
  EXPECT_EQ(parse_ipv4("255.255.255.255"), 0xFFFFFFFFu);
  EXPECT_EQ(parse_ipv4("10.0.0.2"), 0x0A000002u);
  for (const std::string_view bad : {"", "1.2.3", "1.2.3.4.5", "1..3.4", "1.2.3.4.", " 1.2.3.4", "1.2.3.4 ",
                                     "01.2.3.4", "1.2.3.+4", "1.2.3.-4", "1.2.3.256", "a.b.c.d"})
    EXPECT_FALSE(parse_ipv4(bad).has_value()) << "'" << bad << "'";
}
