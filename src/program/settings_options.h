// The options that work on VELTRANE.INI without the screens, for scripts: --show, --get,
// --check [FILE], --list-doors, and --set NAME=VALUE and --set-from FILE (repeatable, with
// --dry-run). They need no terminal, draw nothing, and go through the reading, the answer
// rules and the save that a run uses.
#ifndef ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_
#define ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/charset.h"
#include "console/exit_status.h"
#include "program/command_line.h"

namespace zelkora {

class FileSystem;
class Process;

// What the command did. Output is for standard output, Errors for standard error; a usage
// error asks for the usage after Errors. Option names the option whose lines Output holds,
// and LineNames the setting of each line where the line does not begin with "NAME=" (--get),
// for the message about a line the output cannot take.
struct OptionsResult {
  int Status = ExitDone;
  std::string Output;
  std::string Errors;
  bool ShowUsage = false;
  std::string Option;
  std::vector<std::string> LineNames;
};
// A usage error: its line ("zelkora: " and why), and the usage after it.
OptionsResult UsageError(std::string_view why);

// What the options read beyond VELTRANE.INI: a --set-from file (a pipe too, or standard
// input), and the text of its bytes in the charset of the options (POSIX: the bytes as they
// are; Windows: UTF-8, from the console's code page where the bytes are not UTF-8).
struct InputFile {
  std::optional<std::string> Bytes;  // nothing when it could not be read
  std::string Error;                 // then the system's reason
};
struct OptionsInput {
  // The file's bytes; "-" is standard input.
  std::function<InputFile(const std::string& path)> ReadFile = [](const std::string&) {
    return InputFile{std::nullopt, "No such file or directory"};
  };
  std::function<std::string(std::string)> LinesText = [](std::string bytes) { return bytes; };
};

// The charset of the options' words and lines, whatever the locale: raw code page 437 where
// the typed keys are (ZELKORA_CHARSET=cp437), UTF-8 otherwise, never ASCII stand-ins.
Charset ScriptCharset(Charset typed);

// Answers a request for scripts (a Refused one as UsageError). `charset`: the assignments'
// words, the --set-from lines and the shown values are in it (ScriptCharset).
OptionsResult RunSettingsOptions(const CommandRequest& request, Charset charset, FileSystem& files,
                                 Process& process, const OptionsInput& input = {});

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_
