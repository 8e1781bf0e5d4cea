// A whole run in process through the plain lines, over arbitrary input lines. The first byte
// picks the charset, a hub run and whether VELTRANE.INI holds the typical run's lines; the
// rest is the input. Checked: the run ends by ProgramExit 0 or 255; nothing but glyphs, LF
// and the bell is written (no escape byte, no other control, nothing above 127 in ASCII
// mode); each wait follows a question, never a bell alone; a written file reads back into
// 33 values with line 2 the role of the run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_stream.h"
#include "console/program_end.h"
#include "fuzz_check.h"
#include "program/run_setup.h"
#include "screens/plain_presentation.h"
#include "settings/settings_file.h"
#include "support/memory_file_system.h"
#include "support/script_terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelkora;
  if (size < 1) return 0;
  const Charset charsets[] = {Charset::Utf8, Charset::Cp437, Charset::Ascii};
  const Charset charset = charsets[(data[0] & 3) % 3];
  const bool hub = (data[0] & 4) != 0;
  const bool with_file = (data[0] & 8) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  MemoryFileSystem files;
  std::optional<std::string> before;
  if (with_file) {
    std::string typical = "VELT123\r\nNODE\r\nC:\\IN\\\r\nC:\\OUT\\\r\nC:\\LOG\\\r\n\r\n";
    typical += "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\\r\n";
    for (int line = 8; line <= 33; ++line) typical += "\r\n";
    before = typical;
    files.SetFile(typical);
  }
  ScriptTerminal terminal(input);
  terminal.SetGlyphs(charset);
  int status = -1;
  try {
    const std::unique_ptr<LineStream> lines = terminal.UseLines();
    PlainPresentation plain(terminal, *lines);
    RunSetup(hub ? "c:\\hub" : "", plain, files, files.ProcessSeam());
  } catch (const ProgramExit& exit) {
    status = exit.Status;
  }
  FuzzCheck(status == 0 || status == 255, "the run did not end through one of its ends");

  const std::string& output = terminal.Output();
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(output[i]);
    FuzzCheck(byte >= 32 || byte == '\n' || byte == '\a', "a control byte was written");
    FuzzCheck(byte != 127, "DEL was written");
    FuzzCheck(charset != Charset::Ascii || byte < 128, "a byte above 127 in ASCII mode");
    // The bell comes with its sentence, on the line it starts.
    if (byte == '\a') {
      FuzzCheck(i + 1 < output.size() && output[i + 1] != '\n' && output[i + 1] != '\a',
                "a bell without its sentence");
    }
  }

  const std::optional<std::string> after = files.File();
  if (after != before) {
    FuzzCheck(status == 0, "a run that did not end well changed VELTRANE.INI");
    FuzzCheck(after.has_value(), "a run removed VELTRANE.INI");
    const auto values = ReadSettingsValues(*after);
    FuzzCheck(values.has_value(), "a written file does not read back 33 values");
    FuzzCheck((*values)[2] == (hub ? "HUB" : "NODE"), "line 2 is not the role of the run");
  }
  return 0;
}
