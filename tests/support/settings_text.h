// VELTRANE.INI contents and settings for the file tests: lines of bytes, an image with a few
// lines set, and a run's state with every line numbered.
#ifndef ZELKORA_SUPPORT_SETTINGS_TEXT_H_
#define ZELKORA_SUPPORT_SETTINGS_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "settings/setup_state.h"

namespace zelkora {

// `count` lines of `text`, each ended by CR LF.
inline std::string Lines(int count, const std::string& text = "L") {
  std::string bytes;
  for (int n = 0; n < count; ++n) bytes += text + "\r\n";
  return bytes;
}

// As Lines, with each line's index (0 first) after the text.
inline std::string NumberedLines(int count, const std::string& text) {
  std::string bytes;
  for (int n = 0; n < count; ++n) bytes += text + std::to_string(n) + "\r\n";
  return bytes;
}

// The lines given (line number, text); every other line empty.
inline SettingsImage Image(std::initializer_list<std::pair<int, std::string>> lines) {
  SettingsImage image;
  for (const auto& [line, text] : lines) image[line] = text;
  return image;
}

// A run's state whose line n is `before`, n and `after`.
inline SetupState NumberedState(std::string_view before, std::string_view after = {}) {
  SetupState state;
  for (int n = 1; n <= SettingsLineCount; ++n) {
    state.SettingsLines[n] = std::string(before) + std::to_string(n) + std::string(after);
  }
  return state;
}

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_SETTINGS_TEXT_H_
