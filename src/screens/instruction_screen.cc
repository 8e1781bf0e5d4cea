/*
 * Shows what must be prepared before the setup and asks whether to go on. The texts are a table
 * that CellPresentation::AskToGoOn draws in order, adding the coordinator's name and address on
 * one row. InstructionScreen judges the answer: returning means the run continues, anything else
 * goes to Abandon.
 */
#include "screens/instruction_screen.h"

#include <string>

#include "cells/colours.h"
#include "screens/cell_presentation.h"
#include "settings/answer_rules.h"

namespace zelkora {

// Fixed when the program is built. The screen takes its coordinator as a parameter, so a caller
// can pass a different one without touching this value.
const Coordinator BuiltCoordinator = {.Name = ZELKORA_COORDINATOR_NAME,
                                      .Email = ZELKORA_COORDINATOR_EMAIL};

namespace {

// Order and rows matter here. The question must stay last and without EndLine, because the answer
// is read where the cursor stops. The coordinator's entry also has no EndLine, so the name follows
// on the same row, and no other entry may use InstructionCoordinatorRow, or the coordinator would
// be printed again behind it.
constexpr PlacedText InstructionTable[] = {
    {.Row = 1,
     .Col = Centred,
     .Fg = BrightWhite,
     .Bg = Blue,
     .Text = "TAMBROK DOOR SOFTWARE:  V E L T R A N E     S E T U P    I N S T R U C T I O N S"},
    {.Row = 3,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "This program is used to create or modify the VELTRANE.INI file. This file will",
     .EndLine = true},
    {.Row = 4,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "contain all the information required by the VELTRANE program. Before you run",
     .EndLine = true},
    {.Row = 5,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "the rest of THIS program, please ensure that the following items are completed!",
     .EndLine = true},
    // The coordinator's texts follow in the same colours, and a long line goes on in row 8.
    {.Row = InstructionCoordinatorRow,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "1. Obtain a 3-digit Veltrane ID number from "},
    {.Row = 9,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "2. For EACH of the Doors you will be running Veltrane, enter the Veltrane ID ",
     .EndLine = true},
    {.Row = 10,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "   number in the respective DOOR CFG files. The line you will want to replace",
     .EndLine = true},
    {.Row = 11,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "   is the line containing 3 zeroes (000). ",
     .EndLine = true},
    {.Row = 13,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "3. Create an Veltrane INBOUND directory (ex. c:\\veltin).",
     .EndLine = true},
    {.Row = 15,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "4. Create an Veltrane OUTBOUND directory (ex. c:\\veltout).",
     .EndLine = true},
    {.Row = 17,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "All that is left now is to create the information required by the VELTRANE",
     .EndLine = true},
    {.Row = 18,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "program by entering the requested information for the VELTRANE.INI file.",
     .EndLine = true},
    // The answer echoes right behind the question, in its yellow.
    {.Row = 21,
     .Col = Centred,
     .Fg = Yellow,
     .Bg = Black,
     .Text = "Would you like to CREATE or MODIFY the VELTRANE.INI file? <Y/n> "},
};

}  // namespace

// A view of the table, which has static storage, so it stays valid for the whole run.
const std::span<const PlacedText> InstructionTexts = InstructionTable;

void InstructionScreen(Presentation& presentation, const Coordinator& coordinator) {
  const std::string answer = UpperCase(presentation.AskToGoOn(coordinator));
  // Enter alone counts as yes, matching the capital Y in <Y/n>, and "y" has become "Y" by now. The
  // match is exact, so "N" abandons the run, but so does "YES".
  if (answer == "Y" || answer.empty()) return;
  presentation.Abandon();
}

// The presentation lives on the stack for this one call and refers to the caller's console, which
// must outlive it.
void InstructionScreen(Console& console, const Coordinator& coordinator) {
  CellPresentation cells(console);
  InstructionScreen(cells, coordinator);
}

}  // namespace zelkora
