// The notice shown alone while the window is too small for the screen, and the plain text
// of an end that goes below it. Both are only text: each display lays them out its way.
#ifndef ZELKORA_CONSOLE_TOO_SMALL_NOTICE_H_
#define ZELKORA_CONSOLE_TOO_SMALL_NOTICE_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace zelkora {

// The smallest terminal the screen fits on; with 24 rows, row 25 is not shown.
constexpr int MinimumRows = 24;
constexpr int MinimumColumns = 80;
// Shown alone while the terminal is smaller than that, wrapped to its width.
constexpr const char* TooSmallNotice = "Please make this window at least 80 x 24";

bool TooSmall(TerminalSize size);
// The rows of the screen a window of this height shows (at least MinimumRows).
int VisibleRows(int window_rows);

// The notice's words on lines of at most width characters; a word longer than that is
// cut. Never wider than the window, so autowrap-off terminals do not pile it up.
std::vector<std::string> NoticeLines(int width);

// The plain text of an end (reports, "*Break*", the key wait) once the screen is taken
// over, which a window too small for the screen shows below the notice.
class EndText {
 public:
  void Add(std::string_view text) { text_ += text; }
  void AddLineEnd() { text_ += '\n'; }
  // All of it, '\n' for its line ends.
  const std::string& Text() const { return text_; }
  // Its lines, none while it is empty.
  std::vector<std::string> Lines() const;

 private:
  std::string text_;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_TOO_SMALL_NOTICE_H_
