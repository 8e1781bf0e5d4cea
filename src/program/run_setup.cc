#include "program/run_setup.h"

#include "cells/failure.h"
#include "screens/cell_presentation.h"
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
[[noreturn]] void RunSequence(std::string_view command_line, Presentation& presentation,
                              FileSystem& files, Process& process, const Coordinator& coordinator) {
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
  InstructionScreen(presentation, coordinator);

  presentation.ShowSettingsFrame(state);
  if (state.HubMode) {
    state.SettingsLines[NetworkIdLine] = HubNetworkId;
  } else {
    PromptCycle(state, presentation, NodeIdQuestion);
  }
  state.SettingsLines[RoleLine] = RoleFor(state.HubMode);
  PromptCycle(state, presentation, InboundDirQuestion);
  PromptCycle(state, presentation, OutboundDirQuestion);
  PromptCycle(state, presentation, LogDirQuestion);
  state.SettingsLines[HubDirectoryLine] = HubDirectory(state.CommandTail, state.HubMode);

  // Finishing with no door selected brings the screen straight back.
  do {
    DoorSelectionScreen(state, presentation);
  } while (!AnyDoorSelected(state));

  SaveSettings(state, files, process);
  presentation.ShowCompletion();
  presentation.Finish();
}

}  // namespace

void RunSetup(std::string_view command_line, Presentation& presentation, FileSystem& files,
              Process& process, const Coordinator& coordinator) {
  try {
    RunSequence(command_line, presentation, files, process, coordinator);
  } catch (...) {
    // A failure or memory running out is reported; the run's own ends go on to main.
    presentation.Report(CaughtFailure());
  }
}

void RunSetup(std::string_view command_line, Console& console, FileSystem& files, Process& process,
              const Coordinator& coordinator) {
  CellPresentation cells(console);
  RunSetup(command_line, cells, files, process, coordinator);
}

}  // namespace zelkora
