/*
 * Chooses a prefix by a path's first characters alone, without asking the system.
 */
#include "platform/windows_long_path.h"

namespace zelkora {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

std::u16string ExtendedLengthPath(std::u16string_view full) {
  const std::u16string path(full);
  // Must come first: the share test below would also match \\?\C:\F and give \\?\UNC\?\C:\F.
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      (path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3])) {
    return path;
  }
  // Drive-relative C:F lacks the separator and falls through unchanged.
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) {
    return u"\\\\?\\" + path;
  }
  if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    return u"\\\\?\\UNC\\" + path.substr(2);
  }
  return path;
}

}  // namespace zelkora
