// The process's own terminal: the device, its byte stream (standard input and output) and
// its cursor shape's exchange. The modes are posix_modes.cc's, the signal handlers and the
// state they read posix_signals.cc's.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "cells/cursor_bytes.h"
#include "console/byte_display.h"
#include "console/byte_keys.h"
#include "console/byte_stream.h"
#include "console/line_stream.h"
#include "console/terminal.h"
#include "platform/backends.h"
#include "platform/posix_signals.h"
#include "platform/terminal_environment.h"
#include "platform/terminfo.h"

namespace zelkora {

namespace {

constexpr std::size_t ReadChunk = 4096;

int EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return 0;
  int value = std::atoi(text);
  return value > 0 ? value : 0;
}

// Standard output and standard input.
class PosixStream final : public ByteStream {
 public:
  explicit PosixStream(bool input_tty) : input_tty_(input_tty) {}

  void Write(std::string_view bytes) override { WriteScreen(bytes); }

  ReadResult Read(std::string& out, int timeout_ms) override {
    return ReadSome(out, timeout_ms, ReadChunk);
  }

  ReadResult ReadSome(std::string& out, int timeout_ms, std::size_t most) override {
    if (at_end_) return ReadResult::Ended;
    const int wake_read = WakeReadFd();
    pollfd fds[2] = {{0, POLLIN, 0}, {wake_read, POLLIN, 0}};
    int ready = poll(fds, wake_read >= 0 ? 2 : 1, timeout_ms);
    // A signal that woke us is for the caller to find in the flags.
    if (ready < 0) return errno == EINTR ? ReadResult::Idle : ReadResult::Ended;
    if (ready == 0) return ReadResult::Idle;
    char buffer[ReadChunk];
    if (wake_read >= 0 && (fds[1].revents & POLLIN)) {
      while (read(wake_read, buffer, sizeof buffer) > 0) {
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return ReadResult::Idle;
    }
    ssize_t n = read(0, buffer, std::min(sizeof buffer, most));
    if (n > 0) {
      // Typed before the takeover, an Enter went through the CR-to-LF translation.
      for (ssize_t i = 0; i < n && translated_ > 0; ++i, --translated_) {
        if (buffer[i] == '\n') buffer[i] = '\r';
      }
      out.append(buffer, static_cast<size_t>(n));
      return ReadResult::Input;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Idle;
    at_end_ = true;  // 0: end of file; EIO: the terminal hung up
    return ReadResult::Ended;
  }

  void DiscardInput() override {
    if (input_tty_) tcflush(0, TCIFLUSH);
  }

  void KeepForSignalEnd(std::string_view bytes) override { KeepSignalEnd(bytes); }
  void MarksPastes() override { NotePastesMarked(); }

  // Right after the takeover: the bytes waiting then were typed while the terminal was
  // still the shell's, and went through its CR-to-LF translation when it had one, so each
  // LF among them is read as the CR that was typed.
  void TookOver() {
    int waiting = 0;
    if (input_tty_ && FoundModesReadCrAsLf() && ioctl(0, FIONREAD, &waiting) == 0) {
      translated_ = waiting;
    }
  }

 private:
  bool input_tty_;
  bool at_end_ = false;
  int translated_ = 0;  // bytes still to read of those waiting at the takeover
};

// The plain lines over the same standard output and input, read in canonical mode.
class PosixLines final : public LineStream {
 public:
  explicit PosixLines(PosixStream& stream) : stream_(stream) {}

  void Write(std::string_view text) override { stream_.Write(text); }
  ReadResult Read(std::string& out, int timeout_ms) override {
    return stream_.Read(out, timeout_ms);
  }
  void DiscardInput() override { stream_.DiscardInput(); }

 private:
  PosixStream& stream_;
};

// Only a terminal whose entry says it has DECSCUSR, both ways connected, is asked; never a
// code page 437 client, which may print a DCS it does not parse.
class PosixCursorShape final : public CursorShapeExchange {
 public:
  explicit PosixCursorShape(bool asked) : asked_(asked) {}

  void Answered(const TerminalAnswer& answer) override {
    switch (answer.Answered) {
      case TerminalAnswer::Kind::Shape:
        SetCursorRestoreBytes(CursorReportedBytes(answer.Shape).View());
        break;
      case TerminalAnswer::Kind::NoShape:
        break;
      case TerminalAnswer::Kind::Attributes:
        AwaitAttributesAtEnd(false);
        break;
    }
  }
  void ShapeChanged() override { NoteCursorShapeChanged(); }

 protected:
  std::string_view Question() override {
    if (!asked_) return {};
    AwaitAttributesAtEnd(true);
    return CursorShapeQuery;
  }

 private:
  bool asked_;
};

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal()
      : input_tty_(isatty(0) == 1),
        output_tty_(isatty(1) == 1),
        stream_(input_tty_),
        shape_(false) {
    // Before anything else is read or written, so that an early Ctrl-C is a break as later.
    CatchBreaks();
    const char* term = std::getenv("TERM");
    TerminalChoice choice =
        ChooseTerminal(output_tty_, term, std::getenv("ZELKORA_CHARSET"), std::getenv("LC_ALL"),
                       std::getenv("LC_CTYPE"), std::getenv("LANG"));
    kind_.Glyphs = choice.Glyphs;
    kind_.OutputIsTerminal = output_tty_;
    refusal_ = choice.Refusal;
    lines_ = choice.Lines;
    kind_.EscapeWaitMs = EscapeWaitOf(std::getenv("ESCDELAY"));
    // A scripted run assumes nothing of a terminal it does not write to.
    if (output_tty_ && !refusal_) kind_.Abilities = TerminfoAbilities(term);
    if (!kind_.Abilities.CursorAddressing) lines_ = true;
    shows_screens_ = !lines_;
    // NO_COLOR, set and not empty, asks for no colour on any terminal.
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') kind_.Abilities.Monochrome = true;
    shape_ = PosixCursorShape(input_tty_ && output_tty_ && kind_.Abilities.Described &&
                              kind_.Abilities.CursorStyle && kind_.Glyphs != Charset::Cp437);
  }

  void Start() override {
    if (started_) return;
    started_ = true;
    TakeOverTerminal(input_tty_, output_tty_, CursorNormalBytes(kind_.Abilities), lines_);
    // The plain lines keep the translation: their LF is a line end as it is.
    if (!lines_) stream_.TookOver();
  }

  void Restore() override {
    if (!started_) return;
    started_ = false;
    GiveTerminalBack(false);
  }

  void Abandon() override {
    if (!started_) return;
    started_ = false;
    GiveTerminalBack(true);
  }

  void WriteErrorLine(std::string_view line) override {
    std::string text(line);
    text += '\n';
    WriteStandardError(text);
  }
  int WriteError() const override { return ScreenWriteError(); }

  bool InputIsTerminal() const override { return input_tty_; }
  bool OutputIsTerminal() const override { return output_tty_; }

  TerminalSize Size() override {
    TerminalSize size;
    winsize ws{};
    int fd = output_tty_ ? 1 : 0;
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      size.Rows = ws.ws_row;
      size.Columns = ws.ws_col;
      return size;
    }
    // Serial lines and telnet before size negotiation say 0.
    if (int lines = EnvNumber("LINES")) size.Rows = lines;
    if (int columns = EnvNumber("COLUMNS")) size.Columns = columns;
    return size;
  }

  Charset CharsetInUse() const override { return kind_.Glyphs; }
  std::optional<TerminalRefusal> Refusal() const override { return refusal_; }
  bool ShowsScreens() const override { return shows_screens_; }

  bool TakeBreak() override { return TakeBreakFlag(); }
  bool TakeRepaint() override { return TakeRepaintFlag(); }

  void Pause(int milliseconds) override {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  std::unique_ptr<Display> MakeDisplay() override {
    return std::make_unique<ByteDisplay>(stream_, kind_, shape_);
  }
  std::unique_ptr<KeySource> MakeKeySource() override {
    return std::make_unique<ByteKeys>(stream_, kind_, shape_);
  }
  std::unique_ptr<LineStream> UseLines() override {
    lines_ = true;
    return std::make_unique<PosixLines>(stream_);
  }

 private:
  bool input_tty_;
  bool output_tty_;
  PosixStream stream_;
  PosixCursorShape shape_;
  ByteTerminalKind kind_;
  std::optional<TerminalRefusal> refusal_;
  bool shows_screens_ = true;
  bool lines_ = false;  // plain lines: where no screen can be drawn, or asked for
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Terminal> MakeTerminal() {
  return std::make_unique<PosixTerminal>();
}

}  // namespace zelkora
