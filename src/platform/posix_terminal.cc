// The process's own terminal. The only user of termios, ioctl and signals: raw mode while
// the program runs, the set-up and restore sequences side by side, and signal handlers
// that only set flags or, for the signals that end or stop the program, restore the
// terminal with async-signal-safe calls before the default action.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "cells/cursor_bytes.h"
#include "console/terminal.h"
#include "platform/posix_ending_signals.h"
#include "platform/terminal_environment.h"
#include "platform/terminfo.h"

namespace zelkora {

namespace {

// Each mode the program changes on a terminal, with the sequence that undoes it. The start
// sequences go out at start (only to a terminal), the undo sequences at every end, in this
// order, after the cursor's own shape where the renderer changed it (see cursor_restore);
// the colours in force stay, as on a PC. Modes the renderer changes while it draws have no
// start sequence here.
struct ModeChange {
  std::string_view Start;
  std::string_view Undo;
};
constexpr ModeChange ModeChanges[] = {
    // Margins: a program that crashed may have left a scrolling region, inside which the
    // renderer's LF moves would scroll. DECSTBM homes the cursor, so the cursor is saved and
    // put back around it: a report before the takeover goes at the shell's own cursor. No
    // undo: the whole screen is every terminal's default, and nothing here sets margins.
    {"\x1b"
     "7\x1b[r\x1b"
     "8",
     ""},
    // Cursor keys and keypad keys in normal mode (a crashed program may have left DECCKM on);
    // normal is where they stay.
    {"\x1b[?1l\x1b>", ""},
    // The renderer hides the cursor (only once the screen is taken over: a report written
    // before that is plain text at the shell's own cursor).
    {"", "\x1b[?25h"},
    // Autowrap off: the cell model does the wrapping.
    {"\x1b[?7l", "\x1b[?7h"},
};

// The start or the undo sequences of every mode, joined, so that each goes out in one write.
template <std::string_view ModeChange::*Part>
constexpr auto Joined() {
  constexpr std::size_t size = [] {
    std::size_t total = 0;
    for (const ModeChange& mode : ModeChanges) total += (mode.*Part).size();
    return total;
  }();
  std::array<char, size> bytes{};
  std::size_t at = 0;
  for (const ModeChange& mode : ModeChanges) {
    for (char c : mode.*Part) bytes[at++] = c;
  }
  return bytes;
}
constexpr auto StartSequence = Joined<&ModeChange::Start>();
constexpr auto UndoSequence = Joined<&ModeChange::Undo>();

// State the signal handlers read: plain data set before the handlers are installed.
volatile sig_atomic_t break_flag = 0;
volatile sig_atomic_t repaint_flag = 0;
termios saved_termios{};
termios raw_termios{};
volatile sig_atomic_t termios_saved = 0;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t taken_over = 0;      // between Start and Restore
volatile sig_atomic_t resume_on_cont = 0;  // stopped by SIGTSTP while taken over
volatile sig_atomic_t output_is_tty = 0;
volatile sig_atomic_t wrote_sequences = 0;
// The bytes that give the cursor its own shape back: the shape the terminal reported, or
// CursorNormalBytes where it reported none. Sent only once the renderer changed the shape.
constexpr size_t CursorRestoreCapacity = 16;
char cursor_restore[CursorRestoreCapacity];
volatile sig_atomic_t cursor_restore_size = 0;
volatile sig_atomic_t shape_changed = 0;
// The shape was asked for and the device attributes that follow its answer have not come:
// an end waits for them (AwaitAttributes), so that they are not typed into the shell.
volatile sig_atomic_t awaiting_attributes = 0;
constexpr int AttributesWaitMs = 1000;
// What the screen model last asked the end of a signal to send (cursor place and colours
// in force): two buffers, so that a handler never reads one half written.
constexpr size_t EndSequenceCapacity = 64;
char end_sequences[2][EndSequenceCapacity];
volatile sig_atomic_t end_sizes[2] = {0, 0};
volatile sig_atomic_t end_current = 0;
// The self-pipe: a flag set just before a wait began would not end the wait, a byte here does.
int wake_read = -1;
int wake_write = -1;

// The errno value of the first write to standard output that failed.
volatile sig_atomic_t write_error = 0;

void WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // EIO after a hang-up, EPIPE, ENOSPC: nothing more can be done
      if (write_error == 0) write_error = n < 0 ? errno : EIO;
      return;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

void SetCursorRestore(std::string_view bytes) {
  if (bytes.size() > CursorRestoreCapacity) return;
  cursor_restore_size = 0;  // a handler meanwhile sends none rather than half of it
  if (!bytes.empty()) std::memcpy(cursor_restore, bytes.data(), bytes.size());
  cursor_restore_size = static_cast<sig_atomic_t>(bytes.size());
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the terminal's late answers at an end, for up to a second: the shape's report
// (ESC P 1 $ r Ps SP q ESC \), whose shape is then given back, and the device attributes
// (CSI ? ... c), which end the wait. The keyboard may have taken the start of an answer
// already, so a 'c' after nothing but parameters counts too. What else comes is dropped, as
// keys typed at an end are. Async-signal-safe: poll, read and the monotonic clock.
void AwaitAttributes() {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool attributes = true;  // the bytes since the start, or since CSI, are parameters
  bool shape = false;      // inside "$r" Ps
  char reported[4];
  size_t reported_size = 0;
  char previous = 0;
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited =
        (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    if (waited >= AttributesWaitMs) return;
    pollfd fd{0, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(AttributesWaitMs - waited));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    char buffer[256];
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == 'c' && attributes) return;
      attributes =
          (previous == '\x1b' && c == '[') || (attributes && (IsDigit(c) || c == ';' || c == '?'));
      if (previous == '$' && c == 'r') {
        shape = true;
        reported_size = 0;
      } else if (shape && IsDigit(c) && reported_size < 2) {
        reported[reported_size++] = c;
      } else if (shape && c == ' ' && reported_size > 0) {
        char bytes[8] = {'\x1b', '['};
        size_t size = 2;
        for (size_t k = 0; k < reported_size; ++k) bytes[size++] = reported[k];
        bytes[size++] = ' ';
        bytes[size++] = 'q';
        SetCursorRestore({bytes, size});
        shape = false;
      } else {
        shape = false;
      }
      previous = c;
    }
  }
}

// Async-signal-safe: write(2), tcsetattr and AwaitAttributes only. with_end: the end of a
// signal, which first puts the cursor and the colours where the screen model has them.
void RestoreNow(bool with_end) {
  if (!taken_over) return;
  taken_over = 0;
  int saved_errno = errno;
  if (awaiting_attributes && raw_active) AwaitAttributes();
  awaiting_attributes = 0;
  if (output_is_tty || wrote_sequences) {
    const int current = end_current;
    if (with_end) WriteAll(1, end_sequences[current], static_cast<size_t>(end_sizes[current]));
    if (shape_changed) WriteAll(1, cursor_restore, static_cast<size_t>(cursor_restore_size));
    WriteAll(1, UndoSequence.data(), UndoSequence.size());
  }
  if (termios_saved && raw_active) tcsetattr(0, TCSANOW, &saved_termios);
  raw_active = 0;
  errno = saved_errno;
}

void InstallHandlers();
void Handle(int sig, void (*handler)(int));

void Wake() {
  int saved_errno = errno;
  if (wake_write >= 0) {
    ssize_t ignored = write(wake_write, "!", 1);  // full pipe: a wake-up is pending anyway
    (void)ignored;
  }
  errno = saved_errno;
}

void OnBreak(int) {
  break_flag = 1;
  Wake();
}
void OnResize(int) {
  repaint_flag = 1;
  Wake();
}

// The signals that end the program: restore, then die of the signal so the parent sees it.
// The signal's default action, now: it is blocked while its handler runs.
void RaiseWithDefault(int sig) {
  signal(sig, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

void OnFatal(int sig) {
  RestoreNow(true);
  RaiseWithDefault(sig);
}

// Raw mode and the set-up again after a stop, but only from the terminal's foreground
// process group: from the background tcsetattr would stop us again with SIGTTOU, and a job
// continued in the background must not change the shell's modes.
void TakeBack() {
  resume_on_cont = 0;
  taken_over = 1;
  if (termios_saved && tcgetpgrp(0) == getpgrp()) {
    if (tcsetattr(0, TCSANOW, &raw_termios) == 0) raw_active = 1;
  }
  if (output_is_tty) WriteAll(1, StartSequence.data(), StartSequence.size());
  repaint_flag = 1;
  Wake();
}

// Ctrl-Z is a typed key in raw mode, so SIGTSTP only comes from kill: stop as asked, with
// the shell's terminal modes back.
void OnStop(int) {
  int saved_errno = errno;
  resume_on_cont = taken_over;
  RestoreNow(true);
  RaiseWithDefault(SIGTSTP);
  // Back here after the continue, whose handler took the terminal back, or at once when
  // the kernel dropped the stop: an orphaned process group (a tmux pane's command, ssh -t,
  // a BBS without job control) never stops. Nothing else would take raw mode back then.
  Handle(SIGTSTP, OnStop);
  if (resume_on_cont && tcgetpgrp(0) == getpgrp()) TakeBack();
  errno = saved_errno;
}

// Also after a SIGSTOP, which cannot be caught: take the terminal back and repaint all.
void OnContinue(int) {
  int saved_errno = errno;
  InstallHandlers();
  if (resume_on_cont || taken_over) TakeBack();
  repaint_flag = 1;
  Wake();
  errno = saved_errno;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal wakes poll() with EINTR
  sigaction(sig, &action, nullptr);
}

// Every signal that ends the program restores the terminal first, but SIGINT (a break) and
// SIGTSTP (a stop) have their own meaning, and SIGPIPE is no request: a write error instead.
void InstallHandlers() {
  ForEachEndingSignal([](int sig) { Handle(sig, OnFatal); });
  Handle(SIGINT, OnBreak);
  Handle(SIGWINCH, OnResize);
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  signal(SIGPIPE, SIG_IGN);
}

// The terminal's modes while the program runs, from the ones it found.
termios RawMode(termios mode) {
  // Input: no flow control (Ctrl-S and Ctrl-Q are keys), CR and LF as typed, all eight
  // bits, no parity marking or checking. A line break still raises SIGINT: Ctrl-Break.
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK);
  mode.c_iflag |= BRKINT;
  // Output: no processing, so an LF stays an LF and every move is the renderer's own.
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Control: eight-bit characters without parity.
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  // Local: no echo and no line editing; Ctrl-C, Ctrl-Z, Ctrl-\ and Ctrl-V arrive as bytes.
  mode.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  // A read returns as soon as one byte is there; poll does the waiting.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

int EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return 0;
  int value = std::atoi(text);
  return value > 0 ? value : 0;
}

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal() {
    // First of all, so that a Ctrl-C before the screens begin is a break like a later one.
    Handle(SIGINT, OnBreak);
    input_tty_ = isatty(0) == 1;
    output_tty_ = isatty(1) == 1;
    const char* term = std::getenv("TERM");
    TerminalChoice choice =
        ChooseTerminal(output_tty_, term, std::getenv("ZELKORA_CHARSET"), std::getenv("LC_ALL"),
                       std::getenv("LC_CTYPE"), std::getenv("LANG"));
    glyphs_ = choice.Glyphs;
    refusal_ = choice.Refusal;
    escape_wait_ms_ = EscapeWaitOf(std::getenv("ESCDELAY"));
    // A scripted run assumes nothing of a terminal it does not write to.
    if (output_tty_ && !refusal_) abilities_ = TerminfoAbilities(term);
    // NO_COLOR, set and not empty, asks for no colour on any terminal.
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') abilities_.Monochrome = true;
  }

  void Start() override {
    if (started_) return;
    started_ = true;
    output_is_tty = output_tty_;
    if (input_tty_ && !termios_saved && tcgetattr(0, &saved_termios) == 0) {
      raw_termios = RawMode(saved_termios);
      termios_saved = 1;
    }
    int wake[2];
    if (wake_read < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
      wake_read = wake[0];
      wake_write = wake[1];
    }
    if (cursor_restore_size == 0) SetCursorRestore(CursorNormalBytes(abilities_));
    InstallHandlers();
    taken_over = 1;
    // TCSANOW, not TCSAFLUSH: keys typed ahead of the program are kept.
    if (termios_saved && tcsetattr(0, TCSANOW, &raw_termios) == 0) raw_active = 1;
    if (output_tty_) Write({StartSequence.data(), StartSequence.size()});
  }

  void Restore() override {
    if (!started_) return;
    started_ = false;
    RestoreNow(false);
  }

  void Abandon() override {
    if (!started_) return;
    started_ = false;
    RestoreNow(true);
  }

  void Write(std::string_view bytes) override {
    if (bytes.find('\x1b') != std::string_view::npos) wrote_sequences = 1;
    WriteAll(1, bytes.data(), bytes.size());
  }

  void WriteErrorLine(std::string_view line) override {
    std::string text(line);
    text += '\n';
    // Standard error failing is no failure of the screen's output.
    const sig_atomic_t screen_error = write_error;
    WriteAll(2, text.data(), text.size());
    write_error = screen_error;
  }
  int WriteError() const override { return write_error; }

  ReadResult Read(std::string& out, int timeout_ms) override {
    if (at_end_) return ReadResult::Ended;
    pollfd fds[2] = {{0, POLLIN, 0}, {wake_read, POLLIN, 0}};
    int ready = poll(fds, wake_read >= 0 ? 2 : 1, timeout_ms);
    // A signal that woke us is for the caller to find in the flags.
    if (ready < 0) return errno == EINTR ? ReadResult::Idle : ReadResult::Ended;
    if (ready == 0) return ReadResult::Idle;
    char buffer[4096];
    if (wake_read >= 0 && (fds[1].revents & POLLIN)) {
      while (read(wake_read, buffer, sizeof buffer) > 0) {
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return ReadResult::Idle;
    }
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      return ReadResult::Bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Idle;
    at_end_ = true;  // 0: end of file; EIO: the terminal hung up
    return ReadResult::Ended;
  }

  void DiscardInput() override {
    if (input_tty_) tcflush(0, TCIFLUSH);
  }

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

  Charset Glyphs() const override { return glyphs_; }
  TerminalAbilities Abilities() const override { return abilities_; }
  int EscapeWaitMs() const override { return escape_wait_ms_; }
  std::optional<TerminalRefusal> Refusal() const override { return refusal_; }

  std::string_view AskCursorShape() override {
    // Only a terminal whose entry says it has DECSCUSR, both ways connected; never a code
    // page 437 client, which may print a DCS it does not parse.
    if (shape_asked_ || !input_tty_ || !output_tty_ || !abilities_.Described ||
        !abilities_.CursorStyle || glyphs_ == Charset::Cp437) {
      return {};
    }
    shape_asked_ = true;
    awaiting_attributes = 1;
    return CursorShapeQuery;
  }

  void CursorShapeAnswered(std::optional<std::string_view> shape) override {
    if (shape) SetCursorRestore(CursorReportedBytes(*shape));
  }

  void AttributesAnswered() override { awaiting_attributes = 0; }

  void ShapeChanged() override { shape_changed = 1; }

  void KeepEndSequence(std::string_view bytes) override {
    if (bytes.size() > EndSequenceCapacity) bytes = {};
    const int next = 1 - end_current;
    std::memcpy(end_sequences[next], bytes.data(), bytes.size());
    end_sizes[next] = static_cast<sig_atomic_t>(bytes.size());
    end_current = next;
  }

  bool TakeBreak() override {
    if (!break_flag) return false;
    break_flag = 0;
    return true;
  }

  bool TakeRepaint() override {
    if (!repaint_flag) return false;
    repaint_flag = 0;
    return true;
  }

  void Pause(int milliseconds) override {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

 private:
  bool input_tty_ = false;
  bool output_tty_ = false;
  Charset glyphs_ = Charset::Utf8;
  TerminalAbilities abilities_;
  int escape_wait_ms_ = DefaultEscapeWaitMs;
  std::optional<TerminalRefusal> refusal_;
  bool started_ = false;
  bool at_end_ = false;
  bool shape_asked_ = false;
};

}  // namespace

std::unique_ptr<Terminal> MakeTerminal() {
  return std::make_unique<PosixTerminal>();
}

}  // namespace zelkora
