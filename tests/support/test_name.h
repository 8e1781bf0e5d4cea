// Parameterised tests' names from their cases' own words: GoogleTest takes only letters,
// digits and underscores, and a name from the case stays the same from build to build,
// where the printed parameter bytes hold pointers.
#ifndef ZELKORA_SUPPORT_TEST_NAME_H_
#define ZELKORA_SUPPORT_TEST_NAME_H_

#include <cctype>
#include <string>
#include <string_view>

namespace zelkora {

// Each run of other characters becomes one underscore; none leads or trails.
inline std::string TestName(std::string_view words) {
  std::string name;
  bool gap = false;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_TEST_NAME_H_
