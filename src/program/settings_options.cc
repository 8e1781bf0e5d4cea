#include "program/settings_options.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "cells/failure.h"
#include "cells/shown_text.h"
#include "program/settings_check.h"
#include "program/settings_names.h"
#include "screens/door_catalogue.h"
#include "settings/command_tail.h"
#include "settings/file_errors.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "settings/setup_state.h"

namespace zelkora {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// One NAME=VALUE to apply, and where it came from for its refusal ("--set", or
// "--set-from FILE:LINE").
struct Assignment {
  std::string From;
  std::string Text;
};

OptionsResult Refused(std::string_view from, const SetRefusal& refusal) {
  std::string line = "zelkora: " + std::string(from);
  line += refusal.Setting.empty() ? ": " : " " + refusal.Setting + ": ";
  return {ExitUsage, {}, line + refusal.Why + "\n", false, {}, {}};
}

OptionsResult Failed(int status, std::string line) {
  return {status, {}, "zelkora: " + line + "\n", false, {}, {}};
}

// Call this only when NotUtf8 or NoCode is set: the second branch reads NoCode without testing it.
std::string WhyNoCodes(const CommandLineCodes& value) {
  // The longer text comes to 48 characters for a six-digit code point such as U+10FFFF, so it fits
  // with its closing zero.
  char text[64];
  if (value.NotUtf8) {
    std::snprintf(text, sizeof text, "the byte 0x%02X is not UTF-8",
                  static_cast<unsigned>(*value.NotUtf8));
  } else {
    std::snprintf(text, sizeof text, "the character U+%04X has no code page 437 form",
                  static_cast<unsigned>(*value.NoCode));
  }
  return text;
}

std::string NoFile() {
  return std::string(SettingsFileName) + ": no such file";
}

OptionsResult Show(FileSystem& files, Process& process, Charset charset) {
  SetupState state;
  LoadSettings(state, files, process);
  return {ExitDone, ShownSettings(state.SettingsLines, charset), {}, false, "--show", {}};
}

OptionsResult Get(std::span<const GivenValue> names, Charset charset, FileSystem& files,
                  Process& process) {
  OptionsResult result{ExitDone, {}, {}, false, "--get", {}};
  std::vector<int> lines;
  for (const GivenValue& name : names) {
    const std::optional<int> line = SettingLine(name.Text);
    if (!line) return Refused("--get", {"", NoSuchSetting(name.Text)});
    lines.push_back(*line);
    result.LineNames.push_back(name.Text);
  }
  SetupState state;
  if (!LoadSettings(state, files, process)) return Failed(ExitFailed, NoFile());
  for (const int line : lines)
    result.Output += ShownText(state.SettingsLines[line], charset) + "\n";
  return result;
}

OptionsResult Check(std::span<const GivenValue> values, FileSystem& files, Process& process) {
  const std::string path = values.empty() ? std::string(SettingsFileName) : values.front().Text;
  const SettingsCheck check = CheckSettings(files, process, path);
  if (!check.FileFound) return {ExitFailed, path + ": no such file\n", {}, false, {}, {}};
  const std::string report = FindingLines(check, path);
  return {report.empty() ? ExitDone : ExitFailed, report, {}, false, {}, {}};
}

// "1\tPEBBLPY\tPebble Pyramid Run\t" and "hub" on the doors only a hub offers.
OptionsResult ListDoors() {
  std::string text;
  for (const CatalogueDoor& door : DoorCatalogue) {
    std::string_view title = door.MenuText.substr(door.MenuText.find(") ") + 2);
    title = title.substr(0, title.find_last_not_of(' ') + 1);
    text += std::to_string(door.Number) + "\t" + std::string(door.Code) + "\t" +
            std::string(title) + "\t" + (door.HubOnly ? "hub" : "") + "\n";
  }
  return {ExitDone, text, {}, false, "--list-doors", {}};
}

// The NAME=VALUE lines of a --set-from file: empty lines and lines starting with '#'
// skipped, a CR before the LF dropped.
std::optional<OptionsResult> ReadAssignments(std::span<const GivenValue> values, Charset charset,
                                             const OptionsInput& input,
                                             std::vector<Assignment>& assignments) {
  for (const GivenValue& value : values) {
    if (value.Option == CommandAction::Set) {
      assignments.push_back({"--set", value.Text});
      continue;
    }
    const InputFile file = input.ReadFile(value.Text);
    if (!file.Bytes) return Failed(ExitUsage, "--set-from " + value.Text + ": " + file.Error);
    std::string text = input.LinesText(*file.Bytes);
    if (charset == Charset::Utf8 && text.starts_with(ByteOrderMark)) {
      text.erase(0, ByteOrderMark.size());
    }
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      ++number;
      if (line.ends_with('\r')) line.pop_back();
      if (line.empty() || line.starts_with('#')) continue;
      assignments.push_back({"--set-from " + value.Text + ":" + std::to_string(number), line});
    }
  }
  return std::nullopt;
}

// Whether VELTRANE.INI holds exactly these bytes.
bool FileHolds(FileSystem& files, Process& process, int locked, std::string_view bytes) {
  std::size_t at = 0;
  bool same = true;
  SettingsScan scan;
  scan.Begin = [&] {
    at = 0;
    same = true;
  };
  scan.Take = [&](std::string_view piece) {
    same = piece.size() <= bytes.size() - at && bytes.substr(at, piece.size()) == piece;
    at += piece.size();
    return same;
  };
  scan.TakeNuls = [&](std::uint64_t count) {
    same = count <= bytes.size() - at &&
           bytes.find_first_not_of('\0', at) >= at + static_cast<std::size_t>(count);
    at += static_cast<std::size_t>(count);
    return same;
  };
  const bool found = ScanSettingsFile(files, process, scan, SettingsFileName, locked);
  return found && same && at == bytes.size();
}

