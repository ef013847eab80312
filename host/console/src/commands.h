// The commands an operator types at the console, one per line, parsed into what the
// host loop executes. Station numbers are the platform's directory numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace host_console {

struct PlaceCallCommand {
  std::int32_t from;
  std::int32_t to;
  std::int32_t priority;
};
struct CancelCallCommand {
  std::int32_t station;
};
struct StatusCommand {};
struct StationsCommand {};
struct CallsCommand {};
struct HelpCommand {};
struct QuitCommand {};
struct CommandError {
  std::string message;
};

// std::monostate: a blank line.
using Command = std::variant<std::monostate, PlaceCallCommand, CancelCallCommand, StatusCommand, StationsCommand,
                             CallsCommand, HelpCommand, QuitCommand, CommandError>;

Command parse_command(std::string_view line);

std::string command_help();

}  // namespace host_console
