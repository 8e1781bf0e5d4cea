// A failure on its way to the report, and the report's line for it. Nothing here needs a
// console: the cell model and the file layer raise failures, and the driver reports them
// through ReportFailure (program_end.h).
#ifndef ZELKORA_CELLS_FAILURE_H_
#define ZELKORA_CELLS_FAILURE_H_

#include <string>

#include "cells/source_location.h"

namespace zelkora {

// The error numbers a run stops with; ErrorMessage gives each its text.
enum ErrorNumber : int {
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  DeviceFault = 25,
  FileNotFound = 53,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEnd = 62,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
};

// A failure's error number and where it was raised; for a failure of a file step, also the
// system's error (an errno value) and the step (the file layer's FileStep), so that a command
// can say what failed and why. 0 and -1 when there are none.
struct Failure {
  int Number;
  SourceLocation Where;
  int SystemError = 0;
  int Step = -1;
};

// Raises a failure: throws it, for the driver to report. Only a named number is taken.
[[noreturn]] void ErrorStop(ErrorNumber number, SourceLocation where = SourceLocation::current());

// Inside a catch block: the failure being handled, with memory running out (std::bad_alloc)
// as OutOfMemory at `where`, the handler's place, since where the allocation failed is not
// known. Anything else thrown, a ProgramExit included, goes on.
Failure CaughtFailure(SourceLocation where = SourceLocation::current());

// The report's message for an error number ("File not found" for FileNotFound, ...).
std::string ErrorMessage(int number);
// The report line without its line ends:
// "<message> in module ZELKORA  at address XXXX:XXXX".
std::string FailureReportLine(const Failure& failure);

}  // namespace zelkora

#endif  // ZELKORA_CELLS_FAILURE_H_
