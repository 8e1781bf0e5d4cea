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

CursorReport CursorReportedBytes(std::string_view shape) {
  CursorReport report;
  auto append = [&](std::string_view bytes) {
    for (char c : bytes) {
      if (report.Size < sizeof report.Bytes) report.Bytes[report.Size++] = c;
    }
  };
  append("\x1b[");
  append(shape.substr(0, 2));
  append(" q");
  return report;
}

}  // namespace zelkora
