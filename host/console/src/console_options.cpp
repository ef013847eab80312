/*
 * Parses the talkgate-host command line into ConsoleOptions by table. option_rules lists each long
 * option, whether it takes a value, and a setter that checks the value and stores it.
 * parse_options walks the arguments, takes the value from "--name=value" or from the next
 * argument, looks the name up and calls the setter, stopping at the first problem. Ranges are
 * checked with parse_number, and the platform address goes through parse_ipv4, which packs four
 * octets into one integer.
 */
#include "console_options.h"

#include <array>
#include <charconv>
#include <functional>
#include <limits>

namespace host_console {

namespace {

// A whole decimal number within [low, high], or nothing.
template <class Int>
std::optional<Int> parse_number(std::string_view text, Int low, Int high) {
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12ms" parses 12 but stops early and is refused. Values too
  // big for Int also fail here.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Bounds are inclusive: with 1 and 65535, "65535" passes and "0" does not.
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The bounds are printed with std::to_string, so they may be of any integer type; the value is
// quoted as typed.
std::string number_wanted(std::string_view option, std::string_view value, auto low, auto high) {
  return std::string(option) + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
         ", not '" + std::string(value) + "'";
}

// Applies a value to the options, or says what is wrong with it.
using ValueSetter = std::function<std::optional<std::string>(std::string_view value, ConsoleOptions&)>;

// One command-line option: its name with the leading dashes, whether it takes a value, and the
// setter that checks and stores it.
struct OptionRule {
  std::string_view name;
  bool takes_value;
  ValueSetter set;
};

// Built once, on first call, and shared by every lookup; the array's declared size must match the
// entries listed.
const std::array<OptionRule, 8>& option_rules() {
  static const std::array<OptionRule, 8> specs{{
      {"--clsid", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         // The accepted form is whatever win32::parse_guid accepts; the error text shows the
         // braced form.
         const auto clsid = win32::parse_guid(value);
         if (!clsid)
           return "--clsid wants a class ID in braces, such as {1EBCCD0A-DA53-4050-9E51-F488419A123E}, not '" +
                  std::string(value) + "'";
         options.clsid = *clsid;
         return std::nullopt;
       }},
      // The access-panel ID travels as a 16-bit field in every host event.
      {"--panel-id", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         // The range is 1 to 32767, the largest int16 value, so the ID fits the 16-bit field. It
         // is parsed as int32, so larger input fails the range check instead of being narrowed.
         const auto id = parse_number<std::int32_t>(value, 1, std::numeric_limits<std::int16_t>::max());
         if (!id) return number_wanted("--panel-id", value, 1, std::numeric_limits<std::int16_t>::max());
         options.panel_id = *id;
         return std::nullopt;
       }},
      {"--platform", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         const auto address = parse_ipv4(value);
         if (!address) return "--platform wants an IPv4 address in dotted decimal, such as 192.0.2.10, not '" +
                              std::string(value) + "'";
         options.platform_address = *address;
         return std::nullopt;
       }},
      {"--port", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         const auto port = parse_number<std::int32_t>(value, 1, 65535);
         if (!port) return number_wanted("--port", value, 1, 65535);
         options.port = *port;
         return std::nullopt;
       }},
      {"--interval-ms", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         const auto interval = parse_number<std::int64_t>(value, 1, 60'000);
         if (!interval) return number_wanted("--interval-ms", value, 1, 60'000);
         options.interval = std::chrono::milliseconds(*interval);
         return std::nullopt;
       }},
      {"--polls", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         // Capped at the uint32 maximum even though the field is 64-bit; it is parsed as uint64 so
         // that larger input fails the range check.
         constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
         const auto polls = parse_number<std::uint64_t>(value, 1, most);
         if (!polls) return number_wanted("--polls", value, 1, most);
         options.polls = *polls;
         return std::nullopt;
       }},
      {"--script", true,
       [](std::string_view value, ConsoleOptions& options) -> std::optional<std::string> {
         // An empty value, as from "--script=", is refused; whether the file exists is not checked
         // here.
         if (value.empty()) return "--script wants a file name";
         options.script_file = std::string(value);
         return std::nullopt;
       }},
      {"--json", false,
       [](std::string_view, ConsoleOptions& options) -> std::optional<std::string> {
         options.json = true;
         return std::nullopt;
       }},
  }};
  return specs;
}

const OptionRule* find_option(std::string_view name) {
  for (const auto& rule : option_rules())
    if (rule.name == name) return &rule;
  return nullptr;
}

}  // namespace

