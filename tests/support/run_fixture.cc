/*
 * Runs the setup program in-process on scripted keys and in-memory files, and checks what it
 * leaves behind. RunWhole sends the call through ScreenRig::Run, which turns a ProgramExit into a
 * status, and then collects the file bytes and the bell count. The image builders give expected
 * settings lines, which IniBytes turns into file bytes. The screen checks read the cell model and
 * stop at the first cell that differs.
 */
#include "support/run_fixture.h"

#include <algorithm>
#include <cstdio>

#include "console/program_end.h"
#include "program/run_setup.h"

namespace zelkora {

// Only ProgramExit is caught; another exception passes through to the test with the takeover not
// ended here.
std::optional<int> ScreenRig::Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    takeover.End();
    return exit.Status;
  }
  return std::nullopt;
}

int ScreenRig::Bells() {
  // Flushed first, so that bells the console still buffers are counted too.
  console.Flush();
  const std::string& output = terminal.Output();
  return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

RunResult RunWhole(ScreenRig& rig, const std::optional<std::string>& ini,
                   std::string_view command_line) {
  MemoryFileSystem files;
  if (ini) files.SetFile(*ini);
  RunResult result;
  // The process comes from the same file system, so holding and releasing signals count among its
  // steps.
  result.Status = rig.Run([&] { RunSetup(command_line, rig.console, files, files.ProcessSeam()); })
                      .value_or(-1);
  result.File = files.File();
  result.Bells = rig.Bells();
  return result;
}

RunResult RunWhole(std::string_view keys, const std::optional<std::string>& ini,
                   std::string_view command_line) {
  ScreenRig rig(keys);
  return RunWhole(rig, ini, command_line);
}

SettingsImage TypicalRunLines() {
  SettingsImage lines;
  lines[1] = "VELT123";
  lines[2] = "NODE";
  lines[3] = "C:\\VELTIN\\";
  lines[4] = "C:\\VELTOUT\\";
  lines[5] = "C:\\UTILITY\\";
  lines[7] = "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\";
  return lines;
}

SettingsImage HubRunLines() {
  SettingsImage lines;
  lines[1] = "VELTRANE.ALL";
  lines[2] = "HUB";
  lines[3] = "C:\\IN\\";
  lines[4] = "C:\\OUT\\";
  lines[5] = "C:\\LOG\\";
  lines[6] = "C:\\HUB\\";
  return lines;
}

SettingsImage HubWithDoors() {
  return Changed(
      HubRunLines(),
      {{7, "PEBBLPY|G.CFG|C:\\G\\"}, {31, "SCRNDRW|SD.CFG|C:\\SD\\"}, {33, "SLOTS||\\"}});
}

// Works on its own copy; when a line number is given twice, the later text wins.
SettingsImage Changed(SettingsImage lines,
                      std::initializer_list<std::pair<int, std::string>> changes) {
  for (const auto& [line, text] : changes) lines[line] = text;
  return lines;
}

void PrintTo(const SettingsImage& lines, std::ostream* out) {
  for (int n = 1; n <= SettingsLineCount; ++n) {
    // Empty lines are left out, so a number missing from the output means an empty line.
    if (!lines[n].empty()) *out << "\n  line " << n << ": " << testing::PrintToString(lines[n]);
  }
}

std::string IniBytes(const SettingsImage& lines) {
  std::string bytes;
  // An empty line still gets its CR LF, which keeps later lines at their numbers.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

testing::AssertionResult Shows(const TextScreen& screen, int row, int column, int fg, int bg,
                               std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A text that runs past column 80 goes on in the next row.
    const int offset = column - 1 + static_cast<int>(i);
    // With 80 columns, the third character of a text at column 79 has offset 80: next row, column
    // 1.
    const int r = row + offset / ScreenColumns;
    const int c = offset % ScreenColumns + 1;
    const Cell& cell = screen.At(r, c);
    // The cast keeps codes above 127 from comparing as negative where char is signed.
    if (cell.Code != static_cast<std::uint8_t>(text[i]) || cell.Fg != fg || cell.Bg != bg) {
      char expected[16];
      std::snprintf(expected, sizeof expected, "{0x%02X} %d/%d", static_cast<std::uint8_t>(text[i]),
                    fg, bg);
      return testing::AssertionFailure()
             << "row " << r << " column " << c << " holds " << CellText(screen, r, c)
             << ", expected " << expected << " (text \"" << text << "\" from row " << row
             << " column " << column << "; row reads \"" << RowText(screen, r) << "\")";
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult Shows(const TextScreen& screen, const PlacedText& text) {
  // Five characters start at 41 - 3 = 38 and four at 41 - 2 = 39; both end at column 42.
  const int column =
      text.Col == Centred ? 41 - (static_cast<int>(text.Text.size()) + 1) / 2 : text.Col;
  return Shows(screen, text.Row, column, text.Fg, text.Bg, text.Text);
}

testing::AssertionResult BlankAndBlack(const TextScreen& screen) {
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      if (cell.Code != ' ' || cell.Bg != 0) {
        return testing::AssertionFailure() << "row " << row << " column " << column << " holds "
                                           << CellText(screen, row, column);
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace zelkora
