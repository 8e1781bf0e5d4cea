// The cell model shown through the byte renderer on a byte stream: one write per frame,
// only what changed, and the end sequence kept with the terminal after every frame, so
// that a signal that ends the run once the frame is out finds it.
#ifndef ZELKORA_CONSOLE_BYTE_DISPLAY_H_
#define ZELKORA_CONSOLE_BYTE_DISPLAY_H_

#include <cstddef>
#include <string>

#include "cells/renderer.h"
#include "cells/terminal_abilities.h"
#include "console/display.h"
#include "console/terminal.h"

namespace zelkora {

class ByteDisplay final : public Display {
 public:
  explicit ByteDisplay(Terminal& terminal);

  bool Show(const DisplayFrame& frame) override;
  void Forget() override;
  std::string EndSequence(const TextScreen& screen, bool fresh_line) const override;

 private:
  // The notice, then the end text not shown yet, for a window of this size.
  void AppendNotice(std::string& bytes, const DisplayFrame& frame);
  void AppendEndText(std::string& bytes, const EndText& text);

  Terminal& terminal_;
  TerminalAbilities abilities_;
  RenderState shown_;
  bool notice_up_ = false;  // the notice is up instead of the screen
  int window_columns_ = MinimumColumns;
  int window_rows_ = MinimumRows;
  std::size_t end_text_shown_ = 0;  // how much of the end text the notice shows
  int plain_row_ = 1;               // the terminal's cursor below the notice
  int plain_column_ = 1;
  std::string kept_end_;  // last handed to Terminal::KeepEndSequence
  bool shape_asked_ = false;
  bool shape_changed_ = false;
};

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_BYTE_DISPLAY_H_
