/*
 * Turns each frame into a paint of either the screen's changes or the too-small notice. Both work
 * against painted_, which Forget resets so that the next paint starts from nothing.
 */
#include "console/cell_display.h"

#include <vector>

namespace zelkora {

void CellDisplay::Show(const DisplayFrame& frame) {
  if (frame.Started) {
    if (TooSmall(frame.Window)) {
      PaintNoticeOf(frame);
    } else {
      // The notice took the screen's place, so the changes since the last screen paint would not
      // be enough.
      if (notice_up_) Forget();
      Paint(PaintChanges(frame.Screen, painted_, VisibleRows(frame.Window.Rows)));
    }
  }
  if (frame.Bells > 0) WriteText(std::string(static_cast<std::size_t>(frame.Bells), '\a'));
}

void CellDisplay::WritePlain(std::string_view text) {
  std::string console_text;
  for (char c : text) {
    // "a\nb" goes out as "a\r\nb".
    if (c == '\n') console_text += '\r';
    console_text += c;
  }
  WriteText(console_text);
}

void CellDisplay::Forget() {
  painted_ = ConsolePaintState{};
  notice_up_ = false;
}

void CellDisplay::PaintNoticeOf(const DisplayFrame& frame) {
  // Only the text's length is compared; after Forget the notice is painted again at any length.
  if (notice_up_ && end_text_shown_ == frame.Text.Text().size()) return;
  std::vector<std::string> lines = NoticeLines(frame.Window.Columns);
  for (std::string& line : frame.Text.Lines()) lines.push_back(std::move(line));
  Paint(PaintNotice(lines, frame.Window.Rows, frame.Window.Columns, painted_));
  end_text_shown_ = frame.Text.Text().size();
  notice_up_ = true;
}

}  // namespace zelkora
