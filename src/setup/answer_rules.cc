/*
 * Pure text helpers that normalise a typed answer or test it for characters that break a stored
 * value; none keeps state.
 */
#include "setup/answer_rules.h"

namespace zelkora {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string DirectoryText(std::string_view answer) {
  // An answer of blanks alone gives npos, and npos + 1 wraps to 0, so the result is a lone
  // backslash.
  std::string directory(answer.substr(0, answer.find_last_not_of(' ') + 1));
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

bool BreaksValue(std::string_view answer) {
  return answer.find_first_of(std::string_view(",\r\n\x1A", 4)) != std::string_view::npos;
}

bool BreaksDirectory(std::string_view answer) {
  const std::size_t first = answer.find_first_not_of(' ');
  return BreaksValue(answer) || (first != std::string_view::npos && answer[first] == '"');
}

}  // namespace zelkora
