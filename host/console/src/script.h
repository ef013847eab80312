// Console scripts: commands to run at set times, read from a file. One command a line:
//   SECONDS COMMAND
// SECONDS (a whole number or one with up to three decimals, at most 86400) is the wait
// after the previous command of the script; the first waits from the start of the
// polling. '#' starts a comment; blank lines are skipped. Lines that cannot be run are
// reported by file and line and left out; the rest of the script still runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands.h"

namespace host_console {

struct ScriptStep {
  std::chrono::milliseconds delay;
  Command command;
  std::string text;  // the command as written
  std::size_t line;
};

struct ScriptProblem {
  std::size_t line;
  std::string message;
};

struct Script {
  std::string name;  // the file, as named on the command line
  std::vector<ScriptStep> steps;
  std::vector<ScriptProblem> problems;
};

Script parse_script(std::string name, std::string_view content);

// The script, or why the file cannot be read.
std::variant<Script, std::string> read_script(const std::filesystem::path& file);

// ScriptPlayer: hands out a script's steps as they fall due, counting each delay from
// the time the previous step fell due, so that slow commands do not shift the rest.
//
// Thread safety: none; one thread plays a script.
class ScriptPlayer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScriptPlayer(const Script& script) : script_(script) {}

  void start(Clock::time_point now);
  // Nothing before the start and after the last step.
  std::optional<Clock::time_point> next_due() const;
  // The next step when it is due at `now`, else null.
  const ScriptStep* take_due(Clock::time_point now);
  // Every step has been handed out (at once for an empty script).
  bool done() const { return next_ == script_.steps.size(); }

 private:
  const Script& script_;
  std::size_t next_ = 0;
  std::optional<Clock::time_point> next_due_;  // set from the start to the last step
};

}  // namespace host_console
