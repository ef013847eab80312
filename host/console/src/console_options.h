// The command line of talkgate-host: what it parses into, and its usage text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "talkgate/identifiers.h"
#include "win32/types.h"

namespace host_console {

struct ConsoleOptions {
  // Unset: the class of the panel type "Talkgate" in the host database, as the host finds it.
  std::optional<win32::CLSID> clsid;
  std::int32_t panel_id = 1;
  // IPv4 address, most significant byte = first octet, as the primary IP carries it.
  std::uint32_t platform_address = 0x7F000001;
  // Unset: the port is never set, and the translator picks its default.
  std::optional<std::int32_t> port;
  std::chrono::milliseconds interval{100};
  // Unset: poll until stopped.
  std::optional<std::uint64_t> polls;
  bool json = false;
  // Timed commands to run (see script.h); unset: none.
  std::optional<std::string> script_file;
};

struct HelpRequested {};
struct OptionsError {
  std::string message;
};
using ParsedOptions = std::variant<ConsoleOptions, HelpRequested, OptionsError>;

// `arguments` excludes the program name.
ParsedOptions parse_options(std::span<const std::string_view> arguments);

// Dotted-decimal IPv4 ("169.254.1.5" -> 0xA9FE0105); nothing else.
std::optional<std::uint32_t> parse_ipv4(std::string_view text);

std::string usage_text();

}  // namespace host_console
