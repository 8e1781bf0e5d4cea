// The program's entry and the fixed order of a run: load, instructions, network settings,
// doors, save, completion. It never returns: every run ends through EndProgram, BreakStop
// or the report of a failure (an ErrorStop, or memory running out), which throw
// ProgramExit.
#ifndef ZELKORA_PROGRAM_RUN_SETUP_H_
#define ZELKORA_PROGRAM_RUN_SETUP_H_

#include <string_view>

#include "screens/instruction_screen.h"

namespace zelkora {

class Console;
class FileSystem;
class Process;
class Presentation;

// The coordinator is the one the instruction screen names (the build's unless given).
[[noreturn]] void RunSetup(std::string_view command_line, Presentation& presentation,
                           FileSystem& files, Process& process,
                           const Coordinator& coordinator = BuiltCoordinator);
// The same run on the screens.
[[noreturn]] void RunSetup(std::string_view command_line, Console& console, FileSystem& files,
                           Process& process, const Coordinator& coordinator = BuiltCoordinator);

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_RUN_SETUP_H_
