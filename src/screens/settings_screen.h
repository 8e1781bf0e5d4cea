// The settings screen: the frame (title bar, hint rows) and one prompt per network setting,
// each showing the current value of its line above the question. Only the network ID's and
// the three directories' lines change here, and only to values that read back from
// VELTRANE.INI as themselves.
#ifndef ZELKORA_SCREENS_SETTINGS_SCREEN_H_
#define ZELKORA_SCREENS_SETTINGS_SCREEN_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cells/placed_text.h"
#include "cells/text_screen.h"
#include "settings/settings_lines.h"

namespace zelkora {

class Console;
class Presentation;
struct SetupState;

constexpr std::string_view SettingsTitle = "CREATE or CHANGE the VELTRANE.INI FILE  ";
constexpr std::string_view ExistingEntryLabel = "Existing INI Entry: ";
constexpr std::string_view NodeIdPrefix = "VELT";

// Rows 21 and 22, drawn once by the frame.
extern const std::span<const PlacedText> HintTexts;

// The question of one prompt. Directory prompts end row 5 and ask on row 6; the node ID
// prompt asks on row 5 itself.
struct PromptQuestion {
  int Line;
  std::string_view FirstRow;
  std::string_view SecondRow = {};  // empty for the node ID
  bool Directory = false;           // stored trimmed with a trailing backslash, not after VELT
};

constexpr PromptQuestion NodeIdQuestion{.Line = NetworkIdLine,
                                        .FirstRow = "Enter Your 3-digit Veltrane ID: "};
constexpr PromptQuestion InboundDirQuestion{
    .Line = InboundLine,
    .FirstRow = "Enter the Drive:\\Path of the directory that will contain all incoming",
    .SecondRow = "Veltrane files, (Example:  c:\\veltin): ",
    .Directory = true};
constexpr PromptQuestion OutboundDirQuestion{
    .Line = OutboundLine,
    .FirstRow = "Enter the Drive:\\Path of the directory that will contain all outgoing",
    .SecondRow = "Veltrane files. (Example:  c:\\veltout): ",
    .Directory = true};
constexpr PromptQuestion LogDirQuestion{
    .Line = LogDirectoryLine,
    .FirstRow = "Enter the Drive:\\Path of the directory that will contain the ",
    .SecondRow = "VELTRANE.LOG file. (Example:  c:\\utility): ",
    .Directory = true};

// What one pass did with the answer. Refused: it would not read back, so nothing was
// stored, one beep was given, and the cycle asks again.
enum class PromptOutcome { Kept, Stored, Refused };

// The line a prompt stores for an answer already upper-cased and neither empty nor "@":
// a directory trimmed with its backslash, a node ID after "VELT"; nothing when the answer is
// refused because it would not read back.
std::optional<std::string> StoredAnswer(const PromptQuestion& question, std::string_view answer);

// Clears the screen and draws row 1 (blue bar, title ending in VersionText) and HintRows.
void SettingsFrame(const SetupState& state, Console& console);
void HintRows(Console& console);
// Blanks the WipedColumns of rows 3 to 20, where the prompts stand, in the colours in force.
void ClearPromptArea(TextScreen& screen);

// One prompt: its question, and the line it stores (the question's). A call is one pass: an
// empty answer keeps the line; "@" clears the screen and ends the program.
struct SettingsPrompt {
  const PromptQuestion* Question;
  PromptOutcome operator()(SetupState& state, Console& console) const;
};
inline constexpr SettingsPrompt NodeIdPrompt{&NodeIdQuestion};
inline constexpr SettingsPrompt InboundDirPrompt{&InboundDirQuestion};
inline constexpr SettingsPrompt OutboundDirPrompt{&OutboundDirQuestion};
inline constexpr SettingsPrompt LogDirPrompt{&LogDirQuestion};

// Runs the prompt and then ClearPromptArea, again while its line is empty or the answer was
// refused.
void PromptCycle(SetupState& state, Console& console, SettingsPrompt prompt);
// The same cycle through any presentation: the question's pass, then EndSettingPass.
void PromptCycle(SetupState& state, Presentation& presentation, const PromptQuestion& question);

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_SETTINGS_SCREEN_H_
