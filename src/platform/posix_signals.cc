// The process's signals and the terminal state their handlers read: handlers that only set
// flags, or, for the signals that end or stop the program, restore the terminal with
// async-signal-safe calls before the default action, and take it back after a continue.
#include "platform/posix_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "cells/answer_scanner.h"
#include "cells/cursor_bytes.h"
#include "cells/mode_bytes.h"
#include "console/byte_stream.h"
#include "platform/posix_ending_signals.h"
#include "platform/posix_modes.h"

namespace zelkora {

namespace {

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
// The run is plain lines: the terminal keeps its line editing and no end sends a sequence.
volatile sig_atomic_t lines_mode = 0;
// The bytes that give the cursor its own shape back: the shape the terminal reported, or
// CursorNormalBytes where it reported none. Sent only once the renderer changed the shape.
constexpr size_t CursorRestoreCapacity = 16;
char cursor_restore[CursorRestoreCapacity];
volatile sig_atomic_t cursor_restore_size = 0;
volatile sig_atomic_t shape_changed = 0;
// The display asked the terminal to mark pastes (bracketed paste).
volatile sig_atomic_t pastes_marked = 0;
// The shape was asked for and the device attributes that follow its answer have not come:
// an end waits for them (AwaitAttributes), so that they are not typed into the shell.
volatile sig_atomic_t awaiting_attributes = 0;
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

// Reads the terminal's late answers at an end, for up to a second: the shape's report,
// whose shape is then given back, and the device attributes, which end the wait. The
// keyboard may have taken the start of an answer already, so the scan starts midway. What
// else comes is dropped, as keys typed at an end are. Async-signal-safe: poll, read, the
// monotonic clock and the scanner, which allocates nothing.
void AwaitAttributes() {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  AnswerScanner scanner = AnswerScanner::Midway();
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited =
        (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    if (waited >= AnswerWaitMs) return;
    pollfd fd{0, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(AnswerWaitMs - waited));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    char buffer[256];
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const auto byte = static_cast<std::uint8_t>(buffer[i]);
      const AnswerScanner::Step step = scanner.Scan(byte);
      if (step == AnswerScanner::Step::Shape) {
        SetCursorRestore(CursorReportedBytes(scanner.ReportedShape()).View());
      }
      if (step == AnswerScanner::Step::Attributes) return;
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
  if (!lines_mode && (output_is_tty || wrote_sequences)) {
    const int current = end_current;
    if (with_end) WriteAll(1, end_sequences[current], static_cast<size_t>(end_sizes[current]));
    if (shape_changed) WriteAll(1, cursor_restore, static_cast<size_t>(cursor_restore_size));
    if (pastes_marked) WriteAll(1, PasteMarksOffBytes.data(), PasteMarksOffBytes.size());
    WriteAll(1, ModeUndoBytes.data(), ModeUndoBytes.size());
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
  if (output_is_tty && !lines_mode) {
    WriteAll(1, ModeStartBytes.data(), ModeStartBytes.size());
    if (pastes_marked) WriteAll(1, PasteMarksOnBytes.data(), PasteMarksOnBytes.size());
  }
  repaint_flag = 1;
  Wake();
}

// Ctrl-Z is a typed key in raw mode, so SIGTSTP only comes from kill (or from Ctrl-Z while
// the run is plain lines): stop as asked, with the shell's terminal modes back.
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

}  // namespace

void CatchBreaks() {
  Handle(SIGINT, OnBreak);
}

void TakeOverTerminal(bool input_tty, bool output_tty, std::string_view normal_cursor, bool lines) {
  output_is_tty = output_tty;
  lines_mode = lines;
  if (input_tty && !termios_saved && tcgetattr(0, &saved_termios) == 0) {
    raw_termios = lines ? LineMode(saved_termios) : RawMode(saved_termios);
    termios_saved = 1;
  }
  int wake[2];
  if (wake_read < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = wake[0];
    wake_write = wake[1];
  }
  if (cursor_restore_size == 0) SetCursorRestore(normal_cursor);
  InstallHandlers();
  taken_over = 1;
  // TCSANOW, not TCSAFLUSH: keys typed ahead of the program are kept.
  if (termios_saved && tcsetattr(0, TCSANOW, &raw_termios) == 0) raw_active = 1;
  if (output_tty && !lines) WriteScreen({ModeStartBytes.data(), ModeStartBytes.size()});
}

bool FoundModesReadCrAsLf() {
  return termios_saved && (saved_termios.c_iflag & ICRNL) != 0;
}

void GiveTerminalBack(bool with_end) {
  RestoreNow(with_end);
}

void WriteScreen(std::string_view bytes) {
  if (bytes.find(SequenceByte) != std::string_view::npos) wrote_sequences = 1;
  WriteAll(1, bytes.data(), bytes.size());
}

void WriteStandardError(std::string_view text) {
  // Standard error failing is no failure of the screen's output.
  const sig_atomic_t screen_error = write_error;
  WriteAll(2, text.data(), text.size());
  write_error = screen_error;
}

int ScreenWriteError() {
  return write_error;
}

int WakeReadFd() {
  return wake_read;
}

void KeepSignalEnd(std::string_view bytes) {
  if (bytes.size() > EndSequenceCapacity) bytes = {};
  const int next = 1 - end_current;
  std::memcpy(end_sequences[next], bytes.data(), bytes.size());
  end_sizes[next] = static_cast<sig_atomic_t>(bytes.size());
  end_current = next;
}

void SetCursorRestoreBytes(std::string_view bytes) {
  SetCursorRestore(bytes);
}

void AwaitAttributesAtEnd(bool awaited) {
  awaiting_attributes = awaited ? 1 : 0;
}

void NoteCursorShapeChanged() {
  shape_changed = 1;
}

void NotePastesMarked() {
  pastes_marked = 1;
}

bool TakeBreakFlag() {
  if (!break_flag) return false;
  break_flag = 0;
  return true;
}

bool TakeRepaintFlag() {
  if (!repaint_flag) return false;
  repaint_flag = 0;
  return true;
}

}  // namespace zelkora
