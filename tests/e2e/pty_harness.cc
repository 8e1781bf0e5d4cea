/*
 * Drives a program on a pseudo-terminal with no background reader: output reaches the screen just
 * while a call that pumps is running. Set-up calls store their values, and Start uses them to make
 * the libvterm screen, the terminal and the child's environment, in that order. Pump reads the
 * master side and hands the bytes to Feed, which keeps them in raw_ and passes them to libvterm;
 * libvterm calls back with properties, bells and answers. The waits loop over Pump and Reap, so
 * the exit status and last output are collected there. Cell and the text methods read libvterm's
 * screen.
 */
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cells/cp437.h"
#include "cells/utf8.h"
#include "e2e/pty_launch.h"

extern char** environ;

namespace zelkora {

namespace {

constexpr char IniName[] = "VELTRANE.INI";
constexpr char StdinName[] = ".stdin";
constexpr char StdoutName[] = ".stdout";

using Clock = std::chrono::steady_clock;

// Whole milliseconds until the deadline, cut down, so 0.9 ms left counts as 0. A passed deadline
// gives 0 and not a negative number, which poll would take as "wait for ever".
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reads errno, so it has to be called straight after the call that failed.
void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Replaces what the file held. The one check after the write covers a failed open too, since a
// stream that did not open stays failed.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Reads to the end of the stream without asking for a size, because files under /proc report a
// size of 0. An empty file gives an empty string; nothing means it could not be opened.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Plain static functions, as libvterm's C interface takes function pointers; user is the harness
// that Start registered. Returning 1 tells libvterm that the event was handled.
struct PtyHarnessCallbacks {
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyHarness*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursor_shape_ = value->number;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursor_blink_ = value->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        // Latched: leaving the alternate screen does not clear it, so a test can still ask after
        // the program has ended.
        if (value->boolean) self->alt_screen_used_ = true;
        break;
      default:
        break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyHarness*>(user)->bells_;
    return 1;
  }
  // libvterm's answers to queries (cursor position, device attributes) go back to the
  // program, or a program that asks would wait for ever.
  static void Output(const char* bytes, size_t count, void* user) {
    auto* self = static_cast<PtyHarness*>(user);
    // KeySequence and PasteBytes point captured_keys_ at their own string for a moment; the bytes
    // then go there and not to the program.
    if (self->captured_keys_ != nullptr) {
      self->captured_keys_->append(bytes, count);
      return;
    }
    if (self->master_ < 0) return;
    // Declared outside the if because bytes points into it until the write loop is done. An empty
    // answer makes count 0, and nothing is sent.
    std::string changed;
    if (self->answers_) {
      changed = self->answers_(std::string_view(bytes, count));
      bytes = changed.data();
      count = changed.size();
    }
    while (count > 0) {
      ssize_t n = write(self->master_, bytes, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes += n;
      count -= static_cast<size_t>(n);
    }
  }
};

// A printable code shows as itself: 'A' in default colours gives "A def/def". Space, braces and
// all other codes are written in hex, so a brace in the text always opens a hex code. Code -1
// shows as 0xFFFF, and a colour that is neither default nor indexed shows as -1.
std::string PtyCell::Describe() const {
  char text[64];
  std::string fg = DefaultFg ? "def" : std::to_string(Fg);
  std::string bg = DefaultBg ? "def" : std::to_string(Bg);
  if (Code >= 33 && Code <= 126 && Code != '{' && Code != '}') {
    std::snprintf(text, sizeof text, "%c %s/%s", Code, fg.c_str(), bg.c_str());
  } else {
    std::snprintf(text, sizeof text, "{0x%02X} %s/%s", Code < 0 ? 0xFFFF : Code, fg.c_str(),
                  bg.c_str());
  }
  return text;
}

PtyHarness::PtyHarness() {
  std::string base = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') base = tmp;
  std::string pattern = base + "/zelkora-e2e-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) Fail("mkdtemp");
  dir_ = buffer.data();
}

// The order matters: Kill reaps the child and feeds its last output to libvterm, so master_ and
// vt_ must still be there, and on_output_ can still be called from here. vterm_free also releases
// screen_ and state_.
PtyHarness::~PtyHarness() {
  if (running_) Kill();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (vt_ != nullptr) vterm_free(vt_);
  // The error_code overload does not throw, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void PtyHarness::SetSize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
}

void PtyHarness::SetEnv(std::string name, std::string value) {
  env_.emplace_back(std::move(name), std::move(value));
}

void PtyHarness::UnsetEnv(std::string name) {
  unset_.push_back(std::move(name));
}

void PtyHarness::RunAsSessionLeader() {
  session_leader_ = true;
}

// An empty string still counts as set: the program then reads an empty file and meets end of input
// at once, where an unset stdin_ leaves it the terminal.
void PtyHarness::SetStdin(std::string bytes) {
  stdin_ = std::move(bytes);
}

void PtyHarness::RedirectStdout() {
  redirect_stdout_ = true;
}

// Wins over RedirectStdout when both are set, as Start assigns this path last.
void PtyHarness::RedirectStdoutTo(std::string path) {
  stdout_path_ = std::move(path);
}

void PtyHarness::RedirectStdoutToClosedPipe() {
  stdout_closed_pipe_ = true;
}

void PtyHarness::SetAnswers(std::function<std::string(std::string_view)> answers) {
  answers_ = std::move(answers);
}

void PtyHarness::OnEachOutput(std::function<void()> check) {
  on_output_ = std::move(check);
}

std::string WithoutShapeReport(std::string_view answer) {
  std::string rest(answer);
  for (std::size_t start; (start = rest.find("\x1bP")) != std::string::npos;) {
    const std::size_t end = rest.find("\x1b\\", start + 2);
    rest.erase(start, end == std::string::npos ? std::string::npos : end + 2 - start);
  }
  return rest;
}

void PtyHarness::WriteIni(std::string_view bytes) {
  WriteFile(dir_ + "/" + IniName, bytes);
}

// The check for a regular file keeps a directory of that name from being opened as if it were the
// file.
std::optional<std::string> PtyHarness::IniFile() const {
  std::error_code error;
  if (!std::filesystem::is_regular_file(dir_ + "/" + IniName, error)) return std::nullopt;
  return ReadFile(dir_ + "/" + IniName);
}

// A missing file and an empty one both give an empty string.
std::string PtyHarness::StdoutFile() const {
  return ReadFile(dir_ + "/" + StdoutName).value_or("");
}

void PtyHarness::Start(const std::vector<std::string>& args) {
  if (started_) throw std::logic_error("PtyHarness started twice");
  // Set before anything can fail, so a Start that threw cannot be tried again. Type also looks at
  // it: from here on it writes to the terminal and no longer stores.
  started_ = true;

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  // Static because libvterm keeps the pointer and not a copy.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &PtyHarnessCallbacks::TermProp,
      .bell = &PtyHarnessCallbacks::Bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // BBS-style colours say "1;34" for light blue: read them as index 9, as a PC would.
  vterm_state_set_bold_highbright(state_, 1);
  vterm_output_set_callback(vt_, &PtyHarnessCallbacks::Output, this);
  // Comes after the callbacks are set, so the cursor properties that the reset establishes reach
  // TermProp.
  vterm_screen_reset(screen_, 1);

  if (stdin_) WriteFile(dir_ + "/" + StdinName, *stdin_);

  if (!OpenPty(rows_, columns_, master_, slave_)) Fail("openpty");
  // Taken before the shell's text, the typed-ahead keys and the program, so nothing of theirs can
  // have changed the modes yet.
  if (tcgetattr(slave_, &termios_before_) != 0) Fail("tcgetattr");
  if (!shell_text_.empty()) {
    // slave_ is open now, so this call writes where the earlier ones stored. It needs the libvterm
    // screen made above, as the echoed bytes go through Feed.
    WriteAsShell(shell_text_);
    shell_text_.clear();
  }
  if (!typed_ahead_.empty()) {
    Type(typed_ahead_);
    typed_ahead_.clear();
  }

  // Everything the children need is made before fork.
  std::vector<std::string> words = {ZELKORA_BINARY};
  words.insert(words.end(), args.begin(), args.end());

  std::vector<std::string> env_texts;
  // Whether an inherited "NAME=value" entry must be left out, so that the caller's own terminal
  // and locale do not change a test. The '=' has to stand right after the name: "TERMINFO=/x" has
  // 'I' at index 4 and so does not match "TERM". The size check keeps that index inside the entry.
  auto overridden = [&](std::string_view entry) {
    for (std::string_view name : {"TERM", "LANG", "LC_ALL", "LC_CTYPE", "NO_COLOR", "LINES",
                                  "COLUMNS", "ZELKORA_CHARSET"}) {
      if (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
          entry[name.size()] == '=')
        return true;
    }
    for (const auto& [name, value] : env_) {
      if (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
          entry[name.size()] == '=')
        return true;
    }
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!overridden(*entry)) env_texts.emplace_back(*entry);
  }
  // True when the test set or unset the name itself; the harness's default for TERM or LANG then
  // stays out.
  auto chosen = [&](std::string_view name) {
    for (const auto& [set, value] : env_) {
      if (set == name) return true;
    }
    for (const auto& unset : unset_) {
      if (unset == name) return true;
    }
    return false;
  };
  if (!chosen("TERM")) env_texts.emplace_back("TERM=xterm-256color");
  if (!chosen("LANG")) env_texts.emplace_back("LANG=C.UTF-8");
  for (const auto& [name, value] : env_) env_texts.push_back(name + "=" + value);
  PtyLaunch launch;
  launch.Argv = std::move(words);
  launch.Environment = std::move(env_texts);
  launch.Directory = dir_;
  if (stdin_) launch.StdinPath = dir_ + "/" + StdinName;
  if (redirect_stdout_) launch.StdoutPath = dir_ + "/" + StdoutName;
  if (!stdout_path_.empty()) launch.StdoutPath = stdout_path_;
  launch.StdoutToClosedPipe = stdout_closed_pipe_;
  launch.SessionLeader = session_leader_;
  const std::optional<PtyProcess> process = LaunchOnPty(master_, slave_, launch, DefaultTimeoutMs);
  if (!process) {
    Kill();
    throw std::runtime_error("the program did not start");
  }
  // Reap waits for the leader, and its status becomes the exit status; Signal and the /proc checks
  // go to the program.
  leader_pid_ = process->Leader;
  program_pid_ = process->Program;
  running_ = true;
}

// Before Start the text is stored, for Start to write once the terminal is open. After that it
// goes in on the slave side, as a program's output does, and the call returns when it has come out
// at the master and been fed to the screen.
void PtyHarness::WriteAsShell(std::string_view bytes) {
  if (slave_ < 0) {
    shell_text_ += bytes;
    return;
  }
  // A lower bound for raw_: where the terminal turns a newline into two bytes, "a\n" puts 2 bytes
  // in and 3 come out. The WaitQuiet at the end picks up such extra bytes.
  size_t expected = raw_.size();
  while (!bytes.empty()) {
    ssize_t n = write(slave_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    expected += static_cast<size_t>(n);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // At least as many bytes come out as went in (output processing only adds).
  auto deadline = Clock::now() + std::chrono::milliseconds(DefaultTimeoutMs);
  while (raw_.size() < expected && MsLeft(deadline) > 0) Pump(20);
  WaitQuiet(50, 2000);
}

void PtyHarness::Type(std::string_view bytes) {
  if (!started_) {
    typed_ahead_ += bytes;
    return;
  }
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The terminal's input is full. Reading output meanwhile lets a program that is itself stuck
      // on writing go on and get back to reading keys.
      Pump(10);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Call it after Start, which makes vt_. libvterm gets the new size before the program hears of it,
// so the redraw lands on a screen that already has that size.
void PtyHarness::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
  // The kernel only signals a change; a redraw request of the same size is sent too.
  Signal(SIGWINCH);
}

void PtyHarness::Signal(int sig) {
  // Once Reap has seen the end this does nothing, as the pid may by then belong to another
  // process.
  if (running_ && program_pid_ > 0) kill(program_pid_, sig);
}

// With master_ at -1, Pump just sleeps, Type writes nothing and libvterm's answers are dropped;
// Reap still notices the exit.
void PtyHarness::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

// on_output_ comes last, so that the check sees a screen and a raw_ that already hold these bytes.
void PtyHarness::Feed(const char* bytes, size_t count) {
  raw_.append(bytes, count);
  vterm_input_write(vt_, bytes, count);
  vterm_screen_flush_damage(screen_);
  if (on_output_) on_output_();
}

// Waits up to timeout_ms and reads at most one piece of 8192 bytes, so callers loop. Without a
// master it sleeps for the same time, which keeps those loops from spinning.
void PtyHarness::Pump(int timeout_ms) {
  if (master_ < 0) {
    poll(nullptr, 0, timeout_ms);
    return;
  }
  pollfd fd{master_, POLLIN, 0};
  int ready = poll(&fd, 1, timeout_ms);
  if (ready <= 0 || !(fd.revents & POLLIN)) {
    // POLLHUP without data: nothing to read; do not spin on it.
    if (ready > 0 && timeout_ms > 0) poll(nullptr, 0, timeout_ms < 10 ? timeout_ms : 10);
    return;
  }
  char buffer[8192];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) Feed(buffer, static_cast<size_t>(n));
}

// Takes the leader's status once; later calls return at the first line. A child ended by SIGKILL
// (9) gives 128 + 9 = 137, and since a plain exit with 137 gives the same number,
// killed_by_signal_ tells the two apart.
void PtyHarness::Reap(bool block) {
  if (!running_) return;
  int status = 0;
  pid_t done = waitpid(leader_pid_, &status, block ? 0 : WNOHANG);
  if (done != leader_pid_) return;
  running_ = false;
  if (WIFSIGNALED(status)) {
    killed_by_signal_ = true;
    exit_status_ = 128 + WTERMSIG(status);
  } else {
    exit_status_ = WEXITSTATUS(status);
  }
  // The program wrote everything before it ended: take what is still buffered.
  if (master_ < 0) return;
  for (;;) {
    pollfd fd{master_, POLLIN, 0};
    // The harness holds slave_ open, so the end of the program brings no end of file here. A poll
    // with no waiting time is what ends the loop.
    if (poll(&fd, 1, 0) != 1 || !(fd.revents & POLLIN)) break;
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    Feed(buffer, static_cast<size_t>(n));
  }
}

// SIGKILL cannot be caught or ignored, so the blocking wait in Reap has an end to wait for.
void PtyHarness::Kill() {
  if (program_pid_ > 0) kill(program_pid_, SIGKILL);
  if (leader_pid_ > 0) kill(leader_pid_, SIGKILL);
  Reap(true);
}

// pred is tried before the deadline is looked at, so it runs at least once even with a timeout of
// 0, and it sees output and an exit that were already there.
bool PtyHarness::WaitUntil(const std::function<bool()>& pred, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    Pump(0);
    Reap(false);
    if (pred()) return true;
    int left = MsLeft(deadline);
    if (left == 0) return false;
    // Short slices, because an exit or a change under /proc brings no terminal output to wake
    // poll; it is noticed within about 20 ms.
    Pump(left < 20 ? left : 20);
  }
}

bool PtyHarness::WaitForText(int row, int column, std::string_view text, int timeout_ms) {
  return WaitUntil(
      [&] {
        if (row < 1 || row > rows_ || column < 1) return false;
        std::string line = RowText(row);
        // The size check comes first because substr throws when it starts past the end. On 80
        // columns, 3 bytes at column 78 need 77 + 3 = 80 and fit; 4 bytes never match.
        return line.size() >= column - 1 + text.size() &&
               std::string_view(line).substr(column - 1, text.size()) == text;
      },
      timeout_ms);
}

// The quiet time counts from the call or from the last new output: with 150 ms and output at 100
// ms, it returns at about 250 ms. An exit ends the wait at once, and steady output leads to false
// at the deadline.
bool PtyHarness::WaitQuiet(int quiet_ms, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  size_t seen = raw_.size();
  auto last_change = Clock::now();
  for (;;) {
    Pump(10);
    Reap(false);
    if (raw_.size() != seen) {
      seen = raw_.size();
      last_change = Clock::now();
    }
    if (!running_) return true;
    if (Clock::now() - last_change >= std::chrono::milliseconds(quiet_ms)) return true;
    if (MsLeft(deadline) == 0) return false;
  }
}

bool PtyHarness::WaitStopped(int timeout_ms) {
  return WaitUntil(
      [&] {
        // A process that is gone has no stat file, which counts as not stopped.
        auto stat = ReadFile("/proc/" + std::to_string(program_pid_) + "/stat");
        if (!stat) return false;
        // "pid (comm) S ...": the state follows the last ')'.
        size_t close = stat->rfind(')');
        return close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] == 'T';
      },
      timeout_ms);
}

