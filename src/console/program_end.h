// The three ways a run ends. None returns: each finishes the console and throws
// ProgramExit, which only main (and tests) catch, so the terminal is restored on the way.
// ErrorStop can be raised anywhere without a console; the driver reports it.
#ifndef ZELKORA_CONSOLE_PROGRAM_END_H_
#define ZELKORA_CONSOLE_PROGRAM_END_H_

#include <string>

#include "console/source_location.h"

namespace zelkora {

class Console;

struct ProgramExit {
  int Status;  // 0 after EndProgram and BreakStop, 255 after ErrorStop
};

// A failure on its way to the report: the error number and where it was raised.
struct Failure {
  int Number;
  std::source_location Where;
};

// The report's message for an error number ("File not found" for 53, ...).
std::string ErrorMessage(int number);
// The report line without its line ends:
// "<message> in module ZELKORA  at address XXXX:XXXX".
std::string FailureReportLine(const Failure& failure);

// The normal end: closing down, status 0.
[[noreturn]] void EndProgram(Console& console);
// Raises a failure; the driver's ReportFailure writes the report.
[[noreturn]] void ErrorStop(int number,
                            std::source_location where = std::source_location::current());
// Writes the failure report, then closing down with the key wait, status 255.
[[noreturn]] void ReportFailure(Console& console, const Failure& failure);
// "*Break*" at the cursor (line input's editing position), closing down with the key
// wait, status 0.
[[noreturn]] void BreakStop(Console& console);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_PROGRAM_END_H_
