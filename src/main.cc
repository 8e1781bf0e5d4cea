// Answers the options on the command line's words, turns the other words into the one
// command tail the run reads, and turns the run's end into the process's exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/output_errors.h"
#include "console/program_end.h"
#include "console/script_output.h"
#include "console/terminal.h"
#include "console/terminal_takeover.h"
#include "program/run_setup.h"
#include "program/settings_options.h"
#include "settings/command_line.h"
#include "settings/command_tail.h"
#include "settings/file_system.h"
#include "settings/process.h"
#include "settings/version.h"

namespace {

constexpr char Usage[] =
    "usage: zelkora [HUB-DIRECTORY]\n"
    "       zelkora --show | --check | --set NAME=VALUE [--set NAME=VALUE ...]\n"
    "Creates or edits VELTRANE.INI in the current directory.\n"
    "A hub directory longer than 3 characters makes this run a hub run.\n"
    "  --show            print the 33 settings as NAME=VALUE lines\n"
    "  --check           report where the file differs from what a run writes\n"
    "  --set NAME=VALUE  set a setting as the screens would, and save (no screens)\n"
    "                    names: network-id role inbound outbound log-directory\n"
    "                    hub-directory door.1 ... door.27 (a door: CFG|DIRECTORY)\n"
#ifdef _WIN32
    "  /?, /h, /help, -h, -?, --help  show this text\n"
    "  /version, --version            show the version\n"
    "The manual: README.txt, beside zelkora.exe\n";
#else
    "  -h, -?, --help    show this text\n"
    "  --version         show the version\n"
    "The manual: man zelkora\n";
#endif

// --show, --check and --set: no terminal, the typed keys' charset all the same.
int AnswerSettingsOptions(const std::vector<std::string>& words, zelkora::Process& process) {
  const zelkora::TypedCharset typed = zelkora::TypedCharsetWithoutTerminal();
  if (!typed.Glyphs) {
    std::fprintf(stderr, "%s\n", typed.Refusal.c_str());
    return 2;
  }
  auto files = zelkora::MakeFileSystem();
  const zelkora::OptionsResult result = zelkora::RunSettingsOptions(
      words, zelkora::CommandLineCharset(*typed.Glyphs), *files, process);
  std::fputs(result.Errors.c_str(), stderr);
  if (result.ShowUsage) std::fputs(Usage, stderr);
  // Written as what reads them takes text: the same bytes on POSIX, the console's terms on
  // Windows.
  const zelkora::ScriptOutput written = zelkora::WriteScriptLines(result.Output);
  if (written.Unwritable) {
    std::fprintf(stderr, "%s\n", zelkora::UnwritableMessage(*written.Unwritable).c_str());
    return 1;  // as a write error: what was asked for could not be shown
  }
  return zelkora::StatusAfterOutput(result.Status, written.Error);
}

}  // namespace

int main(int argc, char** argv) {
  const zelkora::GivenWords given = zelkora::CommandLineWords(argc, argv);
  if (!given.Error.empty()) {
    std::fprintf(stderr, "zelkora: %s\n", given.Error.c_str());
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::vector<std::string>& words = given.Words;
  auto process = zelkora::MakeProcess();
  // Their values may hold blanks: each word is taken as the system split it.
  if (zelkora::NamesSettingsOption(words)) return AnswerSettingsOptions(words, *process);
  const zelkora::CommandRequest request = zelkora::ReadOptions(words);
  switch (request.Action) {
    case zelkora::CommandAction::Version:
      std::printf("zelkora %s\n", zelkora::Version);
      return zelkora::StatusAfterOutput(0, zelkora::FlushStandardOutput());
    case zelkora::CommandAction::Help:
      std::fputs(Usage, stdout);
      return zelkora::StatusAfterOutput(0, zelkora::FlushStandardOutput());
    case zelkora::CommandAction::Refused:
      std::fprintf(stderr, "zelkora: %s\n", request.Error.c_str());
      std::fputs(Usage, stderr);
      return 2;
    case zelkora::CommandAction::Run:
      break;
  }
  auto terminal = zelkora::MakeTerminal();
  // Refused before anything reaches the terminal or VELTRANE.INI.
  if (auto refusal = terminal->Refusal()) {
    std::fprintf(stderr, "%s\n", refusal->Message.c_str());
    return refusal->Status;
  }
  // The tail is read as typed keys are, so a typed and a given character store the same.
  const zelkora::TailText tail =
      zelkora::TailTextOf(words, zelkora::CommandLineCharset(terminal->Glyphs()));
  if (tail.Error) {
    std::fprintf(stderr, "%s\n", tail.Error->c_str());
    return 2;
  }
  auto files = zelkora::MakeFileSystem();
  zelkora::TerminalTakeover takeover(*terminal);
  zelkora::Console console(*terminal);
  // RunSetup reports every failure itself; every run ends by throwing the process exit.
  // A screen that could not be written did not keep the run from saving.
  try {
    zelkora::RunSetup(tail.Codes, console, *files, *process);
  } catch (const zelkora::ProgramExit& exit) {
    takeover.End();  // before the status: the restore's own bytes may fail to go out
    return zelkora::StatusAfterOutput(exit.Status, terminal->WriteError());
  }
}
