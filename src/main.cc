// Joins the command line's words into the one command tail the run reads, and turns the
// run's end into the process's exit status.
#include <cstdio>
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
  // RunSetup reports every failure itself; every run ends by throwing the process exit.
  try {
    zelkora::RunSetup(tail, console, *files);
  } catch (const zelkora::ProgramExit& exit) {
    terminal->Restore();
    return exit.Status;
  }
}
