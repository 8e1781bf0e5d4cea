// Windows keeps the command line as UTF-16; argv holds it in the ANSI code page, which
// loses what that page lacks, and splits it by a rule that makes cmd's "C:\MY HUB\" swallow
// the rest of the line. So the words come from the UTF-16 line itself.
#include <windows.h>

#include "platform/backends.h"
#include "settings/command_tail.h"
#include "settings/quoted_words.h"

namespace zelkora {

GivenWords CommandLineWords(int, char**) {
  QuotedWords read = ReadQuotedWords(reinterpret_cast<const char16_t*>(GetCommandLineW()));
  return {std::move(read.Words), std::move(read.Error)};
}

Charset CommandLineCharset(Charset) {
  return Charset::Utf8;
}

TypedCharset TypedCharsetWithoutTerminal() {
  return {Charset::Utf8, {}};  // as the console reads keys
}

}  // namespace zelkora
