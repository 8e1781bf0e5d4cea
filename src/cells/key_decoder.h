// A pure, incremental decoder from terminal bytes to keys: xterm, VTE, tmux, Linux console,
// PuTTY and SyncTERM forms, UTF-8 text mapped back to code page 437. Time is the caller's:
// after an Esc with nothing behind it, the caller waits briefly and then calls Expire.
// Every byte fed ends up in exactly one key (or in the sequence being collected): an unknown
// or broken sequence is one NoMeaning key, never text. The terminal's answers to the
// program's questions (its cursor shape, its device attributes) are no keys: they are taken
// whole wherever they fall among the keys, and come out through NextAnswer. Nor are the
// markers a terminal puts around a paste (CSI 200 ~ and CSI 201 ~): the keys between them
// carry the paste's number (KeyPress::Paste).
#ifndef ZELKORA_CELLS_KEY_DECODER_H_
#define ZELKORA_CELLS_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "cells/answer_scanner.h"
#include "cells/charset.h"
#include "cells/keys.h"

namespace zelkora {

// The key a character typed on a UTF-8 terminal is: control codes are the PC's Ctrl aliases
// (27 a lone Esc), 127 is Backspace, the rest maps back to code page 437 (NoMeaning where
// it has no code).
KeyPress KeyOfCharacter(char32_t cp);
// Whether some key types the code page 437 code at a prompt: 32 to 255, and the control
// codes whose Ctrl key types them (Ctrl-A, Ctrl-D, Ctrl-O ...); a tab, for one, is no code
// typed but blanks.
bool CodeCanBeTyped(std::uint8_t code);

// One answer of the terminal.
struct TerminalAnswer {
  enum class Kind {
    Shape,       // DECRQSS for DECSCUSR: ESC P 1 $ r Ps SP q ESC \ (Shape holds Ps)
    NoShape,     // the terminal refused (ESC P 0 $ r ESC \), or said something else
    Attributes,  // Primary Device Attributes: CSI ? ... c
  };
  Kind Answered = Kind::NoShape;
  std::string Shape;
  friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset = Charset::Utf8);

  // Takes one byte and queues the keys it completes (none, one, or two when a broken
  // sequence is followed by a byte that starts something new).
  void Feed(std::uint8_t byte);
  // The next completed key, if any.
  std::optional<KeyPress> Next();
  // True while a partial key (sequence or character) waits for more bytes; never inside an
  // answer, which no wait for a key may cut short.
  bool Pending() const {
    return state_ != State::Ground && state_ != State::Attributes && state_ != State::Report;
  }
  // Settles a partial sequence when no more bytes came: a lone Esc, or an unknown key.
  void Expire();
  // Forgets the partial sequence and every key not taken.
  void Reset();

  // The cursor shape was asked for: until its answer (or the device attributes that follow
  // it) comes, ESC P followed by 1$r or 0$r starts that answer instead of being Alt-Shift-P.
  void AwaitAnswers() { shape_awaited_ = true; }
  // The answers' time ran out: no answer is coming, and ESC P is Alt-Shift-P again.
  void StopAwaitingAnswers() { shape_awaited_ = false; }
  // The next answer taken, if any.
  std::optional<TerminalAnswer> NextAnswer();

 private:
  enum class State {
    Ground,
    Escape,         // ESC seen
    EscapeEscape,   // ESC ESC: two Escs, or Alt and a sequence
    Csi,            // ESC [ and parameters
    LinuxFunction,  // ESC [ [: the Linux console's F1 to F5
    Ss3,            // ESC O and parameters
    Skip,           // an overlong sequence: drop the rest up to its final byte
    Utf8,           // inside a multi-byte character
    // The terminal's answers: no key can be inside them, so no wait expires them.
    Attributes,  // CSI ? and parameters: the device attributes, or an unknown key
    Report,      // ESC P, awaited, and the start of a report: up to the ESC and backslash
    // ESC P while the shape is awaited, and at most the three bytes a report begins with
    // (1$r or 0$r): a report once they came, Alt-Shift-P and keys as soon as one differs or
    // the wait for the rest runs out.
    ReportStart,
  };

  void Ground(std::uint8_t byte);
  // Counts the byte into the sequence and hands it to its state's step.
  void Sequence(std::uint8_t byte);
  void Escape(std::uint8_t byte);
  void EscapeEscape(std::uint8_t byte);
  void LinuxFunction(std::uint8_t byte);
  void Skip(std::uint8_t byte);
  void CsiOrSs3(std::uint8_t byte);
  void Attributes(std::uint8_t byte);
  void Report(std::uint8_t byte);
  void ReportStart(std::uint8_t byte);
  // The ESC P was Alt-Shift-P: it and the bytes held after it are keys.
  void NoReport();
  void Answer(TerminalAnswer answer);
  // A paste's start or end marker: the sequence ends with no key.
  void PasteMarker(bool start);
  void Utf8(std::uint8_t byte);
  void Finish(KeyPress key);
  void Broken(std::uint8_t interrupting_byte);
  void Push(KeyPress key) {
    key.Paste = paste_;
    ready_.push_back(key);
  }

  Charset charset_;
  State state_ = State::Ground;
  bool alt_ = false;        // the sequence was prefixed by ESC
  std::string sequence_;    // parameter and intermediate bytes of CSI / SS3
  std::size_t length_ = 0;  // bytes of the current sequence, ESC included
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  std::uint8_t lowest_next_ = 0x80;  // range of the next continuation byte
  std::uint8_t highest_next_ = 0xBF;
  std::deque<KeyPress> ready_;
  std::uint8_t paste_ = 0;   // the paste the keys come in, 0 outside one
  std::uint8_t pastes_ = 0;  // the last paste's number
  bool shape_awaited_ = false;
  AnswerScanner scanner_;  // inside an answer
  std::deque<TerminalAnswer> answers_;
};

}  // namespace zelkora

#endif  // ZELKORA_CELLS_KEY_DECODER_H_