bool PtyHarness::WaitPolling(int timeout_ms) {
  return WaitUntil(
      [&] {
        // The number of the call a sleeping process is in; "running" while it runs.
        auto call = ReadFile("/proc/" + std::to_string(program_pid_) + "/syscall");
        // Besides "running", this turns away the -1 shown for a process that is blocked outside a
        // system call. On x86-64 a sleeping poll reads as 7 followed by its arguments, and strtol
        // stops at the space.
        if (!call || call->empty() || (*call)[0] < '0' || (*call)[0] > '9') return false;
        const long number = std::strtol(call->c_str(), nullptr, 10);
#ifdef SYS_poll
        if (number == SYS_poll) return true;
#endif
        return number == SYS_ppoll;
      },
      timeout_ms);
}

std::optional<int> PtyHarness::WaitForExit(int timeout_ms) {
  if (!started_) return std::nullopt;
  if (WaitUntil([&] { return !running_; }, timeout_ms)) return exit_status_;
  // After this a second call finds the program ended and returns its status, normally 137.
  Kill();
  return std::nullopt;
}

// A place outside the screen, or a call before Start, gives the default cell: a space in default
// colours.
PtyCell PtyHarness::Cell(int row, int column) const {
  PtyCell cell;
  if (vt_ == nullptr || row < 1 || row > rows_ || column < 1 || column > columns_) return cell;
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  // libvterm marks a cell that was never written with 0. Combining characters after the first code
  // point are not looked at.
  char32_t cp = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  auto code = CodeForCodePoint(cp);
  cell.Code = code ? *code : -1;
  cell.Bold = c.attrs.bold != 0;
  cell.Reverse = c.attrs.reverse != 0;
  cell.DefaultFg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
  cell.DefaultBg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
  // Fg and Bg stay -1 for a direct RGB colour, while DefaultFg and DefaultBg are false, so the two
  // cases can be told apart.
  if (!cell.DefaultFg && VTERM_COLOR_IS_INDEXED(&c.fg)) cell.Fg = c.fg.indexed.idx;
  if (!cell.DefaultBg && VTERM_COLOR_IS_INDEXED(&c.bg)) cell.Bg = c.bg.indexed.idx;
  return cell;
}

