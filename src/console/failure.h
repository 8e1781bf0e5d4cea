// A failure on its way to the report, and the report's line for it. Nothing here needs a
// console: the cell model and the file layer raise failures, and the driver reports them
// through ReportFailure (program_end.h).
#ifndef ZELKORA_CONSOLE_FAILURE_H_
#define ZELKORA_CONSOLE_FAILURE_H_

#include <source_location>
#include <string>

#include "console/source_location.h"

namespace zelkora {

// A failure's error number and where it was raised.
struct Failure {
  int Number;
  std::source_location Where;
};

// Raises a failure: throws it, for the driver to report.
[[noreturn]] void ErrorStop(int number,
                            std::source_location where = std::source_location::current());

// The report's message for an error number ("File not found" for 53, ...).
std::string ErrorMessage(int number);
// The report line without its line ends:
// "<message> in module ZELKORA  at address XXXX:XXXX".
std::string FailureReportLine(const Failure& failure);

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_FAILURE_H_