// A later occurrence of an option overwrites an earlier one; absent options keep the
// ConsoleOptions defaults.
ParsedOptions parse_options(std::span<const std::string_view> arguments) {
  ConsoleOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Help wins only when it comes before any error, because arguments are checked in order and
    // the first problem returns.
    if (argument == "--help" || argument == "-h") return HelpRequested{};
    // Every other argument must start with "--", so any single-dash form other than -h is
    // unexpected.
    if (!argument.starts_with("--")) return OptionsError{"unexpected argument '" + std::string(argument) + "'"};

    // Both "--name value" and "--name=value".
    const auto equals = argument.find('=');
    // Split at the first '=': in "--script=a=b" the name is "--script" and the value is "a=b".
    // With no '=', substr(0, npos) keeps the whole argument.
    const std::string_view name = argument.substr(0, equals);
    const OptionRule* rule = find_option(name);
    if (!rule) return OptionsError{"unknown option '" + std::string(name) + "'"};

    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!rule->takes_value) return OptionsError{std::string(name) + " takes no value"};
      value = argument.substr(equals + 1);
    } else if (rule->takes_value) {
      // The next argument is taken as the value whatever it looks like, so "--port --json" fails
      // in the port setter, not as a missing value.
      if (i + 1 == arguments.size()) return OptionsError{std::string(name) + " needs a value"};
      value = arguments[++i];
    }
    if (auto problem = rule->set(value, options)) return OptionsError{std::move(*problem)};
  }
  return options;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view text) {
  std::uint32_t address = 0;
  for (int octet = 0; octet < 4; ++octet) {
    const auto dot = text.find('.');
    // A dot must follow each of the first three octets and none may follow the last, so "1.2.3"
    // and "1.2.3.4.5" both fail.
    if ((dot == std::string_view::npos) != (octet == 3)) return std::nullopt;
    const std::string_view digits = text.substr(0, dot);
    // "010" could be read as octal elsewhere: refuse it rather than guess.
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    // An empty part, as in "1..2.3", fails here because parse_number refuses empty text.
    const auto value = parse_number<std::uint32_t>(digits, 0, 255);
    if (!value) return std::nullopt;
    address = address << 8 | *value;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return address;
}

// Documents the same options and ranges as option_rules; a change to one needs the same change in
// the other.
std::string usage_text() {
  return R"(usage: talkgate-host [OPTIONS]

Plays the host for a Talkgate translator: registers the host's communication
classes, creates the translator by class ID through the COM registry, connects
its event sink, configures the panel, initialises it (this waits for the
platform login) and polls it, printing every host event it sends.

Options:
  --clsid {CLSID}     translator class to create (default: the class of the
                      panel type "Talkgate" in the host database that ACS.INI's
                      [DataBase] Connect names, as Panelseed registered it)
  --panel-id N        panel ID, 1-32767 (default 1)
  --platform ADDRESS  the intercom platform's IPv4 address (default 127.0.0.1)
  --port N            the platform's port, 1-65535 (default: not set, so the
                      translator uses its own default)
  --interval-ms N     time between polls in milliseconds, 1-60000 (default 100)
  --polls N           stop after N polls (default: run until stopped)
  --script FILE       run the timed commands of FILE (below) besides the typed
                      ones
  --json              print one JSON object per host event and line, and
                      nothing else on standard output
  -h, --help          show this text

Output: one line per host event on standard output (time, poll number, kind,
event class/ID, device, text), and the operator board: the exchange and every
station the status changes name, with line ok or error, connected, queued and
analytic alarm, and the calls in progress. On a terminal the board stays at the
top of the screen and is redrawn after each poll that changes it; otherwise
each change is a line of its own ("board  station 101  line ok  connected").
With --json standard output has the events only. The console's own messages and
replies go to standard error.

Commands (one per line on standard input):
  call A B [PRIO]     place an intercom call from station A to station B (or
                      answer the call of B that rings at A)
  cancel A            cancel the call of station A
  status              ask the translator for the system status
  stations            list the exchange and the stations with their states
  calls               list the calls in progress, as the alarm events told them
  help                list the commands
  quit                close the translator and end
A bad command is explained and ignored; the console keeps running.

Script (--script FILE): one command per line as SECONDS COMMAND, where SECONDS
(0-86400, up to three decimals) is the wait after the previous command; the
first waits from the first poll. '#' starts a comment, blank lines are skipped.
Lines that cannot be run are reported as FILE:LINE and skipped. For example:
  # place a call, let it ring, cancel it, look at the board
  2   call 101 102
  5   cancel 101
  1.5 stations
  0   quit
A script without quit leaves the console running with its typed commands.

The console ends cleanly on quit, Ctrl-C (SIGINT), SIGTERM, the end of its
input (Ctrl-D, or the end of a piped input) or after --polls N polls. With
standard input on /dev/null it runs until --polls, a quit or a signal.

Environment:
  VRT_DRIVE_C         the folder that stands for drive C; the registry is
                      $VRT_DRIVE_C/Windows/registry.reg. Register the
                      translator there first: vrt-regsvr path/to/libtalkgate.so

Exit codes: 0 after a clean end, 1 when the translator could not be created or
initialised, 2 for a bad command line or a script file that cannot be read.
)";
}

}  // namespace host_console
