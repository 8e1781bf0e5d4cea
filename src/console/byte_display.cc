#include "console/byte_display.h"

#include <algorithm>
#include <vector>

#include "cells/mode_bytes.h"

namespace zelkora {

ByteDisplay::ByteDisplay(ByteStream& stream, const ByteTerminalKind& kind,
                         CursorShapeExchange& shape)
    : stream_(stream), kind_(kind), shape_(shape) {}

void ByteDisplay::Show(const DisplayFrame& frame) {
  std::string bytes;
  started_ = frame.Started;
  if (started_) {
    window_rows_ = frame.Window.Rows;
    window_columns_ = frame.Window.Columns;
    if (kind_.Abilities.BracketedPaste && !pastes_marked_) {
      pastes_marked_ = true;
      stream_.MarksPastes();  // before the write, as the end sequence below
      bytes += PasteMarksOnBytes;
    }
    if (TooSmall(frame.Window)) {
      AppendNotice(bytes, frame);
    } else {
      if (notice_up_) Forget();
      // Before the frame sets a shape of its own, once. The answers come back among the
      // keys; nothing waits for them here.
      bytes += shape_.Ask();
      // A paint from nothing known starts with one ED, which also blanks what lies
      // outside the 80 x 25 cells of a larger window.
      bytes += RenderChanges(frame.Screen, shown_, kind_.Glyphs, VisibleRows(frame.Window.Rows),
                             kind_.Abilities, LargerThanScreen(frame.Window));
      if (shown_.Shape != CursorShape::Hidden && !shape_changed_) {
        shape_changed_ = true;
        shape_.ShapeChanged();
      }
    }
  }
  bytes.append(static_cast<std::size_t>(frame.Bells), '\a');
  // Kept before the write: a signal that ends the run once the frame is out must find it.
  std::string end = EndSequence(frame.Screen, true);
  if (end != kept_end_) {
    kept_end_ = end;
    stream_.KeepForSignalEnd(kept_end_);
  }
  if (!bytes.empty()) stream_.Write(bytes);
}

void ByteDisplay::WritePlain(std::string_view text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n' && kind_.OutputIsTerminal) bytes += '\r';
    bytes += c;
  }
  stream_.Write(bytes);
}

void ByteDisplay::WriteEnd(const TextScreen& screen, bool fresh_line) {
  const std::string bytes = EndSequence(screen, fresh_line);
  if (!bytes.empty()) stream_.Write(bytes);
}

void ByteDisplay::Forget() {
  shown_ = RenderState{};
  notice_up_ = false;  // a window still too small gets its notice again
}

void ByteDisplay::AppendNotice(std::string& bytes, const DisplayFrame& frame) {
  if (!notice_up_) {
    // Drawn on its own: the cell model cannot be shown at this size.
    bytes += NoticeClearSequence(kind_.Glyphs, kind_.Abilities.Monochrome);
    std::vector<std::string> lines = NoticeLines(frame.Window.Columns);
    // Leave a row below it for an end's text and the shell.
    const int rows =
        std::max(1, std::min<int>(static_cast<int>(lines.size()), frame.Window.Rows - 1));
    for (int row = 1; row <= rows; ++row) {
      bytes += PositionSequence(row, 1);
      bytes += lines[static_cast<std::size_t>(row - 1)];
    }
    plain_row_ = std::min(rows + 1, std::max(frame.Window.Rows, 1));
    plain_column_ = 1;
    bytes += PositionSequence(plain_row_, plain_column_);
    if (plain_row_ == rows) {
      bytes += "\r\n";  // a one-row window: the notice scrolls away for a clean line
    }
    end_text_shown_ = 0;
    notice_up_ = true;
  }
  AppendEndText(bytes, frame.Text);
}

void ByteDisplay::AppendEndText(std::string& bytes, const EndText& end_text) {
  const std::string& text = end_text.Text();
  for (; end_text_shown_ < text.size(); ++end_text_shown_) {
    const char c = text[end_text_shown_];
    if (c == '\n' || plain_column_ > window_columns_) {
      bytes += "\r\n";  // a line feed on the last row scrolls the window
      plain_row_ = std::min(plain_row_ + 1, std::max(window_rows_, 1));
      plain_column_ = 1;
      if (c == '\n') continue;
    }
    bytes += c;
    ++plain_column_;
  }
}

std::string ByteDisplay::EndSequence(const TextScreen& screen, bool fresh_line) const {
  std::string out;
  if (!started_) return out;
  if (notice_up_) {
    out += PositionSequence(plain_row_, std::min(plain_column_, std::max(window_columns_, 1)));
    if (plain_column_ > 1) out += "\r\n";  // the shell's prompt on a line of its own
  } else {
    const int visible_rows = VisibleRows(window_rows_);
    const int row = std::clamp(screen.Row(), 1, visible_rows);
    if (fresh_line) {
      // The colours first: a scroll fills the new row in them, as the shell then writes.
      out += ColoursSequence(screen.Foreground(), screen.Background(), kind_.Glyphs,
                             kind_.Abilities.Monochrome);
      if (row < window_rows_) {
        out += PositionSequence(row + 1, 1);
      } else {
        out += PositionSequence(row, 1);
        out += "\r\n";
      }
      return out;
    }
    if (!screen.WrapPending()) {
      out += PositionSequence(row, std::clamp(screen.Column(), 1, ScreenColumns));
    } else if (row < window_rows_) {
      out += PositionSequence(row + 1, 1);  // past the end of the row: where the next text goes
    } else {
      out += PositionSequence(row, ScreenColumns);
      out += "\r\n";
    }
  }
  out += ColoursSequence(screen.Foreground(), screen.Background(), kind_.Glyphs,
                         kind_.Abilities.Monochrome);
  return out;
}

}  // namespace zelkora
