#include "cells/cursor_bytes.h"

namespace zelkora {

std::string_view CursorShapeBytes(CursorShape shape, const TerminalAbilities& abilities) {
  if (shape == CursorShape::Hidden) return {};
  // The Linux console ignores DECSCUSR but has the PC's own shapes.
  if (abilities.LinuxConsole) return shape == CursorShape::Underline ? "\x1b[?2c" : "\x1b[?4c";
  if (!abilities.CursorStyle) return {};
  return shape == CursorShape::Underline ? "\x1b[4 q" : "\x1b[2 q";
}

std::string_view CursorNormalBytes(const TerminalAbilities& abilities) {
  // CSI 0 SP q, not terminfo's Se, which sets a steady block on xterm.
  return abilities.LinuxConsole ? "\x1b[0 q\x1b[?0c" : "\x1b[0 q";
}

}  // namespace zelkora
