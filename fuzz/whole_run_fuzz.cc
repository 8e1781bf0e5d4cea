// A whole run in process over arbitrary keys and an arbitrary VELTRANE.INI. The first three
// bytes pick the charset, whether input is a terminal, the command line, a read-only file and
// a file-system fault; then come the file's bytes up to the separator 0xFE 0xFE (no separator:
// no file at all) and after it the key script (see script_input.h). Checked: the run ends by
// ProgramExit 0 or 255 with the terminal restored; no other file is left behind; a failed run
// leaves the file as it was, unless the failing step came after the new settings were in place
// (the rename, or the first flush of an in-place rewrite); a written file reads back into 33
// values that write and read back as themselves, with line 2 the role of the run; and a file
// that a complete run wrote where there was none checks clean.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "console/terminal_takeover.h"
#include "fuzz_check.h"
#include "program/command_line.h"
#include "program/run_setup.h"
#include "program/settings_options.h"
#include "script_input.h"
#include "settings/settings_file.h"
#include "settings/setup_state.h"
#include "support/memory_file_system.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

constexpr std::string_view Separator = "\xFE\xFE";

// Command lines with the settings line 6 that a complete run writes for each (empty: node).
struct CommandLine {
  std::string_view Text;
  std::string_view HubDirectory;
};
constexpr CommandLine CommandLines[] = {
    {"", ""},           {"c:\\hub", "C:\\HUB\\"},      {"abc", ""},
    {"abcd", "ABCD\\"}, {"   x:\\in  ", "X:\\IN  \\"}, {"HUB\\", "HUB\\"},
    {"a,b", ""},        {"\"q\" c", "\"Q\" C\\"},
};
constexpr int Errors[] = {ENOENT, EACCES, EROFS, ENOSPC, EIO, EMFILE, EPERM, ENXIO};

// The number of the step after which the new settings are the file's (the rename, or the
// first flush of an in-place rewrite), or 0 when the run never got there.
int CommitStep(const std::vector<std::string>& steps) {
  bool in_place = false;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].starts_with("Rename")) return static_cast<int>(k) + 1;
    in_place |= steps[k].starts_with("OpenForRewriting");
    if (in_place && steps[k] == "Sync") return static_cast<int>(k) + 1;
  }
  return 0;
}

// `complete`: the save ran to its end, so nothing of the old file follows the new lines.
void CheckWrittenFile(const std::string& file, const CommandLine& command_line, bool complete) {
  const bool hub = !command_line.HubDirectory.empty();
  const auto values = ReadSettingsValues(file);
  FuzzCheck(values.has_value(), "a written file does not read back 33 values");
  if (complete) {
    FuzzCheck(file.size() >= 2 && file.substr(file.size() - 2) == "\r\n",
              "a written file not ended by CR LF");
  }
  const SettingsImage& lines = *values;
  FuzzCheck(ReadSettingsValues(FormatSettings(lines)) == values,
            "the values read from a written file do not write and read back as themselves");
  FuzzCheck(lines[2] == (hub ? "HUB" : "NODE"), "line 2 is not the role of the run");
  if (hub) FuzzCheck(lines[1] == "VELTRANE.ALL", "a hub run did not write its network ID");
  FuzzCheck(lines[6] == command_line.HubDirectory, "line 6 is not the run's hub directory");
}

}  // namespace
}  // namespace zelkora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelkora;
  if (size < 3) return 0;
  const bool cp437 = (data[0] & 0x01) != 0;
  const bool input_is_terminal = (data[0] & 0x02) != 0;
  const CommandLine& command_line = CommandLines[(data[0] >> 2) & 7];
  const bool read_only = (data[0] & 0x20) != 0;
  const bool fail_step = (data[0] & 0x40) != 0;
  const bool short_writes = (data[0] & 0x80) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);

  MemoryFileSystem files;
  std::optional<std::string> before;
  std::string_view script = rest;
  if (const std::size_t split = rest.find(Separator); split != std::string_view::npos) {
    before = std::string(rest.substr(0, split));
    files.SetFile(*before, read_only ? 0444 : 0644);
    script = rest.substr(split + Separator.size());
  }
  const int failing_step = fail_step ? 1 + data[1] % 48 : 0;
  if (fail_step) files.FailStep(failing_step, Errors[data[2] % 8]);
  if (short_writes) files.SetWriteLimit(1 + data[2] / 8);

  ScriptTerminal terminal(TypedAhead(script), input_is_terminal);
  AddArrivals(terminal, script);
  terminal.SetGlyphs(cp437 ? Charset::Cp437 : Charset::Utf8);
  TerminalTakeover takeover(terminal);  // as main: the run's end gives the terminal back
  Console console(terminal);
  int status = -1;
  try {
    RunSetup(command_line.Text, console, files, files.ProcessSeam());
  } catch (const ProgramExit& exit) {
    takeover.End();
    status = exit.Status;
  }
  FuzzCheck(status == 0 || status == 255, "the run did not end through one of its ends");
  FuzzCheck(terminal.Restores() >= 1, "the run ended without restoring the terminal");

  const std::optional<std::string> after = files.File();
  if (std::getenv("ZELKORA_FUZZ_TRACE") != nullptr) {
    // For looking at a reproducer: how the run ended and what it left.
    std::fprintf(stderr, "status %d, file %s, screen row 1: ", status,
                 !after            ? "absent"
                 : after == before ? "unchanged"
                                   : "written");
    for (int column = 1; column <= ScreenColumns; ++column)
      std::fputc(console.Screen.At(1, column).Code, stderr);
    std::fputc('\n', stderr);
    if (after && after != before) std::fwrite(after->data(), 1, after->size(), stderr);
  }
  const auto names = files.Names();
  FuzzCheck(names.size() <= 1, "a file other than VELTRANE.INI left behind");
  const int commit_step = CommitStep(files.Steps());
  const bool failed_after_commit =
      commit_step != 0 && failing_step > commit_step && failing_step <= files.StepCount();
  if (status == 255 && !failed_after_commit) {
    FuzzCheck(after == before, "a failed run changed VELTRANE.INI");
  } else if (after != before) {
    FuzzCheck(after.has_value(), "a run removed VELTRANE.INI");
    CheckWrittenFile(*after, command_line, status == 0);
    if (!before && status == 0) {
      MemoryFileSystem written(*after);
      const std::string check[] = {"--check"};
      const OptionsResult findings =
          RunSettingsOptions(ReadCommandLine(check), Charset::Utf8, written, written.ProcessSeam());
      FuzzCheck(findings.Status == 0, "a file that a complete run wrote does not check clean");
    }
  }
  return 0;
}
