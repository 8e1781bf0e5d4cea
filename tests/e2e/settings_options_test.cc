// The settings options run as a script runs them: the built program in a real directory,
// without a terminal, its status, standard output and standard error read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_launch.h"
#include "settings/settings_file.h"
#include "support/run_fixture.h"
#include "support/temp_directory.h"

namespace zelkora {
namespace {

struct Finished {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// A file that cannot be opened gives an empty string here, the same as an empty file; Ini keeps
// the two apart.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Empty optional when there is no file, so a test can tell "not created" from "created empty".
// Binary mode keeps each \r\n as it is on disk.
std::optional<std::string> Ini() {
  std::ifstream in("VELTRANE.INI", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are there before a program is started.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program in the current directory with these words and only this environment; its
// input `input`, its output to `stdout_path` when given (else read back).
Finished Zelkora(const std::vector<std::string>& words,
                 const std::vector<std::string>& environment = {"LANG=C.UTF-8"},
                 const std::string& input = "", const char* stdout_path = nullptr) {
  char in_path[] = "/tmp/zelkora-in-XXXXXX";
  char out_path[] = "/tmp/zelkora-out-XXXXXX";
  char err_path[] = "/tmp/zelkora-err-XXXXXX";
  for (char* path : {in_path, out_path, err_path}) ::close(::mkstemp(path));
  Write(in_path, input);
  PtyLaunch launch;
  launch.Argv = {ZELKORA_BINARY};
  launch.Argv.insert(launch.Argv.end(), words.begin(), words.end());
  launch.Environment = environment;
  launch.StdinPath = in_path;
  launch.StdoutPath = stdout_path != nullptr ? stdout_path : out_path;
  launch.StderrPath = err_path;
  const std::optional<PtyProcess> child = LaunchOnPty(-1, -1, launch, 15000);
  Finished finished;
  if (!child) {
    ADD_FAILURE() << "the program did not start";
    return finished;
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child->Program, &status, 0), child->Program);
  EXPECT_TRUE(WIFEXITED(status));
  finished.Status = WEXITSTATUS(status);
  finished.Out = Slurp(out_path);
  finished.Err = Slurp(err_path);
  for (char* path : {in_path, out_path, err_path}) ::unlink(path);
  return finished;
}

const std::vector<std::string> ProvisionWords = {"--set", "network-id=123",
                                                 "--set", "inbound=c:\\veltin",
                                                 "--set", "outbound=c:\\veltout",
                                                 "--set", "log-directory=c:\\utility",
                                                 "--set", "door.1=game.cfg|c:\\doors\\game"};

std::string ShownLines(const std::vector<std::pair<int, std::string>>& set) {
  const char* network[] = {"network-id", "role",          "inbound",
                           "outbound",   "log-directory", "hub-directory"};
  std::string text;
  for (int line = 1; line <= 33; ++line) {
    text += line <= 6 ? network[line - 1] : "door." + std::to_string(line - 6);
    text += '=';
    for (const auto& [at, value] : set) {
      if (at == line) text += value;
    }
    text += '\n';
  }
  return text;
}

// The README's provisioning script against the README's keystroke script: the same file,
// and a second call leaves it as it is. Then check, show, change a door, check again.
TEST(SettingsOptionsProcess, ProvisionCheckShowChangeADoorAndCheckAgain) {
  std::string typed;
  {
    TempDirectory keyed;
    const Finished run = Zelkora({}, {"LANG=C.UTF-8"}, TypicalRunKeys, "/dev/null");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Without a file this becomes "none", and the comparison below fails instead of throwing.
    typed = Ini().value_or("none");
  }
  EXPECT_EQ(typed, IniBytes(TypicalRunLines()));

  TempDirectory directory;
  // The first call has to create the file, the second finds it already there.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    const Finished set = Zelkora(ProvisionWords, {});  // no TERM, no locale
    EXPECT_EQ(set.Status, 0) << set.Err;
    EXPECT_EQ(set.Out, "");
    EXPECT_EQ(set.Err, "");
    EXPECT_EQ(Ini(), typed);
  }

  const Finished clean = Zelkora({"--check"});
  EXPECT_EQ(clean.Status, 0);
  EXPECT_EQ(clean.Out, "");
  EXPECT_EQ(clean.Err, "");

  const Finished shown = Zelkora({"--show"}, {"TERM=dumb", "LANG=C.UTF-8"});
  EXPECT_EQ(shown.Status, 0);
  EXPECT_EQ(shown.Out, ShownLines({{1, "VELT123"},
                                   {2, "NODE"},
                                   {3, "C:\\VELTIN\\"},
                                   {4, "C:\\VELTOUT\\"},
                                   {5, "C:\\UTILITY\\"},
                                   {7, "PEBBLPY|GAME.CFG|C:\\DOORS\\GAME\\"}}));

  // One word may hold blanks, and é is typed as UTF-8.
  const Finished changed =
      Zelkora({"--set", "door.1=", "--set", "door.2=my g\xc3\xa9.cfg|c:\\my doors"});
  EXPECT_EQ(changed.Status, 0) << changed.Err;
  SettingsImage lines = TypicalRunLines();
  lines[7] = "";
  lines[8] = "LANTERN|MY G\x82.CFG|C:\\MY DOORS\\";
  EXPECT_EQ(Ini(), IniBytes(lines));
  const Finished again = Zelkora({"--check"});
  EXPECT_EQ(again.Status, 0);
  EXPECT_EQ(again.Out, "");

  // Edited by hand: an unquoted comma on line 3.
  std::string edited = IniBytes(lines);
  edited.replace(edited.find("C:\\VELTIN\\"), 10, "C:\\VEL,TIN\\");
  Write("VELTRANE.INI", edited);
  const Finished comma = Zelkora({"--check"});
  EXPECT_EQ(comma.Status, 1);
  // Position 0 means the output starts with this report; further reports may follow it.
  EXPECT_EQ(comma.Out.find("VELTRANE.INI:3: reading runs past this line at a comma outside "
                           "double quotes: the values after it move to other settings lines\n"),
            0u)
      << comma.Out;
  EXPECT_EQ(comma.Err, "");
}

TEST(SettingsOptionsProcess, ErrorsEndWithTheirStatusAndOneLineOnStandardError) {
  TempDirectory directory;
  // Nothing to do: no file, usage errors, a refused value.
  const Finished none = Zelkora({"--check"});
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Out, "VELTRANE.INI: no such file\n");

