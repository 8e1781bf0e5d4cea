// The three ways a run ends. None returns: each finishes the console and throws
// ProgramExit, which only main (and tests) catch, ending the TerminalTakeover there.
// Failures (failure.h) are raised without a console; the driver reports them here.
#ifndef ZELKORA_CONSOLE_PROGRAM_END_H_
#define ZELKORA_CONSOLE_PROGRAM_END_H_

#include "cells/failure.h"
#include "console/exit_status.h"

namespace zelkora {

class Console;

struct ProgramExit {
  int Status;  // ExitDone after EndProgram and BreakStop, ExitErrorStop after ErrorStop
};

// The normal end: closing down, status 0.
[[noreturn]] void EndProgram(Console& console);
// Writes the failure report, then closing down with the key wait, status 255.
[[noreturn]] void ReportFailure(Console& console, const Failure& failure);
// "*Break*" at the cursor (line input's editing position), closing down with the key
// wait, status 0.
[[noreturn]] void BreakStop(Console& console);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_PROGRAM_END_H_
