/*
 * Turns script text into timed steps and plays them. parse_script keeps each line whose delay and
 * command both parse as a ScriptStep; every other non-blank line becomes a ScriptProblem with its
 * line number. read_script loads a file for it. ScriptPlayer walks a parsed script in order:
 * start() sets the first due time, and each take_due() call hands out at most one due step and
 * schedules the next.
 */
#include "script.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace host_console {

namespace {

constexpr std::int64_t kLongestDelaySeconds = 86'400;
// Carriage return counts as a blank, so files with CRLF line ends, read in binary mode, parse like
// the rest.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
  const auto start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "5", "0.25", "1.5": whole seconds and up to three decimals, within the longest delay.
std::optional<std::chrono::milliseconds> parse_delay(std::string_view text) {
  // Example: "1.5" splits into whole "1" and decimals "5", and the loop pads the decimals to three
  // digits (5, 50, 500), giving 1500 ms. "5.", ".5" and "" are rejected because one of the parts
  // has no digits.
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most five whole digits keep from_chars and the multiplication far inside int64; the
  // 86400-second limit is then checked on the total.
  if (!all_digits(whole) || whole.size() > 5) return std::nullopt;
  if (point != std::string_view::npos && (!all_digits(decimals) || decimals.size() > 3)) return std::nullopt;
  std::int64_t seconds = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  std::int64_t millis = 0;
  for (std::size_t i = 0; i < 3; ++i) millis = millis * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  const std::int64_t total = seconds * 1000 + millis;
  if (total > kLongestDelaySeconds * 1000) return std::nullopt;
  return std::chrono::milliseconds(total);
}

}  // namespace

Script parse_script(std::string name, std::string_view content) {
  Script script{std::move(name), {}, {}};
  // Blank and comment lines are counted too, so each problem names the file's own line number.
  std::size_t number = 0;
  while (!content.empty()) {
    const auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    ++number;

    // Everything from the first '#' on is dropped, even inside the command text.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto gap = line.find_first_of(kBlanks);
    const std::string_view delay_text = line.substr(0, gap);
    const std::string_view command_text = gap == std::string_view::npos ? "" : trimmed(line.substr(gap));

    const auto delay = parse_delay(delay_text);
    if (!delay) {
      script.problems.push_back({number, "'" + std::string(delay_text) +
                                             "' is no delay: a line is SECONDS COMMAND, with SECONDS from 0 to 86400 "
                                             "(up to three decimals), such as 2.5 call 101 102"});
      continue;
    }
    if (command_text.empty()) {
      script.problems.push_back({number, "a delay without a command"});
      continue;
    }
    Command command = parse_command(command_text);
    if (const auto* error = std::get_if<CommandError>(&command)) {
      script.problems.push_back({number, error->message});
      continue;
    }
    script.steps.push_back({*delay, std::move(command), std::string(command_text), number});
  }
  return script;
}

std::variant<Script, std::string> read_script(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return std::string("it is a folder");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string(std::strerror(errno));
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::string("it cannot be read to its end");
  return parse_script(file.string(), content);
}

void ScriptPlayer::start(Clock::time_point now) {
  next_ = 0;
  next_due_.reset();
  if (!script_.steps.empty()) next_due_ = now + script_.steps.front().delay;
}

std::optional<ScriptPlayer::Clock::time_point> ScriptPlayer::next_due() const { return next_due_; }

const ScriptStep* ScriptPlayer::take_due(Clock::time_point now) {
  if (!next_due_ || now < *next_due_) return nullptr;
  const ScriptStep* step = &script_.steps[next_];
  ++next_;
  // The next due time counts from this step's due time, not from now. With delays of 2 s and 1 s
  // started at 0, a step taken at 2.3 s leaves the next one due at 3 s.
  if (next_ < script_.steps.size()) next_due_ = *next_due_ + script_.steps[next_].delay;
  else next_due_.reset();
  return step;
}

}  // namespace host_console
