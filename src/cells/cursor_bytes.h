// The bytes that give the cursor its shape while an answer is read, and the ones that
// give it back its normal shape at the end, for the terminal at hand.
#ifndef ZELKORA_CELLS_CURSOR_BYTES_H_
#define ZELKORA_CELLS_CURSOR_BYTES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "cells/terminal_abilities.h"
#include "cells/text_screen.h"

namespace zelkora {

// DECSCUSR 4 (steady underline) for overwrite and 2 (steady block, the stand-in for the
// PC's half block) for insert; the Linux console's CSI ?2c and ?4c instead; nothing for a
// terminal without either. Hidden gives nothing: visibility is sent apart.
std::string_view CursorShapeBytes(CursorShape shape, const TerminalAbilities& abilities);
// The terminal's normal shape where it could not say its own: CSI 0 SP q where DECSCUSR
// exists, CSI ?0c alone on the Linux console, nothing for a terminal without either.
std::string_view CursorNormalBytes(const TerminalAbilities& abilities);
// DECSCUSR with the parameter the terminal reported for its shape (one or two digits), in a
// buffer of its own: it is built at a signal's end too, where nothing may allocate.
struct CursorReport {
  char Bytes[8] = {};
  std::size_t Size = 0;
  std::string_view View() const { return {Bytes, Size}; }
};
CursorReport CursorReportedBytes(std::string_view shape);

// DECTCEM: the cursor hidden and shown.
inline constexpr std::string_view CursorHideBytes = "\x1b[?25l";
inline constexpr std::string_view CursorShowBytes = "\x1b[?25h";

// The question for the terminal's cursor shape (DECRQSS for DECSCUSR), and the Primary
// Device Attributes request after it, which every terminal answers, in that order.
inline constexpr std::string_view CursorShapeQuery = "\x1bP$q q\x1b\\\x1b[c";

}  // namespace zelkora

#endif  // ZELKORA_CELLS_CURSOR_BYTES_H_
