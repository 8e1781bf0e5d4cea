// The typical first run of the README's "Scripting a run", driven in process through a real
// Console and RunSetup, and the frames a sysop sees on its way: each is the cell model as it
// stood while the program waited for the next key, which the console had flushed to the
// terminal.
#ifndef ZELKORA_TOOLS_TYPICAL_RUN_FRAMES_H_
#define ZELKORA_TOOLS_TYPICAL_RUN_FRAMES_H_

#include <optional>
#include <string>
#include <vector>

#include "cells/text_screen.h"
#include "screens/instruction_screen.h"

namespace zelkora {

struct ScreenFrame {
  std::string Name;   // the picture's file name without .svg
  std::string Title;  // what the picture shows
  TextScreen Screen;
};

struct TypicalRun {
  std::string Keys;  // every key of the run, in order
  std::vector<ScreenFrame> Frames;
  int Waits = 0;                    // waits for a key with no time limit
  int Status = -1;                  // -1: RunSetup returned, which it never does
  std::optional<std::string> File;  // VELTRANE.INI afterwards
};

// Runs it in an empty directory with this coordinator on the instruction screen. The frames:
// the instruction screen with its question, the settings screen with an answer being typed,
// the door screen with door 1 marked, and the completion screen.
TypicalRun DriveTypicalRun(const Coordinator& coordinator);

}  // namespace zelkora

#endif  // ZELKORA_TOOLS_TYPICAL_RUN_FRAMES_H_
