// The cell model shown on a console whose screen is cells with PC attributes (the Windows
// console): the cell painter's changes go to the backend's Paint, and bells and plain text
// go out as text.
// The console's cursor and colours are where the model has them after every paint, so an
// end needs no bytes.
#ifndef ZELKORA_CONSOLE_CELL_DISPLAY_H_
#define ZELKORA_CONSOLE_CELL_DISPLAY_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "cells/console_paint.h"
#include "console/display.h"
#include "console/terminal.h"

namespace zelkora {

class CellDisplay : public Display {
 public:
  void Show(const DisplayFrame& frame) override;
  void Forget() override;
  void WritePlain(std::string_view text) override;
  void WriteEnd(const TextScreen&, bool) override {}

 protected:
  // Sends the paint to the console.
  virtual void Paint(const ConsolePaint& paint) = 0;
  // Writes text at the console's cursor: CR, LF and the bell act, every other code shows
  // its glyph.
  virtual void WriteText(std::string_view text) = 0;

 private:
  // The notice, and an end's text on the lines below it, each line cut at the width.
  void PaintNoticeOf(const DisplayFrame& frame);

  ConsolePaintState painted_;
  bool notice_up_ = false;
  std::size_t end_text_shown_ = 0;  // how much of the end text the notice shows
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CELL_DISPLAY_H_
