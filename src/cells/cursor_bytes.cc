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
  if (abilities.LinuxConsole) return "\x1b[?0c";
  if (!abilities.CursorStyle) return {};
  // CSI 0 SP q, not terminfo's Se, which sets a steady block on xterm; most terminals read
  // 0 as the user's own shape, xterm as a blinking block.
  return "\x1b[0 q";
}

std::string CursorReportedBytes(std::string_view shape) {
  return "\x1b[" + std::string(shape) + " q";
}

}  // namespace zelkora