std::string PtyHarness::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    int code = Cell(row, column).Code;
    text += code < 0 ? '?' : static_cast<char>(code);
  }
  return text;
}

// One byte stands for one column, so an offset of 4 is column 5. Each row is searched alone, so
// text that wraps onto the next row is not found.
std::optional<std::pair<int, int>> PtyHarness::FindText(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    size_t at = RowText(row).find(text);
    if (at != std::string::npos) return std::pair{row, static_cast<int>(at) + 1};
  }
  return std::nullopt;
}

std::string PtyHarness::ScreenDump() const {
  std::string dump;
  for (int row = 1; row <= rows_; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump += label;
    for (int column = 1; column <= columns_; ++column) {
      // Reads libvterm's cell and not Cell, so a glyph outside code page 437 shows as itself and
      // not as '?'.
      VTermScreenCell c{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
      AppendUtf8(dump, c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]));
    }
    dump += "|\n";
  }
  auto [row, column] = CursorPos();
  dump += "cursor " + std::to_string(row) + "," + std::to_string(column) +
          (cursor_visible_ ? " visible" : " hidden") + "\n";
  return dump;
}

// libvterm counts from 0, hence the + 1. Before Start it gives 1,1.
std::pair<int, int> PtyHarness::CursorPos() const {
  VTermPos pos{0, 0};
  if (state_ != nullptr) vterm_state_get_cursorpos(state_, &pos);
  return {pos.row + 1, pos.col + 1};
}

