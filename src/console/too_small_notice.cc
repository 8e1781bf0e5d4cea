/*
 * Decides whether a window is too small for the screen, and breaks the notice and the end text
 * into lines without drawing them.
 */
#include "console/too_small_notice.h"

#include <algorithm>
#include <cstddef>

#include "cells/text_screen.h"

namespace zelkora {

bool TooSmall(TerminalSize size) {
  return size.Rows < MinimumRows || size.Columns < MinimumColumns;
}

// 24 rows or fewer give 24; from 25 up the answer is ScreenRows, however tall the window.
int VisibleRows(int window_rows) {
  return window_rows > MinimumRows ? ScreenRows : MinimumRows;
}

// Greedy filling: width 20 gives "Please make this", "window at least 80 x" and "24". A width
// below 1 counts as 1, so each cut takes a character.
std::vector<std::string> NoticeLines(int width) {
  const std::string_view text = TooSmallNotice;
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  const std::size_t limit = static_cast<std::size_t>(std::max(width, 1));
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    while (!word.empty()) {
      std::string& line = lines.back();
      const std::size_t room = line.empty() ? limit : limit - std::min(limit, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.emplace_back();
        continue;
      }
      line = word.substr(0, limit);
      word.remove_prefix(limit);
      lines.emplace_back();
    }
  }
  if (lines.back().empty() && lines.size() > 1) lines.pop_back();
  return lines;
}

std::vector<std::string> EndText::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final '\n' yields a last empty line: "a\n" gives "a" and "".
  while (start <= text_.size() && !text_.empty()) {
    std::size_t end = std::min(text_.find('\n', start), text_.size());
    lines.push_back(text_.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace zelkora
