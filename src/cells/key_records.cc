#include "cells/key_records.h"

#include <optional>

#include "cells/key_decoder.h"

namespace zelkora {
namespace {

// Virtual key codes the console names keys by.
enum VirtualKey : std::uint16_t {
  VkCancel = 0x03,  // Ctrl-Break
  VkShift = 0x10,
  VkControl = 0x11,
  VkMenu = 0x12,  // Alt
  VkPause = 0x13,
  VkCapital = 0x14,
  VkEscape = 0x1B,
  VkPrior = 0x21,
  VkNext = 0x22,
  VkEnd = 0x23,
  VkHome = 0x24,
  VkLeft = 0x25,
  VkUp = 0x26,
  VkRight = 0x27,
  VkDown = 0x28,
  VkInsert = 0x2D,
  VkDelete = 0x2E,
  VkLeftWindows = 0x5B,
  VkRightWindows = 0x5C,
  VkF1 = 0x70,
  VkF12 = 0x7B,
  VkF24 = 0x87,
  VkNumLock = 0x90,
  VkScroll = 0x91,
  VkLeftShift = 0xA0,
  VkRightMenu = 0xA5,
};

constexpr KeyPress Plain(Key key) {
  return {key, 0};
}
constexpr KeyPress NoMeaning = Plain(Key::NoMeaning);

bool IsShiftCtrlOrAlt(std::uint16_t vk) {
  return vk == VkShift || vk == VkControl || vk == VkMenu ||
         (vk >= VkLeftShift && vk <= VkRightMenu);
}

bool IsModifierOrLock(std::uint16_t vk) {
  return vk == VkShift || vk == VkControl || vk == VkMenu || vk == VkCapital || vk == VkNumLock ||
         vk == VkScroll || vk == VkLeftWindows || vk == VkRightWindows ||
         (vk >= VkLeftShift && vk <= VkRightMenu);
}

std::optional<KeyPress> KeyOf(const KeyRecord& record) {
  const std::uint16_t vk = record.VirtualKey;
  const bool ctrl = record.ControlKeys & (LeftCtrlPressed | RightCtrlPressed);
  const bool alt = record.ControlKeys & (LeftAltPressed | RightAltPressed);
  const bool shift = record.ControlKeys & ShiftPressed;
  if (IsShiftCtrlOrAlt(vk)) return Plain(Key::Modifier);
  if (IsModifierOrLock(vk) || vk == VkCancel) return std::nullopt;

  // Keys without a character. As from a terminal, only the plain form and the Ctrl forms
  // that the PC keyboard has mean anything; Shift and Alt forms beep.
  auto navigation = [&](Key plain, std::optional<Key> with_ctrl) -> KeyPress {
    if (alt || shift) return NoMeaning;
    if (!ctrl) return Plain(plain);
    return with_ctrl ? Plain(*with_ctrl) : NoMeaning;
  };
  switch (vk) {
    case VkEscape:
      return alt ? NoMeaning : Plain(Key::Esc);  // Wine gives it no character
    case VkLeft:
      return navigation(Key::Left, Key::CtrlLeft);
    case VkRight:
      return navigation(Key::Right, Key::CtrlRight);
    case VkHome:
      return navigation(Key::Home, std::nullopt);
    case VkEnd:
      return navigation(Key::End, Key::CtrlEnd);
    case VkInsert:
      return navigation(Key::Ins, std::nullopt);
    case VkDelete:
      return navigation(Key::Del, std::nullopt);
    case VkUp:
    case VkDown:
    case VkPrior:
    case VkNext:
    case VkPause:
      return NoMeaning;
    default:
      break;
  }
  if (vk >= VkF1 && vk <= VkF24) {
    if (vk > VkF12 || ctrl || alt || shift) return NoMeaning;
    return KeyPress{Key::Function, static_cast<std::uint8_t>(vk - VkF1 + 1)};
  }

  const char16_t unit = record.Character;
  if (unit == 0) return std::nullopt;  // a dead key, or a key the console gives no character
  if (unit >= 0xD800 && unit <= 0xDBFF) return std::nullopt;  // its low half beeps once
  if (unit >= 0xDC00 && unit <= 0xDFFF) return NoMeaning;     // past code page 437
  if (alt && !ctrl) return NoMeaning;                         // Alt-x
  if (alt && ctrl && unit < 0x20) return NoMeaning;           // Ctrl-Alt-letter
  if (shift && unit == '\t') return NoMeaning;                // Shift-Tab, as CSI Z
  return KeyOfCharacter(unit);
}

}  // namespace

void AppendKeysOfRecord(const KeyRecord& record, std::vector<KeyPress>& keys) {
  if (!record.KeyDown) return;
  std::optional<KeyPress> key = KeyOf(record);
  if (!key) return;
  // A modifier held down repeats too, but it was pressed once.
  const int repeats =
      record.RepeatCount == 0 || key->Kind == Key::Modifier ? 1 : record.RepeatCount;
  keys.insert(keys.end(), static_cast<std::size_t>(repeats), *key);
}

}  // namespace zelkora