std::string PtyHarness::KeySequence(int vterm_key) {
  std::string bytes;
  if (vt_ == nullptr) return bytes;
  captured_keys_ = &bytes;
  vterm_keyboard_key(vt_, static_cast<VTermKey>(vterm_key), VTERM_MOD_NONE);
  // bytes lives in this call alone, so the pointer must be cleared, or later answers would be
  // written to a dead string.
  captured_keys_ = nullptr;
  return bytes;
}

// libvterm emits the markers just while bracketed paste is on: "ab" becomes ESC [ 200 ~ ab ESC [
// 201 ~, and otherwise stays "ab". Before Start the text comes back as it is.
std::string PtyHarness::PasteBytes(std::string_view text) {
  std::string bytes;
  if (vt_ == nullptr) return std::string(text);
  captured_keys_ = &bytes;
  vterm_keyboard_start_paste(vt_);
  bytes += text;
  vterm_keyboard_end_paste(vt_);
  captured_keys_ = nullptr;
  return bytes;
}

void PtyHarness::Paste(std::string_view text) {
  Type(PasteBytes(text));
}

bool PtyHarness::MarksPastes() {
  // With no text of its own, whatever comes back can only be markers.
  return !PasteBytes("").empty();
}

// Gives -1, not 0, when there is no terminal yet or the query fails.
int PtyHarness::UnreadInput() const {
  int count = 0;
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &count) != 0) return -1;
  return count;
}

termios PtyHarness::TermiosNow() const {
  termios now{};
  if (slave_ >= 0) tcgetattr(slave_, &now);
  return now;
}

// Goes field by field, since comparing the whole struct as memory would also compare padding
// bytes, which carry no meaning.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string DescribeTermios(const termios& t) {
  // Large enough for the longest result: 40 fixed characters, four 32-bit values of up to 12 octal
  // characters (48), two bytes of up to 3 digits (6) and the ending null make 95.
  char text[96];
  std::snprintf(text, sizeof text, "iflag=%#o oflag=%#o cflag=%#o lflag=%#o vmin=%d vtime=%d",
                static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag), t.c_cc[VMIN],
                t.c_cc[VTIME]);
  return text;
}

}  // namespace zelkora
