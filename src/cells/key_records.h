// Key records of a console that reports keys rather than bytes (the Windows console's
// KEY_EVENT_RECORD) turned into the keys that the byte decoder gives for the same key on a
// terminal, so that line input cannot tell the two apart. Pure: no console is touched.
#ifndef ZELKORA_CELLS_KEY_RECORDS_H_
#define ZELKORA_CELLS_KEY_RECORDS_H_

#include <cstdint>
#include <vector>

#include "cells/keys.h"

namespace zelkora {

// The fields of one key record, as the console gives them.
struct KeyRecord {
  bool KeyDown = true;
  std::uint16_t RepeatCount = 1;
  std::uint16_t VirtualKey = 0;
  char16_t Character = 0;         // UTF-16 unit; 0 for a key without a character
  std::uint32_t ControlKeys = 0;  // the control-key state flags
};

// Control-key state flags of a key record.
constexpr std::uint32_t RightAltPressed = 0x0001;
constexpr std::uint32_t LeftAltPressed = 0x0002;
constexpr std::uint32_t RightCtrlPressed = 0x0004;
constexpr std::uint32_t LeftCtrlPressed = 0x0008;
constexpr std::uint32_t ShiftPressed = 0x0010;

// Appends the keys of one record: none for a key-up, a lock key, a dead key or a Ctrl-Break
// (that comes as a break event); one Key::Modifier for Shift, Ctrl or Alt on its own;
// otherwise one key per repeat.
// AltGr (Ctrl and Alt together) with a character types it; Alt alone gives NoMeaning.
void AppendKeysOfRecord(const KeyRecord& record, std::vector<KeyPress>& keys);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_KEY_RECORDS_H_
