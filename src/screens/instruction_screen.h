// The opening screen: what VELTRANE.INI is for, the four things to do first, and the
// "<Y/n>" question. It reads and changes no settings; any answer but Y or Enter ends the run.
#ifndef ZELKORA_SCREENS_INSTRUCTION_SCREEN_H_
#define ZELKORA_SCREENS_INSTRUCTION_SCREEN_H_

#include <span>
#include <string_view>

#include "cells/placed_text.h"

namespace zelkora {

class Console;
class Presentation;

// Who hands out network IDs: the two texts that complete instruction item 1.
struct Coordinator {
  std::string_view Name;
  std::string_view Email;
};

// The coordinator fixed when the program is built.
extern const Coordinator BuiltCoordinator;

// The title, rows 3 to 18 and the question, in drawing order, after the blue bar of row 1.
// Row 7 holds item 1 up to the coordinator, whose texts the screen prints behind it.
extern const std::span<const PlacedText> InstructionTexts;
constexpr int InstructionCoordinatorRow = 7;

// Shows the screen and asks the question; returns on "Y" or an empty answer (upper-cased
// first), otherwise abandons the run.
void InstructionScreen(Presentation& presentation, const Coordinator& coordinator);
// The same on the screens.
void InstructionScreen(Console& console, const Coordinator& coordinator = BuiltCoordinator);

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_INSTRUCTION_SCREEN_H_