  const Finished usage = Zelkora({"--show", "--check"});
  EXPECT_EQ(usage.Status, 2);
  EXPECT_EQ(usage.Out, "");
  EXPECT_EQ(usage.Err.rfind("zelkora: --show is given alone\n", 0), 0u) << usage.Err;
  EXPECT_NE(usage.Err.find("usage: zelkora"), std::string::npos);

  const Finished refused = Zelkora({"--set", "network-id=1"});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ(refused.Err,
            "zelkora: --set: there is no VELTRANE.INI yet, and a new one needs inbound, "
            "outbound, log-directory\n");
  EXPECT_FALSE(Ini().has_value()) << "no file is created";

  const Finished charset = Zelkora({"--show"}, {"ZELKORA_CHARSET=ebcdic"});
  EXPECT_EQ(charset.Status, 2);
  EXPECT_EQ(charset.Err, "zelkora: ZELKORA_CHARSET must be utf8, cp437 or ascii\n");

  ASSERT_EQ(Zelkora(ProvisionWords).Status, 0);
  const std::string provisioned = Ini().value();
  const Finished not_utf8 = Zelkora({"--set", "inbound=c:\\\xe9"});
  EXPECT_EQ(not_utf8.Status, 2);
  EXPECT_EQ(not_utf8.Err, "zelkora: --set inbound: the byte 0xE9 is not UTF-8\n");
  // Raw code page 437 where ZELKORA_CHARSET asks for it; UTF-8 in every locale otherwise,
  // where a Latin-1 é is no UTF-8 and is refused.
  const Finished raw = Zelkora({"--set", "inbound=c:\\\x82"}, {"ZELKORA_CHARSET=cp437"});
  EXPECT_EQ(raw.Status, 0) << raw.Err;
  EXPECT_NE(Ini().value().find("C:\\\x82\\\r\n"), std::string::npos);
  EXPECT_NE(Zelkora({"--show"}, {"ZELKORA_CHARSET=cp437"}).Out.find("inbound=C:\\\x82\\\n"),
            std::string::npos);
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{"LANG=C"}, std::vector<std::string>{"LANG=en_US.ISO-8859-1"},
        std::vector<std::string>{}, std::vector<std::string>{"ZELKORA_CHARSET=ascii"}}) {
    SCOPED_TRACE(testing::PrintToString(environment));
    EXPECT_NE(Zelkora({"--show"}, environment).Out.find("inbound=C:\\\xc3\xa9\\\n"),
              std::string::npos);
    const Finished latin = Zelkora({"--set", "inbound=c:\\\xe9"}, environment);
    EXPECT_EQ(latin.Status, 2);
    EXPECT_EQ(latin.Err, "zelkora: --set inbound: the byte 0xE9 is not UTF-8\n");
  }
  Write("VELTRANE.INI", provisioned);

