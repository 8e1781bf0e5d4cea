// The bytes that VELTRANE.INI's format gives a meaning, in one place for the reader, the
// writer and the answer rules (which refuse what the file could not keep as typed).
#ifndef ZELKORA_SETTINGS_SETTINGS_FORMAT_H_
#define ZELKORA_SETTINGS_SETTINGS_FORMAT_H_

#include <string_view>

namespace zelkora {

constexpr char EndOfData = 26;   // Ctrl-Z: the data ends here
constexpr char Separator = ',';  // ends a value that is not quoted
constexpr char Cr = '\r';        // ends a value that is not quoted (and a line)
constexpr char Lf = '\n';        // dropped inside a value that is not quoted (and ends a line)
constexpr char Nul = '\0';       // dropped wherever it stands
constexpr char Quote = '"';      // a value between two keeps commas and line ends
constexpr char Blank = ' ';      // skipped before a value, trimmed after one not quoted
constexpr char Tab = '\t';       // skipped before a value that is not quoted
// What every line ends with in a written file.
constexpr std::string_view LineEnd = "\r\n";
// The bytes that end a value that is not quoted: a value holding one is written quoted.
constexpr std::string_view ValueEnds = ",\r\n";

// True when the first character after the leading blanks is a double quote: the reader
// skips those blanks and takes the rest as a quoted value.
constexpr bool StartsWithQuote(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blank);
  return first != std::string_view::npos && text[first] == Quote;
}

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_FORMAT_H_
