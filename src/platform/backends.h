// The backends of the build's system, made here and handed down: the terminal, the file
// system, the process and the command line's words. Only main.cc among the program's files
// includes this (tests and bench/ may too); the layers below know only the interfaces.
#ifndef ZELKORA_PLATFORM_BACKENDS_H_
#define ZELKORA_PLATFORM_BACKENDS_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/charset.h"
#include "console/script_output.h"
#include "console/terminal.h"
#include "settings/file_system.h"
#include "settings/process.h"

namespace zelkora {

// The process's own terminal (standard input and output).
std::unique_ptr<Terminal> MakeTerminal();

// The file system of the running process.
std::unique_ptr<FileSystem> MakeFileSystem();

// The running process. On POSIX it also ignores SIGXFSZ for the rest of the run, so that a
// write past the file size limit fails with EFBIG ("Disk full") instead of ending the program.
std::unique_ptr<Process> MakeProcess();

// The command line's words after the program's name: argv's bytes on POSIX; on Windows the
// UTF-16 command line read by ReadQuotedWords (settings/quoted_words.h), as UTF-8. Error: a
// line that cannot be read (Windows only), a usage error.
struct GivenWords {
  std::vector<std::string> Words;
  std::string Error;
};
GivenWords CommandLineWords(int argc, char** argv);
// What the words' bytes are in, given the typed keys' charset: that charset on POSIX,
// UTF-8 on Windows, whose words come from UTF-16.
Charset CommandLineCharset(Charset typed);
// The typed keys' charset as the terminal chooses it, for the options that need no
// terminal: on POSIX ZELKORA_CHARSET, else the locale (TERM plays no part); on Windows
// UTF-8. No charset, and the refusal's line, when ZELKORA_CHARSET names none.
struct TypedCharset {
  std::optional<Charset> Glyphs;
  std::string Refusal;
};
TypedCharset TypedCharsetWithoutTerminal();

// A script's lines (--show, --get) onto standard output, in the terms of what reads them
// there (console/script_output.h). `lines`: UTF-8, each ended by LF.
ScriptOutput WriteScriptLines(std::string_view lines);

// The bytes of a file a script names (a pipe too; "-": standard input, to its end), or
// nothing and the system's reason in `error`.
std::optional<std::string> ReadNamedInput(const std::string& path, std::string& error);
// A script's NAME=VALUE lines read back as the options' text: the bytes as they are on
// POSIX; on Windows UTF-8 as they are (a byte order mark too), otherwise read in the
// console's output code page (the OEM code page without a console), as --show writes them.
std::string ScriptLinesText(std::string bytes);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_BACKENDS_H_