  // Output that cannot be written.
  const Finished full = Zelkora({"--show"}, {"LANG=C.UTF-8"}, "", "/dev/full");
  EXPECT_EQ(full.Status, 1);
  EXPECT_EQ(full.Err, "zelkora: write error: No space left on device\n");

  // A file a run cannot read: status 255, and where to look.
  Write("VELTRANE.INI", "VELT1\r\nNODE\r\n");
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--show"}, std::vector<std::string>{"--set", "inbound=x"}}) {
    const Finished stopped = Zelkora(words);
    EXPECT_EQ(stopped.Status, 255);
    EXPECT_EQ(stopped.Out, "");
    EXPECT_EQ(stopped.Err,
              "zelkora: VELTRANE.INI: cannot be read: Input past end of file (fewer than 33 "
              "values); zelkora --check shows where it goes wrong\n");
  }
  const Finished short_check = Zelkora({"--check"});
  EXPECT_EQ(short_check.Status, 1);
  EXPECT_EQ(short_check.Out,
            "VELTRANE.INI:2: the data ends after 2 of 33 values (a run stops: Input past end of "
            "file)\n");
  EXPECT_EQ(Ini(), "VELT1\r\nNODE\r\n");
}

// As cron, systemd and ssh run it: no locale at all. What --show prints, given back through
// --set-from -, writes the same bytes, over the file and in an empty directory.
TEST(SettingsOptionsProcess, ShowThroughSetFromWithoutALocaleWritesTheSameBytes) {
  TempDirectory directory;
  // é, ü, ░▒▓☺, blanks, a double quote and '=' in the values.
  SettingsImage lines = TypicalRunLines();
  lines[1] = "VELT1 2\"3=4\x81";
  lines[5] = "C:\\\x82\xb0\xb1\xb2\x01 X\\";
  lines[8] = "LANTERN|A=B \"C\".CFG|C:\\\x81\\";
  const std::string bytes = IniBytes(lines);
  Write("VELTRANE.INI", bytes);
  const Finished shown = Zelkora({"--show"}, {});
  ASSERT_EQ(shown.Status, 0) << shown.Err;
  EXPECT_NE(shown.Out.find("network-id=VELT1 2\"3=4\xc3\xbc\n"), std::string::npos) << shown.Out;
  EXPECT_NE(shown.Out.find(
                "log-directory=C:\\\xc3\xa9\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\xe2\x98\xba X\\\n"),
            std::string::npos)
      << shown.Out;
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty directory" : "over the file");
    if (empty) ::unlink("VELTRANE.INI");
    const Finished set = Zelkora({"--set-from", "-"}, {}, shown.Out);
    EXPECT_EQ(set.Status, 0) << set.Err;
    EXPECT_EQ(Ini(), bytes);
  }
  const Finished got = Zelkora({"--get", "door.2", "--get", "network-id"}, {});
  EXPECT_EQ(got.Out, "LANTERN|A=B \"C\".CFG|C:\\\xc3\xbc\\\nVELT1 2\"3=4\xc3\xbc\n");
}

