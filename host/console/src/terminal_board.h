// TerminalBoard: keeps the operator board in a fixed region at the top of a terminal
// while everything else scrolls below it. The rows under the board are made the
// terminal's scrolling region, and the board is drawn with the cursor saved and
// restored, so that whatever else reaches the terminal meanwhile (event lines, the
// console's messages, the echo of typed commands) keeps scrolling in its region.
//
// Thread safety: none; the owner serialises access.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace host_console {

struct TerminalSize {
  std::size_t rows = 0;
  std::size_t columns = 0;
};

// The size of the terminal open on `fd`; zero rows when it cannot be told.
TerminalSize terminal_size(int fd);

class TerminalBoard {
 public:
  // `size` is asked before each drawing, so that a resized terminal is followed.
  TerminalBoard(std::ostream& out, std::function<TerminalSize()> size);
  TerminalBoard(const TerminalBoard&) = delete;
  TerminalBoard& operator=(const TerminalBoard&) = delete;
  // Gives the whole screen back to scrolling.
  ~TerminalBoard();

  // What a board may take now: a third of the rows (at least 2), the full width.
  std::size_t max_lines() const;
  std::size_t width() const;

  // Draws the lines, which must fit max_lines() and width(), with a rule under them.
  // A terminal too small for a board keeps scrolling as a whole.
  void draw(const std::vector<std::string>& lines);

 private:
  void place_region(std::size_t height, std::size_t rows);

  std::ostream& out_;
  std::function<TerminalSize()> size_;
  std::size_t region_height_ = 0;  // rows the board holds, its rule included; 0 before the first drawing
  std::size_t region_rows_ = 0;    // the terminal's rows when the region was set
};

}  // namespace host_console
