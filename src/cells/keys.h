// The keys that line input tells apart, whatever bytes the terminal sent for them.
#ifndef ZELKORA_CELLS_KEYS_H_
#define ZELKORA_CELLS_KEYS_H_

#include <cstdint>

namespace zelkora {

enum class Key {
  Char,  // a typed character: Code holds its code page 437 code
  Enter,
  Backspace,
  Del,
  Left,
  Right,
  Home,
  End,
  CtrlLeft,
  CtrlRight,
  CtrlEnd,
  Esc,
  Ins,
  Tab,
  CtrlJ,
  CtrlT,
  CtrlC,
  Break,      // Ctrl-Break: a SIGINT from outside, not a byte
  Function,   // F1 to F12: Code holds 1 to 12; does nothing
  NoMeaning,  // arrows up and down, PgUp, Alt keys, unknown sequences...: one beep
  // Shift, Ctrl or Alt pressed on its own, on a console that reports that: it ends a wait
  // for any key and nothing else, so the keyboard counts it instead of queueing it. Kept
  // the last: the tests name the keys up to it.
  Modifier,
};

struct KeyPress {
  Key Kind = Key::NoMeaning;
  std::uint8_t Code = 0;
  // 0 for a key typed; else the paste it came in, as the terminal marked it: 1 to 255,
  // then 1 again, so that two pastes in a row are told apart.
  std::uint8_t Paste = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

}  // namespace zelkora

#endif  // ZELKORA_CELLS_KEYS_H_
