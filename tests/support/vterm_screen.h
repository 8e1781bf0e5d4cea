// An xterm-like terminal in process (libvterm) for checking rendered bytes by their effect,
// shared by the renderer tests and the render benchmark. Two shims make it stand in for
// the terminals the renderer meets:
// - code page 437 mode: each byte 0x80-0xFF becomes its glyph's UTF-8 (libvterm reads no
//   code page 437), and ED leaves the cursor somewhere else, as ANSI.SYS homes it;
// - without back colour erase: ED, EL and ECH erase in the default background.
// Cells compare as text under the look rule: a blank by its background alone.
#ifndef ZELKORA_SUPPORT_VTERM_SCREEN_H_
#define ZELKORA_SUPPORT_VTERM_SCREEN_H_

#include <vterm.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cells/charset.h"
#include "cells/cp437.h"
#include "cells/renderer.h"
#include "cells/text_screen.h"

namespace zelkora {

// PC palette number -> the terminal's colour index (ANSI order: red is 1, blue is 4).
constexpr int TerminalIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

inline std::string HexText(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

// "{0x41} 15/1" for a glyph, "{0x20} -/1" for a blank; colours in PC palette numbers.
inline std::string LookText(int code, int fg, int bg) {
  if (code == ' ') return "{0x20} -/" + std::to_string(bg);
  return "{0x" + HexText(static_cast<unsigned>(code)) + "} " + std::to_string(fg) + "/" +
         std::to_string(bg);
}

// What the terminal should show for a model cell in this charset.
inline std::string ExpectedLook(const Cell& cell, Charset charset) {
  const int bg = charset == Charset::Cp437 ? cell.Bg & 7 : cell.Bg & 15;
  return LookText(ShownCode(cell.Code, charset), cell.Fg & 15, bg);
}

class VtermScreen {
 public:
  explicit VtermScreen(int rows = ScreenRows, Charset charset = Charset::Utf8,
                       bool back_colour_erase = true)
      : rows_(rows), charset_(charset), bce_(back_colour_erase) {
    vt_ = vterm_new(rows, ScreenColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    // Code page 437 mode shows the bright foregrounds as bold.
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Bytes as the renderer sends them, through the shims; raw bytes go in unchanged.
  void Feed(std::string_view bytes) {
    std::string fed;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        if (end == bytes.size()) {
          fed.append(bytes.substr(i));
          break;
        }
        Sequence(bytes.substr(i, end - i + 1), fed);
        i = end;
      } else if (byte >= 0x80 && charset_ == Charset::Cp437) {
        fed += GlyphUtf8(byte);
      } else {
        fed += static_cast<char>(byte);
      }
    }
    Raw(fed);
  }
  void Raw(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  // The cell under the look rule, "U+XXXX" for a glyph outside code page 437, "def" for a
  // default colour.
  std::string CellText(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    const std::string bg = Colour(cell.bg, false);
    if (cell.chars[0] == 0 || cell.chars[0] == ' ') return "{0x20} -/" + bg;
    std::string text;
    if (auto code = CodeForCodePoint(cell.chars[0])) {
      text = "{0x" + HexText(*code) + "}";
    } else {
      text = "U+" + HexText(cell.chars[0]);
    }
    return text + " " + Colour(cell.fg, true) + "/" + bg;
  }

  // The first differences (at most eight) between the visible rows and the model.
  std::vector<std::string> Differences(const TextScreen& screen, int visible_rows) const {
    std::vector<std::string> faults;
    for (int row = 1; row <= visible_rows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        const std::string expected = ExpectedLook(screen.At(row, column), charset_);
        const std::string shown = CellText(row, column);
        if (shown != expected && faults.size() < 8) {
          faults.push_back(std::to_string(row) + "," + std::to_string(column) + ": shows " + shown +
                           ", model " + expected);
        }
      }
    }
    return faults;
  }

  int CursorRow() const { return Cursor().row + 1; }
  int CursorColumn() const { return Cursor().col + 1; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorShape() const { return cursor_shape_; }
  int Rows() const { return rows_; }

 private:
  void Sequence(std::string_view sequence, std::string& fed) {
    const char final = sequence.back();
    const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
    const bool erase = final == 'J' || final == 'K' || final == 'X';
    if (final == 'm') NotePen(parameters);
    if (erase && !bce_) fed += "\x1b[49m";
    fed.append(sequence);
    if (erase && !bce_) fed += "\x1b[" + std::to_string(bg_code_) + "m";
    if (final == 'J' && charset_ == Charset::Cp437) fed += "\x1b[13;37H";
  }
  // Follows the background the pen holds, to put it back after an erase.
  void NotePen(std::string_view parameters) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(parameters.find(';', start), parameters.size());
      const int number = std::atoi(std::string(parameters.substr(start, end - start)).c_str());
      if (number == 0 || number == 49) bg_code_ = 49;
      if ((number >= 40 && number <= 47) || (number >= 100 && number <= 107)) bg_code_ = number;
      if (end == parameters.size()) break;
      start = end + 1;
    }
  }

  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }

  static std::string Colour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return "def";
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return "rgb";
    for (int pc = 0; pc < 16; ++pc) {
      if (TerminalIndex[pc] == colour.indexed.idx) return std::to_string(pc);
    }
    return "idx" + std::to_string(colour.indexed.idx);
  }

  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  int rows_;
  Charset charset_;
  bool bce_;
  int bg_code_ = 49;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
};

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_VTERM_SCREEN_H_
