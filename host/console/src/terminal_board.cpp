#include "terminal_board.h"

#include <sys/ioctl.h>

#include <algorithm>

#include <fmt/format.h>

namespace host_console {

namespace {

// A board needs these rows left below it to be worth drawing.
constexpr std::size_t kLeastScrollingRows = 4;

constexpr std::string_view kSaveCursor = "\x1b" "7";
constexpr std::string_view kRestoreCursor = "\x1b" "8";
constexpr std::string_view kClearToLineEnd = "\x1b[K";

std::string move_to(std::size_t row) { return fmt::format("\x1b[{};1H", row); }

}  // namespace

TerminalSize terminal_size(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

TerminalBoard::TerminalBoard(std::ostream& out, std::function<TerminalSize()> size)
    : out_(out), size_(std::move(size)) {}

TerminalBoard::~TerminalBoard() {
  if (region_height_ == 0) return;
  // Resetting the region puts the cursor home; the next output belongs at the bottom.
  out_ << "\x1b[r" << move_to(region_rows_) << std::flush;
}

std::size_t TerminalBoard::max_lines() const { return std::max<std::size_t>(2, size_().rows / 3); }

std::size_t TerminalBoard::width() const { return std::max<std::size_t>(1, size_().columns); }

void TerminalBoard::draw(const std::vector<std::string>& lines) {
  const TerminalSize size = size_();
  const std::size_t height = lines.size() + 1;
  if (size.rows < height + kLeastScrollingRows || size.columns == 0) return;
  if (height != region_height_ || size.rows != region_rows_) place_region(height, size.rows);

  out_ << kSaveCursor;
  for (std::size_t i = 0; i < lines.size(); ++i) out_ << move_to(i + 1) << lines[i] << kClearToLineEnd;
  out_ << move_to(height) << std::string(size.columns, '-') << kRestoreCursor << std::flush;
}

void TerminalBoard::place_region(std::size_t height, std::size_t rows) {
  if (region_height_ == 0) {
    // Scroll what the screen holds up into the terminal's history, rather than
    // drawing over it.
    out_ << move_to(rows) << std::string(rows, '\n');
  } else {
    // Rows that a smaller board gives back are blanked for the scrolling region.
    for (std::size_t row = height + 1; row <= region_height_; ++row) out_ << move_to(row) << "\x1b[2K";
  }
  // Setting the region puts the cursor home: output carries on at the bottom.
  out_ << fmt::format("\x1b[{};{}r", height + 1, rows) << move_to(rows);
  region_height_ = height;
  region_rows_ = rows;
}

}  // namespace host_console
