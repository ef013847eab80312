/*
 * Splits a typed line into blank-separated words and maps the first word to one Command
 * alternative. call and cancel take numeric station arguments, and the other verbs take none.
 * Every mistake becomes a CommandError carrying a message for the operator, and a blank line
 * becomes std::monostate.
 */
#include "commands.h"

#include <charconv>
#include <optional>
#include <vector>

namespace host_console {

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  // Tabs and carriage returns count as blanks, so a CRLF line parses like an LF one.
  constexpr std::string_view kBlanks = " \t\r";
  for (auto start = line.find_first_not_of(kBlanks); start != std::string_view::npos;
       start = line.find_first_not_of(kBlanks, start)) {
    const auto end = line.find_first_of(kBlanks, start);
    words.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end;
  }
  return words;
}

std::optional<std::int32_t> station_number(std::string_view word) {
  std::int32_t value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must parse: "101x", an empty word or an out-of-range value gives nothing.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

CommandError usage(std::string_view form) { return {"usage: " + std::string(form)}; }

}  // namespace

Command parse_command(std::string_view line) {
  const auto words = words_of(line);
  if (words.empty()) return std::monostate{};
  const std::string_view verb = words.front();

  if (verb == "call") {
    // call takes exactly two stations plus an optional priority, which is 0 when absent.
    if (words.size() != 3 && words.size() != 4) return usage("call A B [PRIORITY]");
    const auto from = station_number(words[1]);
    const auto to = station_number(words[2]);
    const auto priority = words.size() == 4 ? station_number(words[3]) : std::optional<std::int32_t>(0);
    if (!from || !to || !priority)
      return CommandError{"call wants whole numbers: call A B [PRIORITY], such as call 101 102"};
    return PlaceCallCommand{*from, *to, *priority};
  }
  if (verb == "cancel") {
    if (words.size() != 2) return usage("cancel A");
    const auto station = station_number(words[1]);
    if (!station) return CommandError{"cancel wants a station number, such as cancel 101"};
    return CancelCallCommand{*station};
  }
  // The remaining verbs take no arguments; "status now" gets the usage line instead of being run.
  const bool bare = words.size() == 1;
  if (verb == "status") return bare ? Command(StatusCommand{}) : usage("status");
  if (verb == "stations") return bare ? Command(StationsCommand{}) : usage("stations");
  if (verb == "calls") return bare ? Command(CallsCommand{}) : usage("calls");
  if (verb == "help") return bare ? Command(HelpCommand{}) : usage("help");
  if (verb == "quit") return bare ? Command(QuitCommand{}) : usage("quit");
  // Verbs are case-sensitive, so "Help" ends up here.
  return CommandError{"unknown command '" + std::string(verb) + "'; type help for the list"};
}

// Keep this list in step with the verbs parse_command accepts.
std::string command_help() {
  return "commands:\n"
         "  call A B [PRIORITY]  place an intercom call from station A to station B\n"
         "  cancel A             cancel the call of station A\n"
         "  status               ask the translator for the system status\n"
         "  stations             the exchange and the stations: line, connected, queued, alarm\n"
         "  calls                the calls in progress, as the alarm events told them\n"
         "  help                 this list\n"
         "  quit                 close the translator and end\n";
}

}  // namespace host_console
