// Whole-process figures of the built zelkora binary, each a ratio to a reference measured
// side by side in the same run and the same harness (these machines are shared and
// noisy): start-up in an 80 x 25 pseudo-terminal, key to echo, the bytes of a scripted
// run, large and broken VELTRANE.INI files, and a long entry drawn on the settings screen.
// Prints one "ROW<TAB>figure<TAB>measured<TAB>target<TAB>met" line per figure for bench/run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_launch.h"
#include "replay.h"

extern char** environ;

namespace zelkora::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t MiB = 1024 * 1024;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

void Row(std::string_view figure, const std::string& measured, std::string_view target,
         std::string_view met) {
  std::printf("ROW\t%.*s\t%s\t%.*s\t%.*s\n", static_cast<int>(figure.size()), figure.data(),
              measured.c_str(), static_cast<int>(target.size()), target.data(),
              static_cast<int>(met.size()), met.data());
  std::fflush(stdout);
}

void Note(const std::string& text) {
  std::printf("  %s\n", text.c_str());
  std::fflush(stdout);
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  std::size_t rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}
double Median(const std::vector<double>& values) {
  return Quantile(values, 0.5);
}

// The text a screen reader would see: the bytes outside escape sequences and controls.
class GlyphScanner {
 public:
  void Feed(std::string_view bytes, std::string& text) {
    for (char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      switch (state_) {
        case State::Text:
          if (byte == 0x1b) {
            state_ = State::Escape;
          } else if (byte >= 0x20 && byte != 0x7f) {
            text += c;
          }
          break;
        case State::Escape:
          state_ = byte == '['                   ? State::Csi
                   : byte >= 0x20 && byte < 0x30 ? State::EscapeMore
                                                 : State::Text;
          break;
        case State::EscapeMore:
          if (byte < 0x20 || byte >= 0x30) state_ = State::Text;
          break;
        case State::Csi:
          if (byte >= 0x40 && byte <= 0x7e) state_ = State::Text;
          break;
      }
    }
  }

 private:
  enum class State { Text, Escape, EscapeMore, Csi };
  State state_ = State::Text;
};

