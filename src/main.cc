// Joins the command line's words into the one command tail the run reads, and turns the
// run's end into the process's exit status.
#include <cstdio>
#include <new>
#include <source_location>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "setup/file_system.h"
#include "setup/run_setup.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  if (tail == "--version") {
    std::printf("zelkora " ZELKORA_VERSION "\n");
    return 0;
  }
  if (tail == "--help") {
    std::printf(
        "usage: zelkora [HUB-DIRECTORY]\n"
        "Creates or edits VELTRANE.INI in the current directory.\n"
        "A hub directory longer than 3 characters makes this run a hub run.\n"
        "  --help     show this text\n"
        "  --version  show the version\n"
        "The manual: man zelkora\n");
    return 0;
  }
  auto terminal = zelkora::MakeTerminal();
  auto files = zelkora::MakeFileSystem();
  zelkora::Console console(*terminal);
  try {
    // The driver reports its own failures; these catch what escapes before it can.
    try {
      zelkora::RunSetup(tail, console, *files);
    } catch (const zelkora::Failure& failure) {
      zelkora::ReportFailure(console, failure);
    } catch (const std::bad_alloc&) {
      zelkora::ReportFailure(console, zelkora::Failure{7, std::source_location::current()});
    }
  } catch (const zelkora::ProgramExit& exit) {
    terminal->Restore();
    return exit.Status;
  }
}
