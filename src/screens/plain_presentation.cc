/*
 * Runs the dialogue as plain text: screen tables become trimmed lines, and answers come back as
 * whole lines. Screen text passes through Print, which turns codes into bytes and sets mid_line_,
 * so that a later notice knows whether it must first end a line. Questions pass through Ask, which
 * decodes each line with AnswerOfLine and repeats until one is accepted. The ways out throw
 * ProgramExit; a break and a reported failure first wait for Enter when a person can answer.
 */
#include "screens/plain_presentation.h"

#include <cstdint>
#include <cstdio>

#include "cells/failure.h"
#include "cells/glyph_bytes.h"
#include "console/line_input.h"
#include "console/line_stream.h"
#include "console/program_end.h"
#include "console/terminal.h"
#include "screens/completion_screen.h"
#include "screens/door_catalogue.h"
#include "screens/door_selection_screen.h"
#include "screens/instruction_screen.h"
#include "screens/settings_screen.h"
#include "settings/command_tail.h"
#include "settings/setup_state.h"

namespace zelkora {

namespace {

// Long enough to drop the keys a person was still typing when the report came up.
constexpr int EnterWaitPauseMs = 300;

// A screen text as a line: its trailing blanks go, and a centred text's leading ones,
// which only placed it.
std::string_view Trimmed(const PlacedText& text) {
  // A centred "  Title  " gives "Title", while a text at a fixed column keeps its leading blanks.
  // An all-blank text gives an empty view, and the std::min then keeps remove_prefix in range.
  std::string_view line = text.Text;
  const std::size_t end = line.find_last_not_of(' ');
  line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  if (text.Col == Centred) line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  return line;
}

// The result is a view into the argument, so it must not outlive the text passed in.
std::string_view TrimmedEnd(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Expects 127 or a byte below 32. Adding 64 gives the key's letter: byte 3 becomes 'C', so the
// name is "Ctrl-C".
std::string ControlName(std::uint8_t byte) {
  if (byte == 27) return "Esc";
  if (byte == 127) return "Del";
  return std::string("Ctrl-") + static_cast<char>(byte + 64);
}

// The format must take exactly one unsigned value; snprintf cuts the sentence at 99 characters.
std::string Sentence(const char* format, unsigned value) {
  char text[100];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The tests run in a fixed order: raw control bytes, then decoding, then the length once tabs are
// blanks. The first that fails supplies the refusal.
LineAnswer AnswerOfLine(std::string_view bytes, Charset charset) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) {
      return {{},
              "That answer holds " + ControlName(byte) +
                  ", a control key, which cannot be typed in an answer."};
    }
  }
  const CommandLineCodes codes = CodesOfCommandLine(bytes, charset);
  if (codes.NotUtf8) {
    return {
        {},
        Sentence("That answer holds the byte 0x%02X, which is not UTF-8 text.", *codes.NotUtf8)};
  }
  if (codes.NoCode) {
    return {{},
            Sentence("That answer holds U+%04X, which code page 437 does not have.",
                     static_cast<unsigned>(*codes.NoCode))};
  }
  LineAnswer answer;
  for (char code : codes.Codes) {
    // The blanks depend on the codes gathered so far: after "ab" a tab adds 6 and ends at 8. A tab
    // thus counts towards the limit by its blanks, not as one character.
    if (code == '\t') {
      answer.Codes.append(TabBlanks(answer.Codes.size()), ' ');
    } else {
      answer.Codes += code;
    }
  }
  // The codes are kept beside this refusal, so Ask can still show a script's overlong line as its
  // text.
  if (answer.Codes.size() > static_cast<std::size_t>(LineInputLimit)) {
    answer.Refusal = Sentence("That answer is %u characters long; an answer holds at most 255.",
                              static_cast<unsigned>(answer.Codes.size()));
  }
  return answer;
}

// Expects an answer that the storing rules have already turned down. The first of the four
// characters found picks the sentence, even if others follow.
std::string NotStoredReason(std::string_view answer) {
  const std::size_t at = answer.find_first_of(std::string_view(",\r\n\x1A", 4));
  if (at != std::string_view::npos) {
    switch (answer[at]) {
      case ',':
        return "VELTRANE.INI cannot keep a comma in a setting: it would split the line.";
      case '\x1A':
        return "VELTRANE.INI cannot keep code 26 in a setting: it would end the file.";
      default:
        return "VELTRANE.INI cannot keep the glyphs of CR and LF in a setting.";
    }
  }
  // Otherwise a directory that would read as quoted.
  return "A directory in VELTRANE.INI cannot begin with a double quote.";
}

// The terminal and stream are held by reference and must outlive this object. The charset is taken
// once, so printing and the decoding of answers agree on it.
PlainPresentation::PlainPresentation(Terminal& terminal, LineStream& stream)
    : terminal_(terminal),
      stream_(stream),
      lines_(terminal, stream),
      glyphs_(terminal.CharsetInUse()) {}

// An empty text leaves mid_line_ as it was, because nothing has moved the output.
void PlainPresentation::Print(std::string_view codes) {
  std::string bytes;
  for (char code : codes) bytes += GlyphBytes(static_cast<std::uint8_t>(code), glyphs_);
  if (bytes.empty()) return;
  stream_.Write(bytes);
  mid_line_ = true;
}

// With an empty text this ends the current line, or leaves an empty line when the output is
// already at a line start.
void PlainPresentation::PrintLine(std::string_view codes) {
  Print(codes);
  // A terminal's own output processing makes it CR LF, as for the echo of an Enter.
  stream_.Write("\n");
  mid_line_ = false;
}

void PlainPresentation::FreshLine() {
  if (mid_line_) PrintLine({});
}

void PlainPresentation::PrintTexts(std::span<const PlacedText> texts,
                                   const Coordinator* coordinator) {
  // Zero means that nothing has been printed yet, so no empty line comes before the first text.
  int last_row = 0;
  for (const PlacedText& text : texts) {
    const std::string_view line = Trimmed(text);
    if (line.empty()) continue;
    // Rows 3 and 6 get one empty line between them, rows 3 and 4 none. Blank texts are skipped
    // before last_row changes, so they count as part of the gap.
    if (last_row != 0 && text.Row > last_row + 1) PrintLine({});
    last_row = text.Row;
    // On the coordinator's row the text is printed untrimmed, since the name follows directly and
    // any blank before it must stay.
    if (coordinator == nullptr || text.Row != InstructionCoordinatorRow) {
      PrintLine(line);
      continue;
    }
    // Item 1 goes on with the coordinator, as on the screen.
    Print(text.Text);
    Print(coordinator->Name);
    Print(" (");
    Print(coordinator->Email);
    PrintLine(").");
  }
}

std::string PlainPresentation::Ask(std::string_view question) {
  for (;;) {
    Print(question);
    std::string bytes;
    // Neither a break nor the end of input comes back from here. mid_line_ is still set by the
    // question, so the notice of a break starts on its own line.
    switch (lines_.Read(bytes)) {
      case LineEvent::Break:
        StopOnBreak();
      case LineEvent::Ended:
        StopAtEndOfInput();
      case LineEvent::Line:
        break;
    }
    LineAnswer answer = AnswerOfLine(bytes, glyphs_);
    // A terminal echoed the line and its Enter; a script's line is shown as its answer,
    // what has no glyph as '?'.
    if (!terminal_.InputIsTerminal()) {
      // No codes means an empty line or one refused before decoding finished, so the raw bytes are
      // shown instead. Masking them keeps control bytes out of the output: "a", Esc, "b" appears
      // as "a?b".
      if (answer.Codes.empty()) {
        for (char& byte : bytes) {
          const auto code = static_cast<std::uint8_t>(byte);
          if (code < 32 || code > 126) byte = '?';
        }
        Print(bytes);
      } else {
        Print(answer.Codes);
      }
      PrintLine({});
    }
    // The Enter echoed by a terminal ended the line without passing through PrintLine, so the flag
    // is cleared by hand.
    mid_line_ = false;
    if (!answer.Refusal) return std::move(answer.Codes);
    stream_.Write("\a");
    PrintLine(*answer.Refusal);
  }
}

std::string PlainPresentation::AskToGoOn(const Coordinator& coordinator) {
  // The last entry of the table is the question. It is held back for Ask, so that it can be
  // repeated after a refusal without the rest of the screen.
  const std::span<const PlacedText> texts = InstructionTexts;
  PrintTexts(texts.first(texts.size() - 1), &coordinator);
  PrintLine({});
  return Ask(texts.back().Text);
}

void PlainPresentation::ShowSettingsFrame(const SetupState& state) {
  PrintLine({});
  // SettingsTitle ends in blanks that would trail if VersionText were empty. The temporary string
  // lives until the call returns, so the trimmed view stays valid.
  PrintLine(TrimmedEnd(std::string(SettingsTitle) + state.VersionText));
  PrintLine({});
  PrintTexts(HintTexts);
}

std::string PlainPresentation::AskSetting(const PromptQuestion& question,
                                          std::string_view current) {
  PrintLine({});
  if (!current.empty()) {
    Print(ExistingEntryLabel);
    PrintLine(current);
  }
  // A directory question spans two rows; only the second goes to Ask, so a refused line repeats
  // that row alone.
  if (!question.Directory) return Ask(question.FirstRow);
  PrintLine(TrimmedEnd(question.FirstRow));
  return Ask(question.SecondRow);
}

void PlainPresentation::OpenDoorScreen(const SetupState&) {
  list_doors_ = true;
}

void PlainPresentation::PrintDoor(const SetupState& state, const CatalogueDoor& door) {
  Print(TrimmedEnd(door.MenuText));
  // Door numbers start at 1 and the marks at index 0, so door 1 reads SelectionMarks[0].
  const std::string& mark = state.SelectionMarks[door.Number - 1];
  if (mark == SelectionGlyph) {
    Print(" ");
    Print(mark);
  }
  PrintLine({});
}

std::string PlainPresentation::AskDoor(const SetupState& state) {
  const std::span<const PlacedText> texts = DoorScreenTexts;
  if (list_doors_) {
    PrintLine({});
    PrintTexts(texts.first(1));
    PrintLine({});
    for (const CatalogueDoor& door : DoorCatalogue) {
      if (DoorOffered(door, state.HubMode)) PrintDoor(state, door);
    }
    PrintLine({});
    // The first text is the title and the last the question; of 5 texts this prints the 3 between
    // them.
    PrintTexts(texts.subspan(1, texts.size() - 2));
  }
  std::string answer = Ask(texts.back().Text);
  // The whole screen again when asked for: the screens have it in view all the time.
  list_doors_ = answer.empty() || answer == "?";
  return answer;
}

std::string PlainPresentation::AskDoorDetail(std::string_view question) {
  return Ask(question);
}

// The full list is not repeated after an ordinary answer, so the changed door's line is what shows
// its new mark.
void PlainPresentation::DoorToggled(const SetupState& state, const CatalogueDoor& door) {
  PrintDoor(state, door);
}

// Only tells the reason; asking again is left to the caller's loop.
void PlainPresentation::RefuseAnswer(std::string_view answer) {
  stream_.Write("\a");
  PrintLine(NotStoredReason(answer));
}

void PlainPresentation::ShowCompletion() {
  PrintLine({});
  PrintTexts(CompletionTexts);
  PrintLine({});
  WaitForEnter(EnterWaitText);
}

void PlainPresentation::WaitForEnter(std::string_view text) {
  Print(text);
  std::string line;
  // A break here merely ends the wait. Handling it as Ask does would lead from StopOnBreak through
  // EndWait back to StopOnBreak.
  const LineEvent event = lines_.Read(line);
  mid_line_ = false;
  if (!terminal_.InputIsTerminal() || event != LineEvent::Line) PrintLine({});
}

void PlainPresentation::EndWait() {
  // Nobody can answer it once the input has ended (Ctrl-D).
  if (!terminal_.InputIsTerminal() || !terminal_.OutputIsTerminal() || lines_.Ended()) return;
  // The pause must come before the discard, or an Enter typed during it would end the wait at
  // once.
  terminal_.Pause(EnterWaitPauseMs);
  lines_.Discard();
  WaitForEnter(EnterWaitText);
}

void PlainPresentation::StopOnBreak() {
  lines_.Discard();
  FreshLine();
  PrintLine("*Break*");
  EndWait();
  throw ProgramExit{0};
}

void PlainPresentation::EndAbandoned() {
  throw ProgramExit{0};
}

void PlainPresentation::EndFinished() {
  throw ProgramExit{0};
}

// The report goes out before the wait, and status 255 sets this end apart from the others, which
// give 0.
void PlainPresentation::EndReported(const Failure& failure) {
  const std::string line = FailureReportLine(failure);
  FreshLine();
  PrintLine(line);
  // With standard output in a file, standard error still tells.
  if (!terminal_.OutputIsTerminal()) terminal_.WriteErrorLine(line);
  EndWait();
  throw ProgramExit{255};
}

}  // namespace zelkora
