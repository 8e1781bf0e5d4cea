#include "settings/quoted_words.h"

#include "cells/utf16.h"

namespace zelkora {
namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

// The program's name takes no backslash escapes: it runs to the closing quote, or else to
// the first blank or tab.
std::size_t AfterProgramName(std::u16string_view line) {
  if (line.starts_with(u'"')) {
    const std::size_t end = line.find(u'"', 1);
    return end == std::u16string_view::npos ? line.size() : end + 1;
  }
  std::size_t at = 0;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return at;
}

}  // namespace

QuotedWords ReadQuotedWords(std::u16string_view line) {
  QuotedWords result;
  std::u16string word;
  bool in_word = false;  // a word has begun, though it may still be empty ("")
  bool quoted = false;
  for (std::size_t at = AfterProgramName(line); at < line.size();) {
    const char16_t c = line[at];
    if (IsBlank(c) && !quoted) {
      if (in_word) result.Words.push_back(Utf8FromUtf16(word));
      word.clear();
      in_word = false;
      ++at;
      continue;
    }
    in_word = true;
    if (c != u'\\' && c != u'"') {
      word += c;
      ++at;
      continue;
    }
    std::size_t run = 0;
    while (at + run < line.size() && line[at + run] == u'\\') ++run;
    const std::size_t quote = at + run;
    if (quote == line.size() || line[quote] != u'"') {
      word.append(run, u'\\');
      at = quote;
      continue;
    }
    const bool ends_word = quote + 1 == line.size() || IsBlank(line[quote + 1]);
    if (run % 2 == 1) {
      if (!quoted || !ends_word) {
        return {{},
                "a double quote after a backslash (\\\") cannot be part of a value: to end a "
                "quoted path in a backslash, write it \"C:\\DIR\\\" or \"C:\\DIR\\\\\""};
      }
      ++run;  // as typed in cmd: the backslash is the path's own
    }
    word.append(run / 2, u'\\');
    quoted = !quoted;
    at = quote + 1;
  }
  if (in_word) result.Words.push_back(Utf8FromUtf16(word));
  return result;
}

}  // namespace zelkora
