// Runs talkgate-host as a child process, the way an operator or a script does, and
// collects its exit code and both outputs.
#pragma once

#include <string>
#include <vector>

namespace host_console::test {

struct ConsoleRun {
  std::vector<std::string> arguments;
  // Written to the console's standard input, which is then closed (its end of input).
  std::string input;
  bool input_from_dev_null = false;
};

struct ConsoleResult {
  int exit_code = -1;  // 128 + signal number when a signal ended it
  std::string out;
  std::string err;
};

// The environment (VRT_DRIVE_C among it) is this process's.
ConsoleResult run_talkgate_host(const ConsoleRun& run);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace host_console::test
