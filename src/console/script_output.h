// A script's lines (--show, --get, --dry-run) onto standard output, in the terms of what reads them
// there, so that what is shown reads back as typed text does. The backend chosen at build time
// writes them (WriteScriptLines, platform/backends.h): on POSIX the bytes as they are; on Windows
// to a console as Unicode (WriteConsoleW), exact, and redirected in the console's output
// code page (the OEM code page without a console) with CR LF, which is what cmd's for /f
// and a saved file give back.
#ifndef ZELKORA_CONSOLE_SCRIPT_OUTPUT_H_
#define ZELKORA_CONSOLE_SCRIPT_OUTPUT_H_

#include <optional>
#include <string>
#include <string_view>

namespace zelkora {

// A line with a character that the output's code page has no form for.
struct UnwritableLine {
  std::string Line;       // without its line end, UTF-8
  std::size_t Index = 0;  // which line, from 0
  char32_t Character = 0;
  unsigned CodePage = 0;
};

// What writing the lines did: the errno value of a write that failed (0 when all went
// out), or the first line that cannot be written, in which case nothing was.
struct ScriptOutput {
  int Error = 0;
  std::optional<UnwritableLine> Unwritable;
};

// The lines in code page 437, each ended by CR LF: every character its code, as VELTRANE.INI
// holds it. Unwritable names the first line with a character that page lacks.
struct PagedLines {
  std::string Bytes;
  std::optional<UnwritableLine> Unwritable;
};
PagedLines Cp437Lines(std::string_view lines);

// "zelkora: --show: NAME holds U+XXXX, ..." for standard error: the option whose output it
// is, the setting (`name`, or else the line's text before its '='), and what to do about it.
std::string UnwritableMessage(const UnwritableLine& line, std::string_view option,
                              std::string_view name = {});

}  // namespace zelkora

#endif  // ZELKORA_CONSOLE_SCRIPT_OUTPUT_H_
