// Runs the built zelkora in a pseudo-terminal and reads the screen it draws through
// libvterm: cells as code page 437 codes with palette indexes, cursor, bells, exit status,
// and the tty modes before and after. Each harness owns a fresh temporary directory (the
// program's current directory) and removes it, and kills the program, when it goes away.
// Rows and columns are 1-based as on the program's own screen. Every wait has a bound.
#ifndef ZELKORA_E2E_PTY_HARNESS_H_
#define ZELKORA_E2E_PTY_HARNESS_H_

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace zelkora {

// One cell as the terminal shows it. Code is -1 for a glyph outside code page 437. Fg and
// Bg are the terminal's palette indexes (0 to 15, ANSI order: PC blue 1 is 4, PC red 4 is
// 1, the bright forms 8 higher), -1 when the cell has the terminal's default colour or a
// colour that is not indexed.
struct PtyCell {
  int Code = ' ';
  int Fg = -1;
  int Bg = -1;
  bool DefaultFg = true;
  bool DefaultBg = true;
  bool Bold = false;
  bool Reverse = false;
  // "{0xFB} 14/0" style, for readable failures.
  std::string Describe() const;
};

class PtyHarness {
 public:
  static constexpr int DefaultTimeoutMs = 15000;

  PtyHarness();
  ~PtyHarness();
  PtyHarness(const PtyHarness&) = delete;
  PtyHarness& operator=(const PtyHarness&) = delete;

  // Set-up before Start.
  void SetSize(int rows, int columns);
  // Variables the program gets on top of (or instead of) the harness's TERM=xterm-256color
  // and LANG=C.UTF-8; UnsetEnv removes one.
  void SetEnv(std::string name, std::string value);
  void UnsetEnv(std::string name);
  // The program itself leads the terminal's session, as a tmux pane's command or an ssh -t
  // command does: its process group is orphaned, so the kernel drops stop signals.
  void RunAsSessionLeader();
  // Standard input read from a file of these bytes instead of the terminal.
  void SetStdin(std::string bytes);
  // Standard output to a file in the directory instead of the terminal (see StdoutFile).
  void RedirectStdout();
  // Standard output to this path (such as /dev/full, a disk that is always full).
  void RedirectStdoutTo(std::string path);
  // Standard output into a pipe whose reading end is closed: a reader that left.
  void RedirectStdoutToClosedPipe();
  // What the terminal answers to the program's questions, made from libvterm's answer
  // (device attributes, the cursor shape's report): a terminal that answers less, later
  // (keep them and Type them), or not at all. Unset: libvterm's answers as they are.
  void SetAnswers(std::function<std::string(std::string_view)> answers);
  // Called after every piece of output has reached the screen (to check what the screen
  // shows at every moment).
  void OnEachOutput(std::function<void()> check);

  const std::string& Dir() const { return dir_; }
  void WriteIni(std::string_view bytes);
  // VELTRANE.INI's bytes, nothing when there is no such file.
  std::optional<std::string> IniFile() const;
  std::string StdoutFile() const;

  // Runs the program with these command-line words. The terminal's modes are recorded
  // first (TermiosBefore).
  void Start(const std::vector<std::string>& args = {});
  // Output of another program on the same terminal: before Start it is what the shell's
  // screen showed; after the end it shows how the terminal now treats output (autowrap,
  // scrolling region). It passes the terminal's own output processing.
  void WriteAsShell(std::string_view bytes);
  // Writes key bytes to the terminal exactly as given. Before Start they are typed ahead:
  // in the terminal's input before the program starts.
  void Type(std::string_view bytes);
  // Pastes text as the terminal does: between its paste markers where the program turned
  // them on (bracketed paste), as it is otherwise.
  void Paste(std::string_view text);
  // Whether the terminal marks a paste now.
  bool MarksPastes();
  // Resizes the terminal (and libvterm's screen) and sends SIGWINCH.
  void Resize(int rows, int columns);
  // Sends a signal to the program itself.
  void Signal(int sig);
  // Closes the terminal's master side: the program sees a hang-up.
  void HangUp();

  // Reads output until pred holds; false when timeout_ms passed first.
  bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = DefaultTimeoutMs);
  // Until row `row` holds text (code page 437 bytes) from column `column` on.
  bool WaitForText(int row, int column, std::string_view text, int timeout_ms = DefaultTimeoutMs);
  // Until the program wrote nothing for quiet_ms (or exited).
  bool WaitQuiet(int quiet_ms = 150, int timeout_ms = DefaultTimeoutMs);
  // Until the program is stopped by a signal (job control).
  bool WaitStopped(int timeout_ms = DefaultTimeoutMs);
  // Until the program sleeps in poll, waiting for input: all it does before it reads a key
  // is done (a key wait's pause and its dropping of keys typed before it too).
  bool WaitPolling(int timeout_ms = DefaultTimeoutMs);
  // The exit status (the code, or 128 + the signal that ended it); nothing when the
  // program did not end in time, in which case it is killed.
  std::optional<int> WaitForExit(int timeout_ms = DefaultTimeoutMs);
  bool Running() const { return running_; }
  bool Exited() const { return !running_ && started_; }
  // After exit: whether a signal ended the program (not a call to exit).
  bool KilledBySignal() const { return killed_by_signal_; }

  PtyCell Cell(int row, int column) const;
  // A row's code page 437 codes, one byte per column ('?' for a glyph outside it).
  std::string RowText(int row) const;
  // Where text stands, first match from the top; nothing if not on the screen.
  std::optional<std::pair<int, int>> FindText(std::string_view text) const;
  // All rows as UTF-8 lines, for failure messages.
  std::string ScreenDump() const;
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  std::pair<int, int> CursorPos() const;
  bool CursorVisible() const { return cursor_visible_; }
  // libvterm's shape: 1 block, 2 underline, 3 bar.
  int CursorShape() const { return cursor_shape_; }
  bool CursorBlink() const { return cursor_blink_; }
  int Bells() const { return bells_; }
  bool AltScreenUsed() const { return alt_screen_used_; }
  // The bytes the terminal would send now for a key (a VTermKey), as its modes stand; not
  // sent to the program.
  std::string KeySequence(int vterm_key);
  // Every byte that reached the terminal's screen, in order (WriteAsShell's too).
  const std::string& RawOutput() const { return raw_; }

  // The terminal's modes as the program found them, and as they are now.
  const termios& TermiosBefore() const { return termios_before_; }
  termios TermiosNow() const;
  // Bytes typed that nobody has read yet: after the end, what the shell would get.
  int UnreadInput() const;

  pid_t Pid() const { return program_pid_; }

 private:
  void Pump(int timeout_ms);
  // The bytes the terminal sends for a paste of text, not sent to the program.
  std::string PasteBytes(std::string_view text);
  void Feed(const char* bytes, size_t count);
  void Reap(bool block);
  void Kill();
  friend struct PtyHarnessCallbacks;

  std::string dir_;
  int rows_ = 25;
  int columns_ = 80;
  std::vector<std::pair<std::string, std::string>> env_;
  std::vector<std::string> unset_;
  bool session_leader_ = false;
  std::optional<std::string> stdin_;
  std::string shell_text_;
  std::string typed_ahead_;
  bool redirect_stdout_ = false;
  std::string stdout_path_;
  bool stdout_closed_pipe_ = false;

  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the program has gone
  pid_t leader_pid_ = -1;
  pid_t program_pid_ = -1;
  bool started_ = false;
  bool running_ = false;
  bool killed_by_signal_ = false;
  int exit_status_ = -1;
  termios termios_before_{};

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  bool cursor_blink_ = false;
  int bells_ = 0;
  bool alt_screen_used_ = false;
  std::string raw_;
  std::string* captured_keys_ = nullptr;
  std::function<std::string(std::string_view)> answers_;
  std::function<void()> on_output_;
};

// libvterm's answer without its cursor shape report (ESC P ... ESC \\): a terminal that
// answers only the device attributes.
std::string WithoutShapeReport(std::string_view answer);

// Whether two tty modes are the same in every field a program can change.
bool SameTermios(const termios& a, const termios& b);
std::string DescribeTermios(const termios& t);

}  // namespace zelkora

#endif  // ZELKORA_E2E_PTY_HARNESS_H_
