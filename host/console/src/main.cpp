// talkgate-host: the host console. See console_options.cpp for its command line.
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "console_options.h"
#include "host_console.h"
#include "stop_signals.h"
#include "wakeups.h"

namespace {

// Standard input carries commands unless it is absent or /dev/null (a character
// device that is no terminal): then the console runs until --polls or a signal,
// instead of ending at once on its empty input.
int command_input() {
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0) return -1;
  if (S_ISCHR(input.st_mode) && !::isatty(STDIN_FILENO)) return -1;
  return STDIN_FILENO;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = host_console::parse_options(arguments);
  if (std::holds_alternative<host_console::HelpRequested>(parsed)) {
    std::cout << host_console::usage_text();
    return 0;
  }
  if (const auto* error = std::get_if<host_console::OptionsError>(&parsed)) {
    std::cerr << "talkgate-host: " << error->message << "\n(talkgate-host --help lists the options)\n";
    return 2;
  }
  try {
    host_console::StopSignals signals;
    host_console::Wakeups wakeups(signals.fd(), command_input());
    return host_console::run_host_console(std::get<host_console::ConsoleOptions>(parsed), {std::cout, std::cerr},
                                          wakeups);
  } catch (const std::exception& error) {
    std::cerr << "talkgate-host: " << error.what() << "\n";
    return 1;
  }
}
