// Windows keeps the command line as UTF-16; argv holds it in the ANSI code page, which
// loses what that page lacks. So the words come from the UTF-16 line itself.
#include "platform/windows_command_line.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>

#include "cells/utf16.h"
#include "platform/backends.h"
#include "settings/command_tail.h"

namespace zelkora {

std::optional<std::vector<std::string>> SplitCommandLine(const std::u16string& line) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  if (split == nullptr) return std::nullopt;
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) {
    std::string word = Utf8FromUtf16(reinterpret_cast<const char16_t*>(split[i]));
    std::replace(word.begin(), word.end(), '"', '\\');
    words.push_back(std::move(word));
  }
  LocalFree(split);
  return words;
}

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  const wchar_t* line = GetCommandLineW();
  if (std::optional<std::vector<std::string>> words =
          SplitCommandLine(std::u16string(reinterpret_cast<const char16_t*>(line))))
    return *words;
  // Out of memory: the ANSI words are better than none (bytes past ASCII then stop the run).
  return ArgvWords(argc, argv);
}

Charset CommandLineCharset(Charset) {
  return Charset::Utf8;
}

TypedCharset TypedCharsetWithoutTerminal() {
  return {Charset::Utf8, {}};  // as the console reads keys
}

}  // namespace zelkora
