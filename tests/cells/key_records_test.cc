/*
 * Checks how console key records turn into key presses, and that the result agrees with what the
 * byte decoder makes of the same key on a terminal. A table of hand-built records covers
 * modifiers, virtual key codes, repeats and records that give no key. A second test then sweeps
 * the characters, taking its expected keys from a live decoder for the ASCII range and from the
 * glyph table above it.
 */
#include "cells/key_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/cp437.h"
#include "cells/key_decoder.h"
#include "support/key_presses.h"

namespace zelkora {
namespace {

constexpr std::uint32_t Ctrl = LeftCtrlPressed;
constexpr std::uint32_t Alt = LeftAltPressed;
// Windows reports AltGr as right Alt together with left Ctrl. It must still type, as with @ below,
// while left Alt with Ctrl gives a key without meaning.
constexpr std::uint32_t AltGr = RightAltPressed | LeftCtrlPressed;
constexpr std::uint32_t Shift = ShiftPressed;
// Lock states come with every record and change nothing.
constexpr std::uint32_t NumLockOn = 0x0020;
// Set for keypad Enter and the separate arrow keys. Left gives the same key with or without it.
constexpr std::uint32_t Enhanced = 0x0100;

// A press with a repeat count of 1. A character of 0 leaves only the virtual key to go by, and a
// virtual key of 0 leaves only the character.
KeyRecord Down(std::uint16_t vk, char16_t character, std::uint32_t control = 0) {
  return {true, 1, vk, character, control};
}

// Starts from an empty list because the translation appends, so an empty result means the record
// gave no key.
std::vector<KeyPress> KeysOf(const KeyRecord& record) {
  std::vector<KeyPress> keys;
  AppendKeysOfRecord(record, keys);
  return keys;
}

struct Case {
  const char* name;
  KeyRecord record;
  std::vector<KeyPress> expected;
};

// A repeat count of 3 on z gives three keys and a count of 0 still gives one, but a held Shift
// with a count of 5 gives a single press. A character beyond 16 bits arrives as two records: D83D
// gives nothing and DE00 gives one key without meaning, as the decoder gives one for the four
// UTF-8 bytes of an emoji.
TEST(KeyRecords, TranslateAsTheDecoderReadsTheSameKeyFromATerminal) {
  const Case cases[] = {
      // Keys that type.
      {"a letter", Down('A', u'a'), {K(Key::Char, 'a')}},
      {"a shifted letter", Down('A', u'A', Shift), {K(Key::Char, 'A')}},
      {"e acute, as Wine gives it with no virtual key", Down(0, u'\u00E9'), {K(Key::Char, 0x82)}},
      {"AltGr and Q on a German layout types @", Down('Q', u'@', AltGr), {K(Key::Char, '@')}},
      {"the glyph of code 13 is a character, not Enter", Down(0, u'\u266A'), {K(Key::Char, 13)}},
      {"a character code page 437 lacks beeps", Down(0, u'\u20AC'), {K(Key::NoMeaning)}},
      {"a digit with Num Lock on", Down(0x64, u'4', NumLockOn), {K(Key::Char, '4')}},
      // Editing keys by their characters.
      {"Enter", Down(0x0D, u'\r'), {K(Key::Enter)}},
      {"keypad Enter", Down(0x0D, u'\r', Enhanced), {K(Key::Enter)}},
      {"Ctrl-Enter gives line feed", Down(0x0D, u'\n', Ctrl), {K(Key::CtrlJ)}},
      {"Backspace", Down(0x08, u'\b'), {K(Key::Backspace)}},
      {"Ctrl-Backspace gives 127", Down(0x08, u'\x7f', Ctrl), {K(Key::Backspace)}},
      {"Tab", Down(0x09, u'\t'), {K(Key::Tab)}},
      {"Shift-Tab, like CSI Z", Down(0x09, u'\t', Shift), {K(Key::NoMeaning)}},
      {"Ctrl-C with processed input off", Down('C', u'\x03', Ctrl), {K(Key::CtrlC)}},
      {"Ctrl-B", Down('B', u'\x02', Ctrl), {K(Key::CtrlLeft)}},
      {"Ctrl-T", Down('T', u'\x14', Ctrl), {K(Key::CtrlT)}},
      {"Ctrl-[ is Esc", Down(0xDB, u'\x1b', Ctrl), {K(Key::Esc)}},
      {"Alt-x", Down('X', u'x', Alt), {K(Key::NoMeaning)}},
      {"Ctrl-Alt-A", Down('A', u'\x01', Ctrl | Alt), {K(Key::NoMeaning)}},
      // Keys by their virtual key codes.
      {"Esc as Windows gives it", Down(0x1B, u'\x1b'), {K(Key::Esc)}},
      {"Esc as Wine gives it, with no character", Down(0x1B, 0), {K(Key::Esc)}},
      {"Left", Down(0x25, 0, Enhanced), {K(Key::Left)}},
      {"keypad Left with Num Lock off", Down(0x25, 0), {K(Key::Left)}},
      {"Ctrl-Left", Down(0x25, 0, Ctrl | Enhanced), {K(Key::CtrlLeft)}},
      {"Right-Ctrl-Right", Down(0x27, 0, RightCtrlPressed), {K(Key::CtrlRight)}},
      {"Shift-Left", Down(0x25, 0, Shift), {K(Key::NoMeaning)}},
      {"Alt-Right", Down(0x27, 0, Alt), {K(Key::NoMeaning)}},
      {"Home", Down(0x24, 0), {K(Key::Home)}},
      {"Ctrl-Home", Down(0x24, 0, Ctrl), {K(Key::NoMeaning)}},
      {"End", Down(0x23, 0), {K(Key::End)}},
      {"Ctrl-End", Down(0x23, 0, Ctrl), {K(Key::CtrlEnd)}},
      {"Ins", Down(0x2D, 0), {K(Key::Ins)}},
      {"Del", Down(0x2E, 0), {K(Key::Del)}},
      {"Up", Down(0x26, 0), {K(Key::NoMeaning)}},
      {"PgDn", Down(0x22, 0), {K(Key::NoMeaning)}},
      {"F1", Down(0x70, 0), {K(Key::Function, 1)}},
      {"F12", Down(0x7B, 0), {K(Key::Function, 12)}},
      {"Shift-F1", Down(0x70, 0, Shift), {K(Key::NoMeaning)}},
      {"F13", Down(0x7C, 0), {K(Key::NoMeaning)}},
      // Records that are no key.
      {"a key-up", {false, 1, 'A', u'a', 0}, {}},
      {"Caps Lock", Down(0x14, 0), {}},
      {"a dead key", Down(0xDE, 0), {}},
      {"Ctrl-Break, which comes as a break event", Down(0x03, 0, Ctrl), {}},
      {"the high half of a surrogate pair", Down(0, u'\xD83D'), {}},
      {"its low half: one beep for the pair", Down(0, u'\xDE00'), {K(Key::NoMeaning)}},
      // Repeats.
      {"a held key repeats",
       {true, 3, 'Z', u'z', 0},
       {K(Key::Char, 'z'), K(Key::Char, 'z'), K(Key::Char, 'z')}},
      {"a repeat count of 0 is one key", {true, 0, 0x25, 0, 0}, {K(Key::Left)}},
      // Shift, Ctrl or Alt on its own: one press, held or not; its key-up is none.
      {"Shift alone", Down(0x10, 0, Shift), {K(Key::Modifier)}},
      {"Ctrl alone", Down(0x11, 0, Ctrl), {K(Key::Modifier)}},
      {"Alt alone", Down(0x12, 0, Alt), {K(Key::Modifier)}},
      {"right Alt alone", Down(0xA5, 0, RightAltPressed), {K(Key::Modifier)}},
      {"Shift held down", {true, 5, 0x10, 0, Shift}, {K(Key::Modifier)}},
      {"Shift let go", {false, 1, 0x10, 0, 0}, {}},
  };
  // Whole lists are compared, so a surplus key fails just as a missing one does.
  for (const Case& c : cases) {
    EXPECT_EQ(KeysOf(c.record), c.expected) << c.name;
  }
}

// Every character the console can report reads as the decoder reads its bytes from a UTF-8
// terminal: the Ctrl aliases of codes 1 to 31 and 127, and each code page 437 glyph.
TEST(KeyRecords, EveryCharacterGivesTheDecodersKey) {
  // Starts at 1 because a character of 0 means that the record carries none.
  for (char32_t cp = 1; cp < 0x80; ++cp) {
    if (cp == 0x1b) continue;  // Esc needs the decoder's timer; the table above has it
    // A new decoder for each character, so nothing pending or untaken carries over to the next.
    KeyDecoder decoder(Charset::Utf8);
    decoder.Feed(static_cast<std::uint8_t>(cp));
    // Next() can be dereferenced at once because each of these bytes completes a key by itself;
    // ESC, skipped above, would still be pending.
    const std::vector<KeyPress> expected{*decoder.Next()};
    EXPECT_EQ(KeysOf(Down(0, static_cast<char16_t>(cp))), expected)
        << "U+" << std::hex << static_cast<unsigned>(cp);
  }
  for (int code = 1; code < 256; ++code) {
    const char32_t cp = GlyphCodePoint(static_cast<std::uint8_t>(code));
    // Glyphs below 80 hex are ASCII characters, which the first loop has covered.
    if (cp < 0x80) continue;
    // The expected key is the code itself, even where that number is also a control: code 13 draws
    // as U+266A, and that character must type 13 and not act as Enter.
    const std::vector<KeyPress> expected{K(Key::Char, static_cast<std::uint8_t>(code))};
    EXPECT_EQ(KeysOf(Down(0, static_cast<char16_t>(cp))), expected) << "code " << code;
  }
}

}  // namespace
}  // namespace zelkora
