// talkgate-host: the host console. See console_options.cpp for its command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console_options.h"
#include "host_console.h"
#include "script.h"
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
  const auto& options = std::get<host_console::ConsoleOptions>(parsed);
  host_console::Script script;
  if (options.script_file) {
    auto read = host_console::read_script(*options.script_file);
    if (const auto* reason = std::get_if<std::string>(&read)) {
      std::cerr << "talkgate-host: cannot read the script " << *options.script_file << ": " << *reason << "\n";
      return 2;
    }
    script = std::move(std::get<host_console::Script>(read));
  }
  try {
    // The translator's libraries write logs of their own to standard output. The host
    // events keep standard output to themselves; whatever else is written there goes
    // to standard error.
    const int events_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (events_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) throw std::runtime_error("cannot set up the output");
    __gnu_cxx::stdio_filebuf<char> events_buffer(events_fd, std::ios::out);
    std::ostream events(&events_buffer);

    host_console::StopSignals signals;
    host_console::Wakeups wakeups(signals.fd(), command_input());
    // The board is drawn in place only where a terminal shows the events.
    const int terminal_fd = ::isatty(events_fd) ? events_fd : -1;
    return host_console::run_host_console(options, {events, std::cerr, terminal_fd}, wakeups, script);
  } catch (const std::exception& error) {
    std::cerr << "talkgate-host: " << error.what() << "\n";
    return 1;
  }
}