// The hand-edited files --set must not save: refused with status 1, the bytes as they were.
// Then a --set that changes nothing leaves the file itself (inode and times) alone.
TEST(SettingsOptionsProcess, MisreadFilesAreRefusedAndAnUnchangedFileIsLeftAlone) {
  TempDirectory directory;
  const std::string typical = IniBytes(TypicalRunLines());
  std::string comma = typical;
  comma.replace(comma.find("GAME.CFG"), 8, "GAME,CFG");
  for (const std::string& file : {comma, typical + "; one\r\n; two\r\n"}) {
    Write("VELTRANE.INI", file);
    const Finished set = Zelkora({"--set", "outbound=d:\\out"});
    EXPECT_EQ(set.Status, 1);
    EXPECT_EQ(set.Out, "");
    EXPECT_NE(set.Err.find("VELTRANE.INI does not read as its bytes say, so nothing was written"),
              std::string::npos)
        << set.Err;
    EXPECT_EQ(Ini(), file);
    // --check names the same lines on standard output.
    const Finished check = Zelkora({"--check"});
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(set.Err.find(check.Out.substr(0, check.Out.find('\n'))), 0u) << check.Out;
  }

  Write("VELTRANE.INI", typical);
  struct stat before {};
  ASSERT_EQ(::stat("VELTRANE.INI", &before), 0);
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "VELTRANE.INI", old_times, 0), 0);
  const Finished same = Zelkora({"--set", "inbound=c:\\veltin", "--set", "role=NODE"});
  EXPECT_EQ(same.Status, 0) << same.Err;
  struct stat after {};
  ASSERT_EQ(::stat("VELTRANE.INI", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(Ini(), typical);

  const Finished dry = Zelkora({"--set=door.3=s.cfg|c:\\s", "--dry-run"});
  EXPECT_EQ(dry.Status, 0);
  EXPECT_EQ(dry.Out, "door.3=SPELBOX|S.CFG|C:\\S\\\n");
  EXPECT_EQ(Ini(), typical);
  const Finished doors = Zelkora({"--list-doors"});
  EXPECT_EQ(doors.Out.substr(0, doors.Out.find('\n')), "1\tPEBBLPY\tPebble Pyramid Run\t");
  const Finished forgot = Zelkora({"network-id=123"});
  EXPECT_EQ(forgot.Status, 2);
  EXPECT_EQ(forgot.Err.substr(0, forgot.Err.find('\n')),
            "zelkora: 'network-id=123' is a setting: to set it, give --set network-id=123");
  EXPECT_EQ(Ini(), typical);
}

// Calls of the program started at once, each with its own words, in the current directory
// without a terminal; their exit statuses in the same order.
std::vector<int> AllAtOnce(const std::vector<std::vector<std::string>>& calls,
                           const std::function<void(std::size_t)>& after_start = {}) {
  std::vector<pid_t> children;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    PtyLaunch launch;
    launch.Argv = {ZELKORA_BINARY};
    launch.Argv.insert(launch.Argv.end(), calls[i].begin(), calls[i].end());
    launch.Environment = {"LANG=C.UTF-8"};
    launch.StdinPath = "/dev/null";
    launch.StdoutPath = "/dev/null";
    launch.StderrPath = "/dev/null";
    const std::optional<PtyProcess> child = LaunchOnPty(-1, -1, launch, 15000);
    children.push_back(child ? child->Program : -1);
    if (after_start) after_start(i);
  }
  std::vector<int> statuses;
  for (const pid_t child : children) {
    int status = 0;
    statuses.push_back(child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
                           ? WEXITSTATUS(status)
                           : -1);
  }
  return statuses;
}

