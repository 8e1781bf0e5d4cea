// Windows keeps the command line as UTF-16; argv holds it in the ANSI code page, which
// loses what that page lacks. So the words come from the UTF-16 line itself.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "cells/utf16.h"
#include "settings/command_tail.h"

namespace zelkora {

std::string CommandLineWords(int argc, char** argv) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {
    std::string joined;  // out of memory: the ANSI words are better than none
    for (int i = 1; i < argc; ++i) {
      if (i > 1) joined += ' ';
      joined += argv[i];
    }
    return joined;
  }
  std::u16string joined;
  for (int i = 1; i < count; ++i) {
    if (i > 1) joined += u' ';
    joined += reinterpret_cast<const char16_t*>(words[i]);
  }
  LocalFree(words);
  return Cp437FromUtf16(joined);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {  // out of memory: the ANSI words are better than none
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(Utf8FromUtf16(reinterpret_cast<const char16_t*>(words[i])));
  }
  LocalFree(words);
  return arguments;
}

WordCharset CommandLineCharset() {
  return {Charset::Utf8, {}};
}

}  // namespace zelkora
