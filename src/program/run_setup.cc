#include "program/run_setup.h"

#include "cells/colours.h"
#include "console/console.h"
#include "console/program_end.h"
#include "screens/completion_screen.h"
#include "screens/door_selection_screen.h"
#include "screens/instruction_screen.h"
#include "screens/settings_screen.h"
#include "settings/command_tail.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "settings/setup_state.h"

namespace zelkora {

namespace {

// Forward only: nothing here returns to an earlier screen, and the file is written once,
// after the last question.
[[noreturn]] void RunSequence(std::string_view command_line, Console& console, FileSystem& files,
                              Process& process, const Coordinator& coordinator) {
  SetupState state;
  state.CommandTail = MakeCommandTail(command_line);
  state.HubMode = HubModeFor(state.CommandTail);
  // A hub directory with a Ctrl-Z, or with a double quote beside a comma or line end, has
  // no writing on its line that reads back: refuse the tail before anything is read or drawn.
  if (!CanBeWritten(HubDirectory(state.CommandTail, state.HubMode))) {
    ErrorStop(IllegalFunctionCall);
  }

  LoadSettings(state, files, process);
  InitSelectionMarks(state);
  InstructionScreen(console, coordinator);

  SettingsFrame(state, console);
  if (state.HubMode) {
    state.SettingsLines[NetworkIdLine] = HubNetworkId;
  } else {
    PromptCycle(state, console, NodeIdPrompt);
  }
  state.SettingsLines[RoleLine] = RoleFor(state.HubMode);
  PromptCycle(state, console, InboundDirPrompt);
  PromptCycle(state, console, OutboundDirPrompt);
  PromptCycle(state, console, LogDirPrompt);
  state.SettingsLines[HubDirectoryLine] = HubDirectory(state.CommandTail, state.HubMode);

  // Finishing with no door selected brings the screen straight back.
  do {
    DoorSelectionScreen(state, console);
  } while (!AnyDoorSelected(state));

  SaveSettings(state, files, process);
  CompletionScreen(console);
  console.Screen.SetColours(LightGrey, Black);
  console.Screen.ClearScreen();
  EndProgram(console);
}

}  // namespace

void RunSetup(std::string_view command_line, Console& console, FileSystem& files, Process& process,
              const Coordinator& coordinator) {
  try {
    RunSequence(command_line, console, files, process, coordinator);
  } catch (...) {
    // A failure or memory running out is reported; the run's own ends go on to main.
    ReportFailure(console, CaughtFailure());
  }
}

}  // namespace zelkora
