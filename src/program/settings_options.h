// The options that work on VELTRANE.INI without the screens, for scripts: --show, --check
// and --set NAME=VALUE (repeatable). They need no terminal, draw nothing, and go through the
// reading, the answer rules and the save that a run uses.
#ifndef ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_
#define ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_

#include <string>
#include <string_view>

#include "cells/charset.h"
#include "console/exit_status.h"
#include "program/command_line.h"

namespace zelkora {

class FileSystem;
class Process;

// What the command did. Output is for standard output, Errors for standard error; a usage
// error asks for the usage after Errors.
struct OptionsResult {
  int Status = ExitDone;
  std::string Output;
  std::string Errors;
  bool ShowUsage = false;
};
// A usage error: its line ("zelkora: " and why), and the usage after it.
OptionsResult UsageError(std::string_view why);
// Answers a Show, Check or Set request (a Refused one as UsageError). `charset`: the
// assignments' words and the shown values are in it.
OptionsResult RunSettingsOptions(const CommandRequest& request, Charset charset, FileSystem& files,
                                 Process& process);

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_
