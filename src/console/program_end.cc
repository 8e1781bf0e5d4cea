// Placeholder until the program's ends land.
#include "console/program_end.h"

namespace zelkora {
std::string ErrorMessage(int) { return {}; }
std::string FailureReportLine(const Failure&) { return {}; }
void EndProgram(Console&) { throw ProgramExit{0}; }
void ErrorStop(int number, std::source_location where) { throw Failure{number, where}; }
void ReportFailure(Console&, const Failure&) { throw ProgramExit{255}; }
void BreakStop(Console&) { throw ProgramExit{0}; }
}  // namespace zelkora
