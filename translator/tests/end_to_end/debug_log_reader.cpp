/*
 * Reads the translator's day log files as they grow: ReadNewLines lists the matching files,
 * resumes each at the byte count kept in consumed_, and returns only complete CRLF-ended lines,
 * each passed through WithoutLinePrefix.
 */
#include "end_to_end/debug_log_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "win32/drive.h"

namespace talkgate::test {

namespace fs = std::filesystem;

DebugLogReader::DebugLogReader() : folder_(win32::map_windows_path(u"C:\\ProgramData\\Vrt\\logs")) {}

std::vector<std::string> DebugLogReader::ReadNewLines() {
  std::vector<fs::path> day_files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("Talkgate_") && name.ends_with(".Log")) day_files.push_back(entry.path());
  }
  // YYYYMMDD names sort by date, so lines come back in writing order across a change of day.
  std::sort(day_files.begin(), day_files.end());

  std::vector<std::string> lines;
  for (const fs::path& file : day_files) {
    std::ifstream in(file, std::ios::binary);
    // operator[] adds a zero count for a file seen for the first time, so that file is read from
    // its start.
    std::uintmax_t& consumed = consumed_[file];
    in.seekg(static_cast<std::streamoff>(consumed));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(WithoutLinePrefix(text.substr(start, end - start)));
    // Only the bytes up to the last CRLF count as consumed, so a partial last line is read again,
    // whole, on a later call.
    consumed += start;
  }
  return lines;
}

std::string WithoutLinePrefix(const std::string& line) {
  // "YYYY-MM-DD hh:mm:ss.mmm " is 24 characters; digits everywhere but at the separators.
  constexpr std::string_view kShape = "0000-00-00 00:00:00.000 ";
  if (line.size() < kShape.size()) return line;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kShape[i] == '0' ? !digit : line[i] != kShape[i]) return line;
  }
  std::size_t at = kShape.size();
  // An optional '-' may come before the instance number; at least one digit and then ": " must
  // follow, so "…05.123 -2: x" becomes "x".
  if (at < line.size() && line[at] == '-') ++at;
  const std::size_t digits = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  if (at == digits || line.compare(at, 2, ": ") != 0) return line;
  return line.substr(at + 2);
}

}  // namespace talkgate::test
