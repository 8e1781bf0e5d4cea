// The door selection screen: the catalogue with each door's selection mark; a door's number
// adds it (asking its CFG file name and directory) or removes it. Only the doors' lines and
// SelectionMarks change here; a door's mark is the glyph exactly when its line is not empty.
#ifndef ZELKORA_SCREENS_DOOR_SELECTION_SCREEN_H_
#define ZELKORA_SCREENS_DOOR_SELECTION_SCREEN_H_

#include <span>
#include <string>
#include <string_view>

#include "cells/placed_text.h"
#include "cells/text_screen.h"

namespace zelkora {

class Console;
class Presentation;
struct SetupState;

constexpr std::string_view SelectionGlyph = "\xFB";  // code page 437 square root
constexpr std::string_view RemovedMark = " ";        // erases the glyph of an earlier pass
constexpr std::string_view FinishAnswer = "X";

// Row 1's title and the instruction rows 18 to 21, in drawing order; the answer is read
// behind the last one.
extern const std::span<const PlacedText> DoorScreenTexts;
constexpr std::string_view CfgFileQuestion = "Enter the CFG file name: ";
constexpr std::string_view DoorDirectoryQuestion =
    "Enter the FULL Drive:\\path to the Door directory: ";

struct DoorDetails {
  std::string CfgFileName;    // upper-cased, not trimmed, may be empty
  std::string DoorDirectory;  // upper-cased, trailing blanks removed, ends in a backslash
};

// The rules of the two detail prompts, for answers already upper-cased: the refusal of an
// answer that would not read back from VELTRANE.INI or holds a '|', and the details as stored.
bool DetailRefused(std::string_view answer);
DoorDetails StoredDetails(std::string_view cfg_file_answer, std::string_view directory_answer);

// Marks every door whose line is not empty, doors 25 to 27 too, whatever the mode.
void InitSelectionMarks(SetupState& state);
// Clears the screen once, then draws and reads answers until "X" (returns) or "@" (clears
// the screen and ends the program).
void DoorSelectionScreen(SetupState& state, Presentation& presentation);
void DoorSelectionScreen(SetupState& state, Console& console);
// The row where a door's details are asked.
constexpr int DetailsRow = 23;

// Asks both details on DetailsRow; an answer that would not read back from VELTRANE.INI is
// refused with one beep and the same question is asked again.
DoorDetails AskDoorDetails(Presentation& presentation);
DoorDetails AskDoorDetails(Console& console);
// Blanks the WipedColumns of DetailsRow, in the colours in force.
void ClearDetailsRow(TextScreen& screen);
// The finishing rule: at least one door's line is not empty.
bool AnyDoorSelected(const SetupState& state);

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_DOOR_SELECTION_SCREEN_H_
