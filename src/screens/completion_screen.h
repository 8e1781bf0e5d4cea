// The closing screen of a complete run: VELTRANE.INI has been written and the program can
// be run again. It reads and changes no settings and leaves the key it waited for unread.
#ifndef ZELKORA_SCREENS_COMPLETION_SCREEN_H_
#define ZELKORA_SCREENS_COMPLETION_SCREEN_H_

#include <span>

#include "cells/placed_text.h"

namespace zelkora {

class Console;

// The title (row 1, no full-width bar) and the five text rows, in drawing order.
extern const std::span<const PlacedText> CompletionTexts;

// Clears the screen, draws the texts and waits for a key pressed after the wait began.
void CompletionScreen(Console& console);

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_COMPLETION_SCREEN_H_
