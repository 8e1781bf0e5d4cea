// A scripted Terminal for in-process tests of whole runs: the keys are given up front (and
// as later arrivals), every byte written is kept, and breaks, repaints and sizes are
// injected. Nothing here touches a real device or a clock, so runs are deterministic.
#ifndef ZELKORA_SUPPORT_SCRIPT_TERMINAL_H_
#define ZELKORA_SUPPORT_SCRIPT_TERMINAL_H_

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/byte_stream.h"
#include "console/terminal.h"

namespace zelkora {

// Input comes in arrivals. The bytes given to the constructor are already there when the
// run starts (type-ahead, or a whole script file). Later arrivals come only while someone
// waits: Soon arrivals come within any wait (the rest of a key sequence split across two
// reads), Later arrivals only within a wait with no time limit (the next key a person
// types, after any short timer ran out). Once every arrival has been read the input ends.
// Within one arrival ESC and the byte after it read as Alt and that key, as from a real
// terminal: end an arrival with a lone Esc, or type Ctrl-U, to mean the Esc key.
class ScriptTerminal : public Terminal, public ByteStream {
 public:
  // input_is_terminal false: a script (redirected standard input), the default.
  explicit ScriptTerminal(std::string_view keys = {}, bool input_is_terminal = false);

  // Bytes typed later, after a pause longer than any timer of the console.
  ScriptTerminal& Later(std::string_view bytes);
  // Bytes that follow at once: they arrive within any wait, however short.
  ScriptTerminal& Soon(std::string_view bytes);
  // A SIGINT that wakes the wait (with no time limit) in which it arrives.
  ScriptTerminal& BreakLater();
  // A resize (or SIGCONT) that wakes the wait in which it arrives and asks for a repaint.
  ScriptTerminal& ResizeLater(TerminalSize size);

  // A SIGINT that has already arrived.
  void BreakNow() { break_ = true; }
  void RepaintNow() { repaint_ = true; }
  void SetSize(TerminalSize size) { size_ = size; }
  void SetGlyphs(Charset charset) { kind_.Glyphs = charset; }
  void SetOutputIsTerminal(bool on) { kind_.OutputIsTerminal = on; }
  void SetAbilities(const TerminalAbilities& abilities) { kind_.Abilities = abilities; }

  // Everything written so far, in one string; ClearOutput forgets it.
  const std::string& Output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  // The lines written to standard error, each ended by '\n'.
  const std::string& ErrorOutput() const { return error_output_; }
  int Writes() const { return writes_; }
  int Starts() const { return starts_; }
  int Restores() const { return restores_; }
  int PausedMs() const { return paused_ms_; }
  int Discards() const { return discards_; }
  // How much had been written when the display said it asks for paste marks, if it did.
  std::optional<std::size_t> PasteMarksAskedAt() const { return paste_marks_asked_at_; }
  // Bytes not read yet: those already there plus every later arrival.
  std::string Unread() const;
  bool InputEnded() const { return ended_; }

  void Start() override { ++starts_; }
  void Restore() override { ++restores_; }
  void Write(std::string_view bytes) override;
  void WriteErrorLine(std::string_view line) override { error_output_ += std::string(line) + '\n'; }
  ReadResult Read(std::string& out, int timeout_ms) override;
  // Read reads through ReadSome, taking everything ready.
  ReadResult ReadSome(std::string& out, int timeout_ms, std::size_t most) override;
  void DiscardInput() override;
  void MarksPastes() override { paste_marks_asked_at_ = output_.size(); }
  bool InputIsTerminal() const override { return input_is_terminal_; }
  bool OutputIsTerminal() const override { return kind_.OutputIsTerminal; }
  TerminalSize Size() override { return size_; }
  Charset CharsetInUse() const override { return kind_.Glyphs; }
  bool TakeBreak() override;
  bool TakeRepaint() override;
  void Pause(int milliseconds) override { paused_ms_ += milliseconds; }
  std::unique_ptr<Display> MakeDisplay() override;
  std::unique_ptr<KeySource> MakeKeySource() override;
  // The plain lines read the same script and write to the same output.
  std::unique_ptr<LineStream> UseLines() override;

 private:
  enum class Event { Bytes, Break, Resize };
  struct Arrival {
    Event What = Event::Bytes;
    bool Soon = false;
    std::string Bytes;
    TerminalSize Size;
  };

  std::string ready_;  // arrived, not read yet
  std::deque<Arrival> arrivals_;
  bool input_is_terminal_;
  ByteTerminalKind kind_;
  CursorShapeExchange shape_;  // asks nothing
  TerminalSize size_;
  bool break_ = false;
  bool repaint_ = false;
  bool ended_ = false;
  std::string output_;
  std::string error_output_;
  int writes_ = 0;
  int starts_ = 0;
  int restores_ = 0;
  int paused_ms_ = 0;
  int discards_ = 0;
  std::optional<std::size_t> paste_marks_asked_at_;
};

}  // namespace zelkora

#endif  // ZELKORA_SUPPORT_SCRIPT_TERMINAL_H_