// Where a script's command is when a failure stops it: reading the file, or saving it.
enum class Phase { Reading, Saving };

// How often a --set starts over on a file that another saver created meanwhile before it stops.
constexpr int MaxStarts = 100;

OptionsResult Set(const CommandRequest& request, Charset charset, FileSystem& files,
                  Process& process, const OptionsInput& input, Phase& phase) {
  std::vector<Assignment> assignments;
  if (auto refused = ReadAssignments(request.Values, charset, input, assignments)) {
    return *refused;
  }
  // Held from before the file is read until its save has ended, so that updates made at
  // once run one after another; a dry run saves nothing and holds nothing.
  SettingsLock lock(files, process);
  for (int start = 1;; ++start) {
    // A file that may not be replaced stops the update here, as a save.
    phase = Phase::Saving;
    if (!request.DryRun) lock.Take();
    phase = Phase::Reading;
    const SettingsCheck check = CheckSettings(files, process, SettingsFileName, lock.Handle());
    if (check.FileFound && !check.Values) ErrorStop(InputPastEnd);
    // A save would write what was misread: lose bytes, or move values to other lines.
    if (AnyMisread(check)) {
      return {ExitFailed,
              {},
              FindingLines(check, SettingsFileName, true) +
                  "zelkora: --set: " + std::string(SettingsFileName) +
                  " does not read as its bytes say, so nothing was written: mend the lines "
                  "above by hand (one value a line, each ended by CR LF), then check it with "
                  "zelkora --check\n",
              false,
              {},
              {}};
    }
    SetupState state;
    if (check.Values) state.SettingsLines = *check.Values;
    const SettingsImage before = state.SettingsLines;
    SettingsAssignments apply(state, check.FileFound);
    for (const Assignment& assignment : assignments) {
      const std::string_view text = assignment.Text;
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) {
        return Refused(assignment.From, {std::string(text), "NAME=VALUE is missing its ="});
      }
      const std::string_view name = text.substr(0, equals);
      const CommandLineCodes value = CodesOfCommandLine(text.substr(equals + 1), charset);
      if (value.NotUtf8 || value.NoCode) {
        return Refused(assignment.From, {std::string(name), WhyNoCodes(value)});
      }
      if (auto refusal = apply.Assign(name, value.Codes)) {
        return Refused(assignment.From, *refusal);
      }
    }
    if (auto refusal = apply.Finish()) return Refused("--set", *refusal);
    if (request.DryRun) {
      OptionsResult result{ExitDone, {}, {}, false, "--dry-run", {}};
      for (int line = 1; line <= SettingsLineCount; ++line) {
        if (state.SettingsLines[line] == before[line]) continue;
        result.Output +=
            SettingName(line) + "=" + ShownText(state.SettingsLines[line], charset) + "\n";
      }
      return result;
    }
    // An unchanged file keeps its inode and times.
    if (check.FileFound &&
        FileHolds(files, process, lock.Handle(), FormatSettings(state.SettingsLines))) {
      return {};
    }
    phase = Phase::Saving;
    if (SaveSettings(state, files, process, lock)) return {};
    // There was no file, and another saver has made one since: again, on that file.
    if (start == MaxStarts) ErrorStop(PermissionDenied);
  }
}

OptionsResult Run(const CommandRequest& request, Charset charset, FileSystem& files,
                  Process& process, const OptionsInput& input, Phase& phase) {
  switch (request.Action) {
    case CommandAction::Show:
      return Show(files, process, charset);
    case CommandAction::Get:
      return Get(request.Values, charset, files, process);
    case CommandAction::Check:
      return Check(request.Values, files, process);
    case CommandAction::ListDoors:
      return ListDoors();
    case CommandAction::Set:
      return Set(request, charset, files, process, input, phase);
    default:
      return UsageError(request.Error);
  }
}

// "VELTRANE.INI: cannot create the new file beside it: Permission denied": what failed, and
// the system's reason where there is one (else the error's own message).
std::string FailureLine(const Failure& failure, Phase phase) {
  std::string line(SettingsFileName);
  if (failure.Step >= 0) {
    line += ": " + std::string(FileStepText(failure.Step)) + ": ";
  } else {
    line += phase == Phase::Reading ? ": cannot be read: " : ": cannot be saved: ";
  }
  const std::string reason = failure.SystemError != 0 ? std::strerror(failure.SystemError) : "";
  line +=
      reason.empty() || reason.starts_with("Unknown error") ? ErrorMessage(failure.Number) : reason;
  if (failure.Number == InputPastEnd) {
    line += " (fewer than " + std::to_string(SettingsLineCount) +
            " values); zelkora --check shows where it goes wrong";
  }
  return line;
}

}  // namespace

Charset ScriptCharset(Charset typed) {
  return typed == Charset::Cp437 ? Charset::Cp437 : Charset::Utf8;
}

OptionsResult UsageError(std::string_view why) {
  return {ExitUsage, {}, "zelkora: " + std::string(why) + "\n", true, {}, {}};
}

OptionsResult RunSettingsOptions(const CommandRequest& request, Charset charset, FileSystem& files,
                                 Process& process, const OptionsInput& input) {
  // A failure of the file stops the command as it stops a run, reported as a command's error.
  Phase phase = Phase::Reading;
  try {
    return Run(request, charset, files, process, input, phase);
  } catch (...) {
    return Failed(ExitErrorStop, FailureLine(CaughtFailure(), phase));
  }
}

}  // namespace zelkora