// One program in an 80 x 25 pseudo-terminal, the way a terminal emulator runs it.
class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession() { Kill(); }

  bool Start(const std::vector<std::string>& argv, const std::string& dir,
             const char* term = "xterm-256color") {
    PtyLaunch launch;
    launch.Argv = argv;
    launch.Directory = dir;
    launch.SessionLeader = true;  // the program alone on the terminal, as under forkpty
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable(*entry);
      const std::string_view name = variable.substr(0, variable.find('='));
      bool set_here = false;
      for (std::string_view own :
           {"TERM", "LANG", "NO_COLOR", "LINES", "COLUMNS", "ZELKORA_CHARSET"}) {
        set_here = set_here || name == own;
      }
      if (!set_here) launch.Environment.emplace_back(variable);
    }
    launch.Environment.push_back(std::string("TERM=") + term);
    launch.Environment.emplace_back("LANG=C.UTF-8");
    int slave = -1;
    started_ = Clock::now();
    if (!OpenPty(25, 80, fd_, slave)) return false;
    const std::optional<PtyProcess> process = LaunchOnPty(fd_, slave, launch, 15000);
    close(slave);  // the program's end then reads as the end of the master's input
    if (!process) return false;
    pid_ = process->Program;
    return true;
  }

  Clock::time_point Started() const { return started_; }
  Clock::time_point LastByte() const { return last_byte_; }
  std::size_t Bytes() const { return bytes_; }
  const std::string& Raw() const { return raw_; }
  const std::string& Text() const { return text_; }
  void ForgetRaw() { raw_.clear(); }
  void ForgetText() { text_.clear(); }
  bool Ended() const { return ended_; }

  void Type(std::string_view keys) {
    while (!keys.empty()) {
      ssize_t n = write(fd_, keys.data(), keys.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads what arrives within timeout_ms; false once the other side has closed.
  bool ReadFor(int timeout_ms) {
    if (ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    if (ready <= 0) return true;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      ended_ = true;  // EIO: every slave descriptor is closed
      return false;
    }
    last_byte_ = Clock::now();
    bytes_ += static_cast<std::size_t>(n);
    std::string_view got(buffer, static_cast<std::size_t>(n));
    if (keep_raw_) raw_.append(got);
    scanner_.Feed(got, text_);
    AnswerAttributes(got);
    return true;
  }

  // Reads until pred holds; false when the time ran out or the program went away first.
  bool ReadUntil(const std::function<bool()>& pred, int timeout_ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
      const int left = static_cast<int>(Ms(deadline - Clock::now()));
      if (left <= 0 || !ReadFor(left)) return pred();
    }
    return true;
  }
  bool WaitText(std::string_view wanted, int timeout_ms) {
    return ReadUntil([&] { return text_.find(wanted) != std::string::npos; }, timeout_ms);
  }
  // Reads until nothing came for idle_ms (the program waits for a key).
  void WaitIdle(int idle_ms) {
    for (;;) {
      const std::size_t before = bytes_;
      if (!ReadFor(idle_ms) || bytes_ == before) return;
    }
  }
  // Drains until the program ends, then collects its status and usage; kills it after
  // timeout_ms.
  std::optional<int> WaitExit(int timeout_ms, rusage* usage = nullptr, bool keep_going = false) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0) {
      int status = 0;
      rusage own{};
      pid_t done = wait4(pid_, &status, WNOHANG, &own);
      if (done == pid_) {
        pid_ = -1;
        if (usage != nullptr) *usage = own;
        Close();
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + WTERMSIG(status);
      }
      if (Clock::now() > deadline) break;
      if (!ReadFor(10)) usleep(1000);
    }
    if (!keep_going) Kill();
    return std::nullopt;
  }

  void KeepRaw(bool on) { keep_raw_ = on; }

  // A terminal answers the device attributes request (CSI c) at once, as every terminal
  // does: the program's end would otherwise wait its second for the answer.
  void AnswerAttributes(std::string_view got) {
    std::string seen = request_tail_;
    seen.append(got);
    for (std::size_t at = seen.find("\x1b[c"); at != std::string::npos;
         at = seen.find("\x1b[c", at + 3)) {
      Type("\x1b[?62;22c");
    }
    const std::size_t keep = std::min<std::size_t>(seen.size(), 2);
    request_tail_ = seen.substr(seen.size() - keep);
  }

  // Types keys until the program ends: a key wait drops what was typed before its pause.
  std::optional<int> EndWith(std::string_view keys, int timeout_ms, rusage* usage = nullptr) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      Type(keys);
      const int left = static_cast<int>(Ms(deadline - Clock::now()));
      std::optional<int> status = WaitExit(std::clamp(left, 1, 250), usage, left > 250);
      if (status || left <= 250) return status;
    }
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    Close();
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
  bool keep_raw_ = true;
  Clock::time_point started_;
  Clock::time_point last_byte_;
  std::size_t bytes_ = 0;
  std::string raw_;
  std::string text_;
  std::string request_tail_;  // the last bytes read, in which a request may have begun
  GlyphScanner scanner_;
};

