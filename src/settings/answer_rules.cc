/*
 * Settles the form in which a typed answer is stored and tests whether it would read back
 * unchanged; the functions share no state.
 */
#include "settings/answer_rules.h"

#include "settings/settings_format.h"

namespace zelkora {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string WithBackslash(std::string_view directory) {
  std::string text(directory);
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

std::string DirectoryText(std::string_view answer) {
  // For blanks only, the search gives npos, and npos + 1 wraps to 0, so the result is a lone
  // backslash.
  return WithBackslash(answer.substr(0, answer.find_last_not_of(' ') + 1));
}

bool BreaksValue(std::string_view answer) {
  return answer.find_first_of(ValueEnds) != std::string_view::npos ||
         answer.find(EndOfData) != std::string_view::npos;
}

bool BreaksDirectory(std::string_view answer) {
  return BreaksValue(answer) || StartsWithQuote(answer);
}

}  // namespace zelkora
