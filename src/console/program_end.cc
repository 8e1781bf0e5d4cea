#include "console/program_end.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "console/console.h"

namespace zelkora {

namespace {

constexpr std::string_view ModuleName = "ZELKORA ";
constexpr std::string_view KeyWaitText = "Hit any key to return to system";
// Long enough to drop the keys a person was still typing when the report came up.
constexpr int KeyWaitPauseMs = 300;

struct ErrorText {
  int Number;
  std::string_view Message;
};

constexpr ErrorText ErrorTexts[] = {
    {5, "Illegal function call"},   {7, "Out of memory"},     {25, "Device fault"},
    {53, "File not found"},         {57, "Device I/O error"}, {61, "Disk full"},
    {62, "Input past end of file"}, {67, "Too many files"},   {68, "Device unavailable"},
    {70, "Permission denied"},      {71, "Disk not ready"},   {72, "Disk-media error"},
    {75, "Path/File access error"},
};

// The place of a failure: a 16-bit hash of the source file's name (not its directory, so
// every build names the same place alike) and the line number.
std::string Place(const std::source_location& where) {
  std::string_view file = where.file_name();
  if (size_t slash = file.find_last_of('/'); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  unsigned segment = ((hash >> 16) ^ hash) & 0xFFFFu;
  unsigned offset = where.line() & 0xFFFFu;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

// Plain console text: once the screen is ours it goes into the cells at the cursor and
// keeps their colours; before that it goes straight to the terminal's own cursor, below
// whatever the shell showed.
void PlainText(Console& console, std::string_view text) {
  if (console.Screen.TakenOver()) {
    for (char c : text) console.Screen.PutPlain(static_cast<std::uint8_t>(c));
  } else {
    console.Io().Write(text);
  }
}

void PlainLineEnd(Console& console) {
  if (console.Screen.TakenOver()) {
    console.Screen.LineEnd();
  } else {
    console.Io().Write(console.Io().OutputIsTerminal() ? "\r\n" : "\n");
  }
}

[[noreturn]] void CloseDown(Console& console, int status, bool key_wait) {
  Terminal& io = console.Io();
  if (key_wait && io.InputIsTerminal() && io.OutputIsTerminal()) {
    PlainLineEnd(console);
    PlainText(console, KeyWaitText);
    console.Flush();
    io.Pause(KeyWaitPauseMs);
    // Only a key pressed after the wait began ends it; the end of input ends it too.
    console.DiscardKeys();
    console.ReadKey();
    console.DiscardKeys();
    PlainLineEnd(console);
  }
  if (console.Screen.TakenOver()) {
    if (console.Screen.KeyLineOn()) console.Screen.ToggleKeyLine();
    // The terminal's own restore shows the cursor in its default shape.
    console.Screen.Cursor = CursorShape::Hidden;
    console.Flush();
    char place[32];
    int row = console.Screen.Row() < 1 ? 1 : console.Screen.Row();
    int column = console.Screen.Column() < 1 ? 1 : console.Screen.Column();
    std::snprintf(place, sizeof place, "\x1b[%d;%dH", row, column);
    io.Write(place);
  }
  io.Restore();
  throw ProgramExit{status};
}

}  // namespace

std::string ErrorMessage(int number) {
  for (const auto& error : ErrorTexts) {
    if (error.Number == number) return std::string(error.Message);
  }
  return "Internal error";
}

std::string FailureReportLine(const Failure& failure) {
  std::string line = ErrorMessage(failure.Number);
  line += " in module ";
  line += ModuleName;
  line += " at address ";
  line += Place(failure.Where);
  return line;
}

void EndProgram(Console& console) {
  CloseDown(console, 0, false);
}

void ErrorStop(int number, std::source_location where) {
  throw Failure{number, where};
}

void ReportFailure(Console& console, const Failure& failure) {
  std::string line = FailureReportLine(failure);
  PlainLineEnd(console);
  PlainText(console, line);
  PlainLineEnd(console);
  console.Flush();
  // A log or a pipe cannot read cells: give it the line whole as well.
  if (console.Screen.TakenOver() && !console.Io().OutputIsTerminal())
    console.Io().Write("\n" + line + "\n");
  CloseDown(console, 255, true);
}

void BreakStop(Console& console) {
  console.DiscardKeys();
  PlainText(console, "*Break*");
  CloseDown(console, 0, true);
}

}  // namespace zelkora