// Runs argv to its end with standard output (and input, when given) redirected;
// returns the time from fork to exit and the child's usage.
struct Plain {
  double Ms = NAN;
  int Status = -1;
  rusage Usage{};
};
Plain RunPlain(const std::vector<std::string>& argv, const std::string& dir,
               const std::string& out_path, std::optional<std::string> input = std::nullopt) {
  Plain result;
  int in_pipe[2] = {-1, -1};
  if (input && pipe(in_pipe) != 0) return result;
  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    dup2(out, 1);
    if (input) {
      dup2(in_pipe[0], 0);
      close(in_pipe[0]);
      close(in_pipe[1]);
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("ZELKORA_CHARSET");
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (input) {
    close(in_pipe[0]);
    std::string_view rest = *input;
    while (!rest.empty()) {
      ssize_t n = write(in_pipe[1], rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    close(in_pipe[1]);
  }
  int status = 0;
  if (wait4(pid, &status, 0, &result.Usage) != pid) return result;
  result.Ms = Ms(Clock::now() - start);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string MakeDir(const std::string& root, const std::string& name) {
  std::string dir = root + "/" + name;
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "/VELTRANE.INI");
  return dir;
}

// Writes a VELTRANE.INI of lines (each of `line_bytes` filler bytes, CR LF after each when
// line_ends), in pieces so that this process stays small: its size counts in the child's
// peak memory until exec.
bool WriteIni(const std::string& path, int lines, std::size_t line_bytes, bool line_ends,
              int empty_lines_after = 0) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::string piece(MiB, 'Q');
  for (std::size_t i = 0; i < piece.size(); i += 7) piece[i] = '#';
  bool ok = true;
  for (int line = 0; line < lines && ok; ++line) {
    for (std::size_t left = line_bytes; left > 0 && ok;) {
      std::size_t n = std::min(left, piece.size());
      ok = std::fwrite(piece.data(), 1, n, file) == n;
      left -= n;
    }
    if (line_ends) ok = ok && std::fputs("\r\n", file) >= 0;
  }
  for (int line = 0; line < empty_lines_after && ok; ++line) ok = std::fputs("\r\n", file) >= 0;
  return std::fclose(file) == 0 && ok;
}

constexpr std::string_view InstructionQuestion = "<Y/n> ";
constexpr int FrameTimeoutMs = 20000;
constexpr int IdleMs = 60;

// Figure 1: fork to the first complete frame of the instruction screen, against fork to
// the end of /bin/true, in the same pseudo-terminal harness.
void StartUp(const std::string& zelkora, const std::string& root) {
  const int runs = 21;
  std::vector<double> ours, trivial;
  const std::string dir = MakeDir(root, "start");
  for (int i = 0; i < runs; ++i) {
    {
      PtySession session;
      if (!session.Start({"/bin/true"}, dir)) break;
      while (session.ReadFor(1000)) {
      }
      trivial.push_back(Ms(Clock::now() - session.Started()));
      session.WaitExit(2000);
    }
    PtySession session;
    session.KeepRaw(false);
    if (!session.Start({zelkora}, dir)) break;
    if (!session.WaitText(InstructionQuestion, FrameTimeoutMs)) {
      Row("1 start-up to first frame / /bin/true", "failed: no instruction screen", "<= 3", "no");
      return;
    }
    session.WaitIdle(IdleMs);
    ours.push_back(Ms(session.LastByte() - session.Started()));
    session.Type("n\r");
    session.WaitExit(5000);
  }
  const double ratio = Median(ours) / Median(trivial);
  Note(Format("start-up, median of %d runs: zelkora %.2f ms, /bin/true %.2f ms", runs, Median(ours),
              Median(trivial)));
  Row("1 start-up to first frame / /bin/true", Format("%.2f", ratio), "<= 3",
      ratio <= 3 ? "yes" : "no");
}

// Figure 1 beside it: the process alone, `zelkora --version` against `true`, each started
// and waited for with its output on /dev/null, taken in turn so that both see the same
// load. What the C++ runtime's dynamic linking costs shows here, for a program started by
// hand; a figure, not a target.
void ProcessStartUp(const std::string& zelkora) {
  const int runs = 300;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto run = [&](std::vector<std::string> argv) -> std::optional<double> {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return {};
    }
    return Ms(Clock::now() - start);
  };
  std::vector<double> ours, trivial;
  for (int i = 0; i < runs; ++i) {
    const std::optional<double> a = run({zelkora, "--version"});
    const std::optional<double> b = run({"/bin/true"});
    if (!a || !b) {
      Row("1 process start-up, zelkora --version / true", "failed: a run did not end with 0",
          "(reported)", "-");
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    ours.push_back(*a);
    trivial.push_back(*b);
  }
  posix_spawn_file_actions_destroy(&actions);
  Row("1 process start-up, zelkora --version / true",
      Format("%.2f (%.3f ms / %.3f ms)", Median(ours) / Median(trivial), Median(ours),
             Median(trivial)),
      "(reported)", "-");
}

// Figure 2: key to echo in an answer against a raw-mode cat, blocks of keys taken in turn
// from the two so that both see the same load.
void KeyToEcho(const std::string& zelkora, const std::string& root) {
  const std::string dir = MakeDir(root, "echo");
  PtySession cat;
  PtySession ours;
  if (!cat.Start({"/bin/sh", "-c", "stty raw -echo && printf R && exec cat"}, dir) ||
      !cat.ReadUntil([&] { return cat.Raw().find('R') != std::string::npos; }, 5000)) {
    Row("2 key to echo p99 / raw cat", "failed: raw cat did not start", "<= 2", "no");
    return;
  }
  ours.KeepRaw(false);
  if (!ours.Start({zelkora}, dir) || !ours.WaitText(InstructionQuestion, FrameTimeoutMs)) {
    Row("2 key to echo p99 / raw cat", "failed: no instruction screen", "<= 2", "no");
    return;
  }
  ours.WaitIdle(IdleMs);

  // A character and a Backspace in turn: the answer never wraps, and both are echoed
  // (the character as its glyph, the Backspace as the blank that erases it).
  const int blocks = 10;
  const int pairs_per_block = 50;
  std::vector<double> cat_ms, our_ms;
  bool failed = false;
  for (int block = 0; block < blocks && !failed; ++block) {
    for (int i = 0; i < pairs_per_block && !failed; ++i) {
      for (char key : {'x', '\x7f'}) {
        cat.ForgetRaw();
        const Clock::time_point start = Clock::now();
        cat.Type(std::string_view(&key, 1));
        if (!cat.ReadUntil([&] { return cat.Raw().find(key) != std::string::npos; }, 5000)) {
          failed = true;
          break;
        }
        cat_ms.push_back(Ms(Clock::now() - start));
      }
    }
    for (int i = 0; i < pairs_per_block && !failed; ++i) {
      for (char key : {'x', '\x7f'}) {
        const char echo = key == 'x' ? 'x' : ' ';
        ours.ForgetText();
        const Clock::time_point start = Clock::now();
        ours.Type(std::string_view(&key, 1));
        if (!ours.ReadUntil([&] { return ours.Text().find(echo) != std::string::npos; }, 5000)) {
          failed = true;
          break;
        }
        our_ms.push_back(Ms(Clock::now() - start));
      }
    }
  }
  if (failed) {
    Row("2 key to echo p99 / raw cat", "failed: an echo did not come", "<= 2", "no");
    return;
  }
  ours.Type("\x03");  // Ctrl-C: *Break*, then the key wait
  ours.EndWith(" ", 5000);
  const double median_ratio = Median(our_ms) / Median(cat_ms);
  const double p99_ratio = Quantile(our_ms, 0.99) / Quantile(cat_ms, 0.99);
  Note(
      Format("key to echo over %zu keys each: zelkora median %.3f ms, p99 %.3f ms; raw cat "
             "median %.3f ms, p99 %.3f ms",
             our_ms.size(), Median(our_ms), Quantile(our_ms, 0.99), Median(cat_ms),
             Quantile(cat_ms, 0.99)));
  Row("2 key to echo median / raw cat", Format("%.2f", median_ratio), "(reported)", "-");
  Row("2 key to echo p99 / raw cat", Format("%.2f", p99_ratio), "<= 2",
      p99_ratio <= 2 ? "yes" : "no");
}

// The answers of the typical first run, each up to its Enter, and the completion screen's key.
std::vector<std::string> TypicalRunAnswers() {
  std::vector<std::string> answers(1);
  for (const std::string& key : TypicalRunKeys()) {
    answers.back() += key;
    if (key == "\r") answers.emplace_back();
  }
  return answers;
}

// The typical run in a pseudo-terminal of that TERM, typed answer by answer, each after the
// screen went quiet: the first frame's bytes and the whole run's.
struct PtyRun {
  bool Ok = false;
  std::size_t FirstFrame = 0;
  std::size_t Total = 0;
};
PtyRun TypedInPty(const std::string& zelkora, const std::string& dir, const char* term) {
  PtyRun run;
  PtySession session;
  session.KeepRaw(false);
  if (!session.Start({zelkora}, dir, term) ||
      !session.WaitText(InstructionQuestion, FrameTimeoutMs)) {
    return run;
  }
  session.WaitIdle(IdleMs);
  run.FirstFrame = session.Bytes();
  for (const std::string& answer : TypicalRunAnswers()) {
    session.Type(answer);
    session.WaitIdle(IdleMs);
  }
  const std::optional<int> status = session.WaitExit(5000);
  run.Total = session.Bytes();
  run.Ok = status && *status == 0 && std::filesystem::exists(dir + "/VELTRANE.INI");
  return run;
}

std::string Ratio(std::size_t bytes, std::size_t yardstick) {
  return Format("%.2f (%zu B / %zu B)", static_cast<double>(bytes) / static_cast<double>(yardstick),
                bytes, yardstick);
}

// A replay is only a yardstick when both screens showed every frame.
bool Checked(const ReplayTerminal& replay, const char* what) {
  if (replay.RendererFaults() == 0 && replay.ReferenceFaults() == 0) return true;
  Row(std::string("3 ") + what + ": libvterm check",
      Format("failed: %d renderer, %d reference flushes wrong; %s", replay.RendererFaults(),
             replay.ReferenceFaults(), replay.FirstFault().c_str()),
      "0", "no");
  return false;
}

// The bytes of the old renderer (absolute positions, every blank painted with its full pen),
// measured at the commit before erase commands, for the no-bce targets ("no more than then").
constexpr std::size_t EarlierTypedBytes = 11730;
constexpr std::size_t EarlierScriptedBytes = 11638;

// Figure 3: the bytes of the typical first run, against the floor and the reference
// encoder replayed in process over the same frames, for a terminal with bce and one without;
// the instruction screen's first frame; an idle door pass; the closing clear; the scripted
// run through a pipe.
void OutputSize(const std::string& zelkora, const std::string& root) {
  for (const TerminalKind* kind : {&BceTerminal, &PlainTerminal}) {
    const std::string name = kind->Name;
    // In process, answer by answer as typed in the pseudo-terminal below: the same frames.
    ReplayTerminal replay(TypicalRunKeys(), KeyFeed::Answers, *kind);
    const int status = Replay(MakeDir(root, "answers-" + name), replay);
    const PtyRun pty = TypedInPty(zelkora, MakeDir(root, "pty-" + name), kind->Term);
    const Totals total = replay.Total();
    Note(
        Format("typical run, %s (TERM=%s), typed answer by answer: %zu bytes in the "
               "pseudo-terminal, %zu from the renderer in process over %zu flushes; floor "
               "%zu, reference encoder %zu",
               name.c_str(), kind->Term, pty.Total, total.Bytes, replay.Flushes().size(),
               total.Floor, total.Reference));
    if (status != 0 || !pty.Ok || total.Reference == 0) {
      Row("3 typical run, " + name + ": bytes / reference",
          Format("failed: replay exit %d, pty %s", status, pty.Ok ? "ok" : "failed"), "<= 1.1",
          "no");
      continue;
    }
    if (!Checked(replay, ("typical run, " + name).c_str())) continue;
    const bool bce = kind->Abilities.BackColourErase;
    const double ratio = static_cast<double>(pty.Total) / static_cast<double>(total.Reference);
    Row("3 typical run typed (pty), " + name + ": bytes / reference encoder",
        Ratio(pty.Total, total.Reference), bce ? "<= 1.1" : "(reported)",
        bce ? (ratio <= 1.1 ? "yes" : "no") : "-");
    Row("3 typical run typed (pty), " + name + ": bytes / floor", Ratio(pty.Total, total.Floor),
        "(reported)", "-");
    const FlushRecord& first = replay.Flushes().front();
    const double first_ratio =
        static_cast<double>(pty.FirstFrame) / static_cast<double>(first.Reference);
    Row("3 first frame (pty), " + name + ": bytes / reference encoder",
        Ratio(pty.FirstFrame, first.Reference), bce ? "<= 1.1" : "(reported)",
        bce ? (first_ratio <= 1.1 ? "yes" : "no") : "-");
    const FlushRecord& last = replay.LastFrame();
    Row("3 closing clear, " + name + ": bytes / reference encoder",
        Ratio(last.Bytes, last.Reference), "(reported)", "-");

    // Key by key, every echo a flush of its own.
    ReplayTerminal typed(TypicalRunKeys(), KeyFeed::Typed, *kind);
    const int typed_status = Replay(MakeDir(root, "typed-" + name), typed);
    const Totals keys = typed.Total();
    if (typed_status == 0 && Checked(typed, ("typed key by key, " + name).c_str())) {
      Row("3 typical run key by key, " + name + ": bytes / reference encoder",
          Ratio(keys.Bytes, keys.Reference), "(reported)", "-");
      if (!bce) {
        Row("3 typical run key by key, no bce: bytes / the earlier renderer's",
            Ratio(keys.Bytes, EarlierTypedBytes), "<= 1",
            keys.Bytes <= EarlierTypedBytes ? "yes" : "no");
      }
    }

    ReplayTerminal idle(TypicalRunKeys(true), KeyFeed::Typed, *kind);
    const int idle_status = Replay(MakeDir(root, "idle-" + name), idle);
    const Totals echo = idle.AnswerTo(IdleDoorEcho);
    const Totals pass = idle.AnswerTo(IdleDoorEnter);
    Note(
        Format("idle door pass, %s: the echo of its answer took %zu bytes (reference %zu); the "
               "pass %zu bytes (reference %zu)",
               name.c_str(), echo.Bytes, echo.Reference, pass.Bytes, pass.Reference));
    if (idle_status != 0 || !Checked(idle, ("idle door pass, " + name).c_str())) {
      Row("3 idle door pass, " + name + ": bytes", "failed: the run did not finish", "<= 8", "no");
    } else {
      Row("3 idle door pass (answer 0), " + name + ": bytes",
          Format("%zu B (reference %zu B)", pass.Bytes, pass.Reference),
          bce ? "<= 8" : "(reported)", bce ? (pass.Bytes <= 8 ? "yes" : "no") : "-");
    }
  }

  // Standard output a file: no terminal, so no abilities are assumed.
  const std::string dir = MakeDir(root, "scripted");
  std::string keys;
  for (const std::string& key : TypicalRunKeys()) keys += key;
  const std::string out = root + "/scripted.out";
  Plain run = RunPlain({zelkora}, dir, out, keys);
  std::error_code error;
  const auto bytes = static_cast<std::size_t>(std::filesystem::file_size(out, error));
  if (run.Status != 0 || error) {
    Row("3 typical run scripted to a file: bytes / the earlier renderer's",
        Format("failed: exit %d", run.Status), "<= 1", "no");
  } else {
    Row("3 typical run scripted to a file: bytes / the earlier renderer's",
        Ratio(bytes, EarlierScriptedBytes), "<= 1", bytes <= EarlierScriptedBytes ? "yes" : "no");
  }
}

// Figure 4: a 200 MiB VELTRANE.INI of one line (error 62) and one of 33 lines of 6 MiB
// (the instruction screen): time against cat FILE > /dev/null, peak memory against size.
void LargeFile(const std::string& zelkora, const std::string& root, const std::string& name,
               int lines, std::size_t line_bytes, bool line_ends, std::string_view wanted,
               std::string_view end_keys, int expected_status) {
  const std::string dir = MakeDir(root, name);
  const std::string path = dir + "/VELTRANE.INI";
  const std::string figure_time = "4 " + name + ": time / cat";
  const std::string figure_memory = "4 " + name + ": peak RSS / size";
  if (!WriteIni(path, lines, line_bytes, line_ends)) {
    Row(figure_time, "failed: cannot write the file", "<= 2", "no");
    return;
  }
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  RunPlain({"/bin/cat", path}, dir, "/dev/null");  // both read from the page cache
  std::vector<double> cat_ms, our_ms;
  double peak_kib = 0;
  for (int i = 0; i < 3; ++i) {
    cat_ms.push_back(RunPlain({"/bin/cat", path}, dir, "/dev/null").Ms);
    PtySession session;
    session.KeepRaw(false);
    if (!session.Start({zelkora}, dir) || !session.WaitText(wanted, 60000)) {
      Row(figure_time, "failed: \"" + std::string(wanted) + "\" did not show", "<= 2", "no");
      return;
    }
    session.WaitIdle(IdleMs);
    our_ms.push_back(Ms(session.LastByte() - session.Started()));
    rusage usage{};
    std::optional<int> status = session.EndWith(end_keys, 20000, &usage);
    if (!status || *status != expected_status) {
      Row(figure_time, Format("failed: exit status %d", status ? *status : -1), "<= 2", "no");
      return;
    }
    peak_kib = std::max(peak_kib, static_cast<double>(usage.ru_maxrss));
  }
  std::filesystem::remove(path);
  const double ratio = Median(our_ms) / Median(cat_ms);
  const double peak = peak_kib * 1024;
  Note(Format("%s: %.0f MiB, zelkora %.1f ms, cat %.1f ms, peak RSS %.1f MiB", name.c_str(),
              size / MiB, Median(our_ms), Median(cat_ms), peak / MiB));
  Row(figure_time, Format("%.2f", ratio), "<= 2", ratio <= 2 ? "yes" : "no");
  const double allowance = 8.0 * MiB;
  Row(figure_memory, Format("%.2f", peak / size), "<= 2 (+8 MiB)",
      peak <= 2 * size + allowance ? "yes" : "no");
}

// Figure 5: the node ID prompt showing a 6 MiB line 1, which wraps and scrolls through the
// screen: time per MiB from Enter on the instruction screen, and the bytes that reach the
// terminal against the reference encoder's bytes for the one final frame.
void LongEntry(const std::string& zelkora, const std::string& root) {
  const std::string dir = MakeDir(root, "long-entry");
  const std::string path = dir + "/VELTRANE.INI";
  const std::size_t line_bytes = 6 * MiB;
  if (!WriteIni(path, 1, line_bytes, true, 32)) {
    Row("5 long entry: bytes / final frame's reference", "failed: cannot write the file", "<= 1.2",
        "no");
    return;
  }
  std::vector<double> per_mib;
  double bytes = 0;
  for (int i = 0; i < 3; ++i) {
    PtySession session;
    session.KeepRaw(false);
    if (!session.Start({zelkora}, dir) || !session.WaitText(InstructionQuestion, 60000)) {
      Row("5 long entry: bytes / final frame's reference", "failed: no instruction screen",
          "<= 1.2", "no");
      return;
    }
    session.WaitIdle(IdleMs);
    session.ForgetText();
    const std::size_t before = session.Bytes();
    const Clock::time_point start = Clock::now();
    session.Type("\r");
    if (!session.WaitText("Veltrane ID: ", 60000)) {
      Row("5 long entry: bytes / final frame's reference", "failed: no node ID prompt", "<= 1.2",
          "no");
      return;
    }
    session.WaitIdle(IdleMs);
    per_mib.push_back(Ms(session.LastByte() - start) / 6.0);
    bytes = static_cast<double>(session.Bytes() - before);
    session.Type("@\r");
    session.WaitExit(10000);
  }
  ReplayTerminal replay({"\r", "@", "\r"});
  const int status = Replay(dir, replay);
  const Totals answer = replay.AnswerTo(0);
  const std::size_t replay_bytes = answer.Bytes;
  const std::size_t bound = answer.Reference;
  std::filesystem::remove(path);
  Note(
      Format("long entry: %.2f ms per MiB; %.0f bytes reached the terminal after Enter (%zu "
             "from the renderer in process), final frame's reference %zu",
             Median(per_mib), bytes, replay_bytes, bound));
  Row("5 long entry: ms per MiB", Format("%.2f", Median(per_mib)), "(reported)", "-");
  if (status != 0 || bound == 0) {
    Row("5 long entry: bytes / final frame's reference", "failed: the replay did not finish",
        "<= 1.2", "no");
    return;
  }
  const double ratio = bytes / static_cast<double>(bound);
  Row("5 long entry: bytes / final frame's reference", Format("%.2f (%.0f B)", ratio, bytes),
      "<= 1.2", ratio <= 1.2 ? "yes" : "no");
}

// Figure 6: dialog and whiptail, where installed, beside zelkora on the same figures and
// by the same method: an input box (dialog --inputbox, whiptail --inputbox) against the
// instruction screen's answer. Each program's first frame (bytes, and time from fork to its
// last byte), then pairs of a character and a Backspace: time from the key to the first
// byte of its echo (median and 99th percentile) and the bytes of each echo.
struct SideFigures {
  bool Ok = false;
  double StartMs = NAN;
  std::size_t FirstFrame = 0;
  double EchoMedianMs = NAN;
  double EchoP99Ms = NAN;
  std::size_t CharBytes = 0;  // the largest echo of a character
  std::size_t BackspaceBytes = 0;
};

SideFigures MeasureBeside(const std::vector<std::string>& argv, const std::string& dir,
                          std::string_view ready) {
  SideFigures figures;
  std::vector<double> starts;
  for (int run = 0; run < 7; ++run) {
    PtySession session;
    session.KeepRaw(false);
    if (!session.Start(argv, dir) || !session.WaitText(ready, FrameTimeoutMs)) return figures;
    session.WaitIdle(IdleMs);
    starts.push_back(Ms(session.LastByte() - session.Started()));
    figures.FirstFrame = session.Bytes();
    if (run < 6) continue;
    std::vector<double> echo_ms;
    for (int pair = 0; pair < 100; ++pair) {
      for (char key : {'x', '\x7f'}) {
        const std::size_t before = session.Bytes();
        const Clock::time_point start = Clock::now();
        session.Type(std::string_view(&key, 1));
        if (!session.ReadUntil([&] { return session.Bytes() > before; }, 5000)) return figures;
        echo_ms.push_back(Ms(session.LastByte() - start));
        session.WaitIdle(15);
        std::size_t& largest = key == 'x' ? figures.CharBytes : figures.BackspaceBytes;
        largest = std::max(largest, session.Bytes() - before);
      }
    }
    figures.EchoMedianMs = Median(echo_ms);
    figures.EchoP99Ms = Quantile(echo_ms, 0.99);
  }
  figures.StartMs = Median(starts);
  figures.Ok = true;
  return figures;
}

void SideBySide(const std::string& zelkora, const std::string& root) {
  struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::string_view ready;
  };
  const std::vector<Program> programs = {
      {"zelkora", {zelkora}, InstructionQuestion},
      {"dialog",
       {"/usr/bin/dialog", "--inputbox", "Enter Your 3-digit Veltrane ID:", "8", "40"},
       "Cancel"},
      {"whiptail",
       {"/usr/bin/whiptail", "--inputbox", "Enter Your 3-digit Veltrane ID:", "8", "40"},
       "Cancel"},
  };
  std::string frames, starts, echo_bytes, echo_median, echo_p99;
  for (const Program& program : programs) {
    const std::string& path = program.argv.front();
    if (access(path.c_str(), X_OK) != 0) {
      Note(Format("%s is not installed (%s): no side-by-side figures for it", program.name,
                  path.c_str()));
      Row(Format("6 %s beside zelkora", program.name), "not installed", "(reported)", "-");
      continue;
    }
    const SideFigures figures =
        MeasureBeside(program.argv, MakeDir(root, program.name), program.ready);
    if (!figures.Ok) {
      Row(Format("6 %s beside zelkora", program.name), "failed: no first frame or no echo",
          "(reported)", "-");
      continue;
    }
    const char* gap = frames.empty() ? "" : ", ";
    frames += Format("%s%s %zu", gap, program.name, figures.FirstFrame);
    starts += Format("%s%s %.2f", gap, program.name, figures.StartMs);
    echo_bytes +=
        Format("%s%s %zu / %zu", gap, program.name, figures.CharBytes, figures.BackspaceBytes);
    echo_median += Format("%s%s %.3f", gap, program.name, figures.EchoMedianMs);
    echo_p99 += Format("%s%s %.3f", gap, program.name, figures.EchoP99Ms);
  }
  if (frames.empty()) return;
  Row("6 first frame, bytes (zelkora: the whole instruction screen)", frames, "(reported)", "-");
  Row("6 start-up to the first frame's last byte, ms (median of 7)", starts, "(reported)", "-");
  Row("6 bytes per echoed key, character / Backspace (largest)", echo_bytes, "(reported)", "-");
  Row("6 key to the first byte of its echo, median ms", echo_median, "(reported)", "-");
  Row("6 key to the first byte of its echo, p99 ms", echo_p99, "(reported)", "-");
}

std::string DefaultBinary(const char* self) {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) exe = self;
  return (exe.parent_path() / "zelkora").string();
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char** argv) {
  using namespace zelkora::bench;
  std::string zelkora = argc > 1 ? argv[1] : DefaultBinary(argv[0]);
  std::string only = argc > 2 ? argv[2] : "";
  if (access(zelkora.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no zelkora binary at %s\n", zelkora.c_str());
    return 2;
  }
  zelkora = std::filesystem::absolute(zelkora).string();
  char root_template[] = "/tmp/zelkora-bench-XXXXXX";
  if (mkdtemp(root_template) == nullptr) return 2;
  const std::string root = root_template;
  signal(SIGPIPE, SIG_IGN);

  auto wanted = [&](std::string_view figure) { return only.empty() || only == figure; };
  if (wanted("1")) {
    StartUp(zelkora, root);
    ProcessStartUp(zelkora);
  }
  if (wanted("2")) KeyToEcho(zelkora, root);
  if (wanted("3")) OutputSize(zelkora, root);
  if (wanted("4")) {
    LargeFile(zelkora, root, "200 MiB in one line", 1, 200 * MiB, false, "Input past end of file",
              " ", 255);
    LargeFile(zelkora, root, "33 lines of 6 MiB", 33, 6 * MiB, true, InstructionQuestion, "n\r", 0);
  }
  if (wanted("5")) LongEntry(zelkora, root);
  if (wanted("6")) SideBySide(zelkora, root);
  std::filesystem::remove_all(root);
  return 0;
}
