// A Windows command line read into words the way a path needs them, for people typing in
// cmd and for programs quoting by the usual rule alike. Pure, so that every build tries the
// rules on literal lines; only the Windows build reads its command line with it.
#ifndef ZELKORA_SETTINGS_QUOTED_WORDS_H_
#define ZELKORA_SETTINGS_QUOTED_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelkora {

// The words after the program's name, as UTF-8 (a lone surrogate becomes U+FFFD), or the
// usage error that stops the run. Blanks and tabs outside double quotes separate words; a
// double quote begins or ends a quoted stretch and is dropped. Before a double quote, 2n
// backslashes give n. 2n + 1 backslashes before a quote that ends a quoted stretch and is
// followed by a blank, a tab or the end give n + 1 and end the stretch: cmd's
// "C:\MY HUB\" means C:\MY HUB\. Any other odd run before a quote would put a double quote
// into a value, which no DOS path holds: that is the error. Other backslashes are kept.
struct QuotedWords {
  std::vector<std::string> Words;
  std::string Error;  // empty when the line reads
};
QuotedWords ReadQuotedWords(std::u16string_view line);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_QUOTED_WORDS_H_
