// In-process runs for the screen tests: scripted keys into a real Console, an in-memory
// VELTRANE.INI, and readable views of the cell model. A run ends by ProgramExit, which the
// fixture catches and turns into a status.
#ifndef ZELKORA_SUPPORT_RUN_FIXTURE_H_
#define ZELKORA_SUPPORT_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cells/placed_text.h"
#include "console/console.h"
#include "console/terminal_takeover.h"
#include "settings/setup_state.h"
#include "support/memory_file_system.h"
#include "support/screen_text.h"
#include "support/script_terminal.h"

namespace zelkora {

// A console fed with the given keys (a script: every key already typed).
struct ScreenRig {
  explicit ScreenRig(std::string_view keys)
      : terminal(keys), takeover(terminal), console(terminal) {}

  // Runs the body; the exit status when it ended the program (which ends the takeover, as
  // in main), nothing when it returned.
  std::optional<int> Run(const std::function<void()>& body);
  // Bells sent to the terminal so far.
  int Bells();

  ScriptTerminal terminal;
  TerminalTakeover takeover;
  Console console;
};

struct RunResult {
  int Status = -1;  // -1: RunSetup returned, which it must never do
  std::optional<std::string> File;
  int Bells = 0;
};

// A whole run of RunSetup with these keys, VELTRANE.INI bytes (none: no file) and command
// line; the rig is left as the run left it, for looking at the final screen.
RunResult RunWhole(ScreenRig& rig, const std::optional<std::string>& ini,
                   std::string_view command_line = "");
RunResult RunWhole(std::string_view keys, const std::optional<std::string>& ini,
                   std::string_view command_line = "");

// Joins 33 lines, each with CR LF: the bytes of a file written without quoting.
std::string IniBytes(const SettingsImage& lines);

// The typical first run: Enter, ID 123, three directories, door 1 with its details, x, a key;
// and the 33 lines it writes.
constexpr const char* TypicalRunKeys =
    "\r123\rc:\\veltin\rc:\\veltout\rc:\\utility\r1\rgame.cfg\rc:\\doors\\game\rx\r ";
SettingsImage TypicalRunLines();

// The lines a hub run at c:\hub writes before its doors, given c:\in, c:\out and c:\log.
SettingsImage HubRunLines();
// Those lines with doors 1, 25 and 27.
SettingsImage HubWithDoors();
// `lines` with the lines given (line number, text) changed.
SettingsImage Changed(SettingsImage lines,
                      std::initializer_list<std::pair<int, std::string>> changes);

// Failures show the lines that differ, numbered as in the file.
void PrintTo(const SettingsImage& lines, std::ostream* out);

// Every character of the text where the screen procedure placed it (CentredPrint's column
// for Centred), in the text's colours.
testing::AssertionResult Shows(const TextScreen& screen, const PlacedText& text);
testing::AssertionResult Shows(const TextScreen& screen, int row, int column, int fg, int bg,
                               std::string_view text);
// Every cell blank (code 32) on background 0; the foreground is not looked at.
testing::AssertionResult BlankAndBlack(const TextScreen& screen);

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_RUN_FIXTURE_H_
