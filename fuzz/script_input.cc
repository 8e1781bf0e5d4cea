/*
 * Reads the same script in two passes: TypedAhead keeps the bytes before the first mark, and
 * AddArrivals skips those and queues the rest on the terminal in script order.
 */
#include "script_input.h"

namespace zelkora {
namespace {

constexpr char Mark = '\xFF';

// Appends to bytes up to the next mark that is not a typed 0xFF; returns where it stopped.
std::size_t TakeBytes(std::string_view script, std::size_t pos, std::string& bytes) {
  while (pos < script.size()) {
    if (script[pos] != Mark) {
      bytes += script[pos++];
    } else if (pos + 1 < script.size() && script[pos + 1] == Mark) {
      bytes += Mark;
      pos += 2;
    } else {
      break;
    }
  }
  return pos;
}

}  // namespace

std::string TypedAhead(std::string_view script) {
  std::string bytes;
  TakeBytes(script, 0, bytes);
  return bytes;
}

void AddArrivals(ScriptTerminal& terminal, std::string_view script) {
  std::string ignored;
  std::size_t pos = TakeBytes(script, 0, ignored);
  while (pos < script.size()) {
    // A mark as the last byte gives '\0' and takes the default; pos then lies past the end,
    // TakeBytes adds nothing and nothing is queued.
    const char what = pos + 1 < script.size() ? script[pos + 1] : '\0';
    pos += 2;
    switch (what) {
      case 'b':
        terminal.BreakLater();
        continue;
      case 'r':
        terminal.ResizeLater({25, 80});
        continue;
      case 'w':
        terminal.ResizeLater({24, 80});
        continue;
      case 's':
        terminal.ResizeLater({12, 40});
        continue;
      default:
        break;
    }
    std::string bytes;
    pos = TakeBytes(script, pos, bytes);
    if (bytes.empty()) continue;
    // The byte after the mark is not typed itself: 0xFF 'x' 'a' queues only "a".
    if (what == 'q') {
      terminal.Soon(bytes);
    } else {
      terminal.Later(bytes);
    }
  }
}

}  // namespace zelkora
