// The options that work on VELTRANE.INI without the screens, for scripts: --show, --check
// and --set NAME=VALUE (repeatable). They need no terminal, draw nothing, and go through the
// reading, the answer rules and the save that a run uses.
#ifndef ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_
#define ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_

#include <span>
#include <string>

#include "cells/charset.h"

namespace zelkora {

class FileSystem;
class Process;

// True when a word of the command line is one of these options: the words are then theirs
// (a usage error if they are not a valid use), never a hub directory.
bool NamesSettingsOption(std::span<const std::string> words);

// What the command did. Output is for standard output, Errors for standard error; a usage
// error asks for the usage after Errors.
struct OptionsResult {
  int Status = 0;
  std::string Output;
  std::string Errors;
  bool ShowUsage = false;
};
// `charset`: the command line's words and the shown values are in it.
OptionsResult RunSettingsOptions(std::span<const std::string> words, Charset charset,
                                 FileSystem& files, Process& process);

}  // namespace zelkora

#endif  // ZELKORA_PROGRAM_SETTINGS_OPTIONS_H_
