// The cell model shown on a console whose screen is cells with PC attributes (the Windows
// console): the cell painter's changes go to the backend's Paint, and bells go out as text.
// The console's cursor and colours are where the model has them after every paint, so an
// end needs no bytes.
#ifndef ZELKORA_CONSOLE_CELL_DISPLAY_H_
#define ZELKORA_CONSOLE_CELL_DISPLAY_H_

#include <cstddef>
#include <string>

#include "cells/console_paint.h"
#include "console/display.h"
#include "console/terminal.h"

namespace zelkora {

class CellDisplay : public Display {
 public:
  explicit CellDisplay(Terminal& terminal) : terminal_(terminal) {}

  bool Show(const DisplayFrame& frame) override;
  void Forget() override;
  std::string EndSequence(const TextScreen&, bool) const override { return {}; }

 protected:
  // Sends the paint to the console.
  virtual void Paint(const ConsolePaint& paint) = 0;

 private:
  // The notice, and an end's text on the lines below it, each line cut at the width.
  void PaintNoticeOf(const DisplayFrame& frame);

  Terminal& terminal_;
  ConsolePaintState painted_;
  bool notice_up_ = false;
  std::size_t end_text_shown_ = 0;  // how much of the end text the notice shows
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_CELL_DISPLAY_H_
