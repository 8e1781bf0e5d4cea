/*
 * Holds the texts of the closing screen as a table and shows them through a CellPresentation,
 * whose ShowCompletion clears the screen, draws the table in order and waits for a key.
 */
#include "screens/completion_screen.h"

#include "cells/colours.h"
#include "screens/cell_presentation.h"

namespace zelkora {

namespace {

// The blank at each end of the title carries its blue one cell past the words, as no bar is drawn
// beneath it.
constexpr PlacedText CompletionTable[] = {
    {.Row = 1,
     .Col = Centred,
     .Fg = BrightWhite,
     .Bg = Blue,
     .Text = " VELTRANE.INI Created/Updated! "},
    {.Row = 10,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "If you followed all the directions at the beginning of this program and",
     .EndLine = true},
    {.Row = 11,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "responded correctly to the questions posed throughout this program, you",
     .EndLine = true},
    {.Row = 12,
     .Col = 1,
     .Fg = LightCyan,
     .Bg = Black,
     .Text = "are all set to go!",
     .EndLine = true},
    {.Row = 15,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "This program can be rerun, at any time, to add more Doors to Veltrane or ",
     .EndLine = true},
    {.Row = 16,
     .Col = 1,
     .Fg = BrightWhite,
     .Bg = Black,
     .Text = "to modify any exisiting entries!                     ",
     .EndLine = true},
};

}  // namespace

const std::span<const PlacedText> CompletionTexts = CompletionTable;

// The temporary presentation keeps just a reference to the console and lasts until ShowCompletion
// returns.
void CompletionScreen(Console& console) {
  CellPresentation(console).ShowCompletion();
}

}  // namespace zelkora
