// Reads the command line's words into one request, answers the options, turns the other
// words into the one command tail the run reads, and turns the run's end into the process's
// exit status.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/exit_status.h"
#include "console/line_stream.h"
#include "console/program_end.h"
#include "console/script_output.h"
#include "console/terminal.h"
#include "console/terminal_takeover.h"
#include "platform/backends.h"
#include "platform/output_errors.h"
#include "program/command_line.h"
#include "program/run_setup.h"
#include "program/settings_options.h"
#include "screens/plain_presentation.h"
#include "settings/command_tail.h"
#include "settings/version.h"

namespace {

int Answered(const zelkora::OptionsResult& result) {
  std::fputs(result.Errors.c_str(), stderr);
  if (result.ShowUsage) std::fputs(zelkora::UsageText().c_str(), stderr);
  // Written as what reads them takes text: the same bytes on POSIX, the console's terms on
  // Windows.
  const zelkora::ScriptOutput written = zelkora::WriteScriptLines(result.Output);
  if (written.Unwritable) {
    const zelkora::UnwritableLine& line = *written.Unwritable;
    const std::string name =
        line.Index < result.LineNames.size() ? result.LineNames[line.Index] : std::string();
    std::fprintf(stderr, "%s\n", zelkora::UnwritableMessage(line, result.Option, name).c_str());
    return zelkora::ExitFailed;  // as a write error: what was asked for could not be shown
  }
  return zelkora::StatusAfterOutput(result.Status, written.Error);
}

// The options for scripts: no terminal; UTF-8 whatever the locale, or the typed keys' code
// page 437 where ZELKORA_CHARSET asks for it.
int AnswerSettingsOptions(const zelkora::CommandRequest& request, zelkora::Process& process) {
  const zelkora::TypedCharset typed = zelkora::TypedCharsetWithoutTerminal();
  if (!typed.Glyphs) {
    std::fprintf(stderr, "%s\n", typed.Refusal.c_str());
    return zelkora::ExitUsage;
  }
  zelkora::OptionsInput input;
  input.ReadFile = [](const std::string& path) {
    zelkora::InputFile file;
    file.Bytes = zelkora::ReadNamedInput(path, file.Error);
    return file;
  };
  input.LinesText = zelkora::ScriptLinesText;
  auto files = zelkora::MakeFileSystem();
  const zelkora::Charset charset =
      zelkora::ScriptCharset(zelkora::CommandLineCharset(*typed.Glyphs));
  return Answered(zelkora::RunSettingsOptions(request, charset, *files, process, input));
}

// ZELKORA_FRONTEND=plain asks for the plain lines, but only of a person at a terminal: an
// exported variable never changes what a piped keystroke script does.
bool FrontendAsksForLines() {
  const char* frontend = std::getenv("ZELKORA_FRONTEND");
  return frontend != nullptr && std::string_view(frontend) == "plain";
}

}  // namespace

int main(int argc, char** argv) {
  const zelkora::GivenWords given = zelkora::CommandLineWords(argc, argv);
  if (!given.Error.empty()) return Answered(zelkora::UsageError(given.Error));
  const std::vector<std::string>& words = given.Words;
  auto process = zelkora::MakeProcess();
  const zelkora::CommandRequest request = zelkora::ReadCommandLine(words);
  switch (request.Action) {
    case zelkora::CommandAction::Version:
      std::printf("zelkora %s\n", zelkora::Version);
      return zelkora::StatusAfterOutput(zelkora::ExitDone, zelkora::FlushStandardOutput());
    case zelkora::CommandAction::Help:
      std::fputs(zelkora::UsageText().c_str(), stdout);
      return zelkora::StatusAfterOutput(zelkora::ExitDone, zelkora::FlushStandardOutput());
    case zelkora::CommandAction::Refused:
      return Answered(zelkora::UsageError(request.Error));
    case zelkora::CommandAction::Show:
    case zelkora::CommandAction::Check:
    case zelkora::CommandAction::Get:
    case zelkora::CommandAction::Set:
    case zelkora::CommandAction::SetFrom:
    case zelkora::CommandAction::DryRun:
    case zelkora::CommandAction::ListDoors:
      return AnswerSettingsOptions(request, *process);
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
  const std::vector<std::string> tail_words(words.begin() + request.TailStart, words.end());
  const zelkora::TailText tail =
      zelkora::TailTextOf(tail_words, zelkora::CommandLineCharset(terminal->CharsetInUse()));
  if (tail.Error) {
    std::fprintf(stderr, "%s\n", tail.Error->c_str());
    return zelkora::ExitUsage;
  }
  auto files = zelkora::MakeFileSystem();
  const bool plain = request.Plain || !terminal->ShowsScreens() ||
                     (terminal->InputIsTerminal() && FrontendAsksForLines());
  const std::unique_ptr<zelkora::LineStream> lines = plain ? terminal->UseLines() : nullptr;
  zelkora::TerminalTakeover takeover(*terminal);
  // RunSetup reports every failure itself; every run ends by throwing the process exit.
  // A screen that could not be written did not keep the run from saving.
  try {
    if (lines) {
      zelkora::PlainPresentation presentation(*terminal, *lines);
      zelkora::RunSetup(tail.Codes, presentation, *files, *process);
    } else {
      zelkora::Console console(*terminal);
      zelkora::RunSetup(tail.Codes, console, *files, *process);
    }
  } catch (const zelkora::ProgramExit& exit) {
    takeover.End();  // before the status: the restore's own bytes may fail to go out
    return zelkora::StatusAfterOutput(exit.Status, terminal->WriteError());
  }
}