// Updates made at once run one after another: every call that exits 0 has its door in the
// final file, and a call that does not has waited in vain for another writer (status 255).
// Then with both ways of saving mixed: a file with a second name is rewritten in place, and
// once that name is gone, replaced by a rename.
TEST(SettingsOptionsProcess, UpdatesMadeAtOnceLoseNothing) {
  TempDirectory directory;
  auto door_word = [](int door) {
    return "door." + std::to_string(door) + "=d" + std::to_string(door) + ".cfg|c:\\d" +
           std::to_string(door);
  };
  auto check_doors = [&](const std::vector<int>& doors, const std::vector<int>& statuses) {
    const SettingsImage lines = ReadSettingsValues(Ini().value_or("")).value_or(SettingsImage());
    int saved = 0;
    for (std::size_t i = 0; i < doors.size(); ++i) {
      SCOPED_TRACE("door " + std::to_string(doors[i]));
      EXPECT_TRUE(statuses[i] == 0 || statuses[i] == 255) << statuses[i];
      if (statuses[i] != 0) continue;
      ++saved;
      const std::string entry = lines[6 + doors[i]];
      EXPECT_NE(entry.find("|D" + std::to_string(doors[i]) + ".CFG|C:\\D" +
                           std::to_string(doors[i]) + "\\"),
                std::string::npos)
          << entry;
    }
    EXPECT_GT(saved, 0);
    EXPECT_EQ(Zelkora({"--check"}).Out, "");
  };

  ASSERT_EQ(Zelkora(ProvisionWords).Status, 0);
  std::vector<int> doors;
  std::vector<std::vector<std::string>> calls;
  for (int door = 2; door <= 24; ++door) {
    doors.push_back(door);
    calls.push_back({"--set", door_word(door)});
  }
  check_doors(doors, AllAtOnce(calls));

  // Eight at once: the first four meet the second name, then it goes.
  ::unlink("VELTRANE.INI");
  ASSERT_EQ(Zelkora(ProvisionWords).Status, 0);
  ASSERT_EQ(::link("VELTRANE.INI", "other.ini"), 0);
  doors.clear();
  calls.clear();
  for (int door = 2; door <= 9; ++door) {
    doors.push_back(door);
    calls.push_back({"--set=" + door_word(door)});
  }
  check_doors(doors, AllAtOnce(calls, [](std::size_t started) {
                if (started == 3) ::unlink("other.ini");
              }));
  EXPECT_FALSE(std::filesystem::exists("other.ini"));
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    left += entry.path().filename() != "VELTRANE.INI";
  }
  EXPECT_EQ(left, 0u) << "no temporary file or lock file is left";
}

// No file yet: each new file goes into place only where none has appeared, so that calls
// made at once on an empty directory keep every door of each call that exited 0.
TEST(SettingsOptionsProcess, NewFilesMadeAtOnceLoseNothing) {
  TempDirectory directory;
  std::vector<std::vector<std::string>> calls;
  for (int door = 1; door <= 8; ++door) {
    std::vector<std::string> words = ProvisionWords;
    words.back() = "door." + std::to_string(door) + "=n" + std::to_string(door) + "|c:\\n";
    calls.push_back(words);
  }
  const std::vector<int> statuses = AllAtOnce(calls);
  const SettingsImage lines = ReadSettingsValues(Ini().value_or("")).value_or(SettingsImage());
  for (int door = 1; door <= 8; ++door) {
    SCOPED_TRACE(door);
    ASSERT_EQ(statuses[door - 1], 0);
    EXPECT_NE(lines[6 + door].find("|N" + std::to_string(door) + "|C:\\N\\"), std::string::npos)
        << lines[6 + door];
  }
}

}  // namespace
}  // namespace zelkora
