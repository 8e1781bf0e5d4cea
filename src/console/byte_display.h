// The cell model shown through the byte renderer on a byte stream: one write per frame,
// only what changed, and the end sequence kept with the stream after every frame, so
// that a signal that ends the run once the frame is out finds it.
#ifndef ZELKORA_CONSOLE_BYTE_DISPLAY_H_
#define ZELKORA_CONSOLE_BYTE_DISPLAY_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "cells/renderer.h"
#include "console/byte_stream.h"
#include "console/display.h"

namespace zelkora {

class ByteDisplay final : public Display {
 public:
  ByteDisplay(ByteStream& stream, const ByteTerminalKind& kind, CursorShapeExchange& shape);

  void Show(const DisplayFrame& frame) override;
  void Forget() override;
  void WritePlain(std::string_view text) override;
  void WriteEnd(const TextScreen& screen, bool fresh_line) override;
  // The bytes WriteEnd writes.
  std::string EndSequence(const TextScreen& screen, bool fresh_line) const;

 private:
  // The notice, then the end text not shown yet, for a window of this size.
  void AppendNotice(std::string& bytes, const DisplayFrame& frame);
  void AppendEndText(std::string& bytes, const EndText& text);

  ByteStream& stream_;
  const ByteTerminalKind& kind_;
  CursorShapeExchange& shape_;
  RenderState shown_;
  bool started_ = false;    // the last frame's Started: before it, no end
  bool notice_up_ = false;  // the notice is up instead of the screen
  int window_columns_ = MinimumColumns;
  int window_rows_ = MinimumRows;
  std::size_t end_text_shown_ = 0;  // how much of the end text the notice shows
  int plain_row_ = 1;               // the terminal's cursor below the notice
  int plain_column_ = 1;
  std::string kept_end_;  // last handed to ByteStream::KeepForSignalEnd
  bool shape_changed_ = false;
  bool pastes_marked_ = false;  // the terminal was asked to mark pastes
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_BYTE_DISPLAY_H_
