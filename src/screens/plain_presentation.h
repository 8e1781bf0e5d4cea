// The screens as plain lines, for screen readers, braille displays, terminals without
// cursor movement and transcripts. Each text is printed once, when it first appears, in
// reading order, and each answer is read as a whole line, edited by the terminal's own line
// editing. Nothing but glyphs, line ends and the bell is ever written: no escape byte, no
// cursor move, no repaint, and each question's own text is the last thing before the wait.
#ifndef ZELKORA_SCREENS_PLAIN_PRESENTATION_H_
#define ZELKORA_SCREENS_PLAIN_PRESENTATION_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cells/charset.h"
#include "cells/placed_text.h"
#include "console/line_reader.h"
#include "screens/presentation.h"

namespace zelkora {

class LineStream;
class Terminal;

// What a whole typed line gives: its code page 437 codes, and why it is refused whole when
// it is (a sentence; the codes are then empty unless the line was only too long). Tabs type
// blanks up to the next multiple of 8, as in the line editor.
struct LineAnswer {
  std::string Codes;
  std::optional<std::string> Refusal;
};
LineAnswer AnswerOfLine(std::string_view bytes, Charset charset);
// Why an answer that would not read back from VELTRANE.INI is refused: one sentence.
std::string NotStoredReason(std::string_view answer);

// The key waits of the plain presentation, which read a line.
constexpr std::string_view EnterWaitText = "Hit Enter to return to system";

class PlainPresentation final : public Presentation {
 public:
  // The stream is the one Terminal::UseLines gave.
  PlainPresentation(Terminal& terminal, LineStream& stream);

  std::string AskToGoOn(const Coordinator& coordinator) override;
  void ShowSettingsFrame(const SetupState& state) override;
  std::string AskSetting(const PromptQuestion& question, std::string_view current) override;
  void EndSettingPass() override {}
  void OpenDoorScreen(const SetupState& state) override;
  std::string AskDoor(const SetupState& state) override;
  std::string AskDoorDetail(std::string_view question) override;
  void EndDoorDetail() override {}
  void DoorToggled(const SetupState& state, const CatalogueDoor& door) override;
  void RefuseAnswer(std::string_view answer) override;
  void ShowCompletion() override;

 protected:
  void EndAbandoned() override;
  void EndFinished() override;
  void EndReported(const Failure& failure) override;

 private:
  // Code page 437 codes out as the charset's glyphs; '\n' in them is a line end.
  void Print(std::string_view codes);
  void PrintLine(std::string_view codes);
  // A line end unless the output stands at the start of a line.
  void FreshLine();
  // Texts of a screen table in reading order: trailing blanks trimmed (a centred text's
  // leading ones too) and each run of empty rows one empty line. With a coordinator, the
  // instruction screen's item 1 ends with it.
  void PrintTexts(std::span<const PlacedText> texts, const Coordinator* coordinator = nullptr);
  void PrintDoor(const SetupState& state, const CatalogueDoor& door);
  // Prints the question and reads the answer; a line refused whole rings the bell, says
  // why and asks again. A break stops the run, the end of input too.
  std::string Ask(std::string_view question);
  // Waits for a line (Enter), after the given text; whatever ends the wait ends it.
  void WaitForEnter(std::string_view text);
  [[noreturn]] void StopOnBreak();
  // The key wait of an end, where a person can answer it.
  void EndWait();

  Terminal& terminal_;
  LineStream& stream_;
  LineReader lines_;
  Charset glyphs_;
  bool mid_line_ = false;   // the output stands behind a question, or a text without its end
  bool list_doors_ = true;  // the next door question shows the whole screen first
};

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_PLAIN_PRESENTATION_H_
