// Joins the command line's words into the one command tail the run reads, answers the
// options, and turns the run's end into the process's exit status.
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "program/run_setup.h"
#include "settings/command_tail.h"
#include "settings/file_system.h"
#include "settings/version.h"

namespace {

constexpr char Usage[] =
    "usage: zelkora [HUB-DIRECTORY]\n"
    "Creates or edits VELTRANE.INI in the current directory.\n"
    "A hub directory longer than 3 characters makes this run a hub run.\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "The manual: man zelkora\n";

// The tail as an option sees it: without its leading and trailing blanks, case kept.
std::string_view OptionOf(std::string_view tail) {
  const std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  return tail.substr(0, tail.find_last_not_of(' ') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string tail = zelkora::CommandLineWords(argc, argv);
  const std::string_view option = OptionOf(tail);
  if (option == "--version") {
    std::printf("zelkora %s\n", zelkora::Version);
    return 0;
  }
  if (option == "--help" || option == "-h") {
    std::fputs(Usage, stdout);
    return 0;
  }
  // A mistyped option would otherwise become a hub directory.
  if (option.starts_with('-')) {
    std::fputs(Usage, stderr);
    return 2;
  }
  auto terminal = zelkora::MakeTerminal();
  // Refused before anything reaches the terminal or VELTRANE.INI.
  if (auto refusal = terminal->Refusal()) {
    std::fprintf(stderr, "%s\n", refusal->Message.c_str());
    return refusal->Status;
  }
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
