// SourceLocation: std::source_location wherever the library has it. clang 14 with
// libstdc++ 12 has the header but not the class (it needs a builtin that clang gained
// later), so a minimal class with the same interface stands in there. Failures take their
// place from it.
#ifndef ZELKORA_CELLS_SOURCE_LOCATION_H_
#define ZELKORA_CELLS_SOURCE_LOCATION_H_

#include <source_location>

#if !defined(__cpp_lib_source_location)
#include <cstdint>
#endif

namespace zelkora {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
class SourceLocation {
 public:
  static constexpr SourceLocation current(
      const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
      std::uint_least32_t line = __builtin_LINE(),
      std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }
  constexpr SourceLocation() noexcept = default;
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};
#endif

}  // namespace zelkora

#endif  // ZELKORA_CELLS_SOURCE_LOCATION_H_
