#include "program/settings_options.h"

#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "cells/failure.h"
#include "program/settings_check.h"
#include "program/settings_names.h"
#include "settings/command_tail.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "settings/setup_state.h"

namespace zelkora {
namespace {

constexpr std::string_view ShowOption = "--show";
constexpr std::string_view CheckOption = "--check";
constexpr std::string_view SetOption = "--set";
constexpr int UsageStatus = 2;
constexpr int StopStatus = 255;  // as a run's error stop

OptionsResult UsageError(std::string why) {
  return {UsageStatus, {}, "zelkora: " + why + "\n", true};
}

OptionsResult Refused(const SetRefusal& refusal) {
  std::string line = "zelkora: --set";
  line += refusal.Setting.empty() ? ": " : " " + refusal.Setting + ": ";
  return {UsageStatus, {}, line + refusal.Why + "\n", false};
}

std::string WhyNoCodes(const CommandLineCodes& value) {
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

OptionsResult Show(FileSystem& files, Process& process, Charset charset) {
  SetupState state;
  LoadSettings(state, files, process);
  return {0, ShownSettings(state.SettingsLines, charset), {}, false};
}

OptionsResult Check(FileSystem& files, Process& process) {
  const SettingsFindings findings = CheckSettingsFile(files, process);
  const bool clean = findings.FileFound && findings.Report.empty();
  return {clean ? 0 : 1, findings.Report, {}, false};
}

// `assignments`: the words after each --set, in order.
OptionsResult Set(std::span<const std::string_view> assignments, Charset charset, FileSystem& files,
                  Process& process) {
  SetupState state;
  const bool had_file = LoadSettings(state, files, process);
  SettingsAssignments apply(state, had_file);
  for (const std::string_view assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
      return Refused({std::string(assignment), "NAME=VALUE is missing its ="});
    }
    const std::string_view name = assignment.substr(0, equals);
    const CommandLineCodes value = CodesOfCommandLine(assignment.substr(equals + 1), charset);
    if (value.NotUtf8 || value.NoCode) return Refused({std::string(name), WhyNoCodes(value)});
    if (auto refusal = apply.Assign(name, value.Codes)) return Refused(*refusal);
  }
  if (auto refusal = apply.Finish()) return Refused(*refusal);
  SaveSettings(state, files, process);
  return {};
}

OptionsResult Run(std::span<const std::string> words, Charset charset, FileSystem& files,
                  Process& process) {
  const std::string_view first = words.front();
  if (first == ShowOption || first == CheckOption) {
    if (words.size() > 1) return UsageError(std::string(first) + " is given alone");
    return first == ShowOption ? Show(files, process, charset) : Check(files, process);
  }
  std::vector<std::string_view> assignments;
  for (std::size_t i = 0; i < words.size(); i += 2) {
    if (words[i] != SetOption) {
      return UsageError("'" + words[i] +
                        "' cannot go with these options: --show and --check are given alone, "
                        "and only --set NAME=VALUE may be repeated");
    }
    if (i + 1 == words.size()) return UsageError("--set needs NAME=VALUE");
    assignments.push_back(words[i + 1]);
  }
  return Set(assignments, charset, files, process);
}

}  // namespace

bool NamesSettingsOption(std::span<const std::string> words) {
  for (const std::string& word : words) {
    if (word == ShowOption || word == CheckOption || word == SetOption) return true;
  }
  return false;
}

OptionsResult RunSettingsOptions(std::span<const std::string> words, Charset charset,
                                 FileSystem& files, Process& process) {
  // A failure of the file stops the command as it stops a run, reported on standard error.
  try {
    return Run(words, charset, files, process);
  } catch (const Failure& failure) {
    return {StopStatus, {}, FailureReportLine(failure) + "\n", false};
  } catch (const std::bad_alloc&) {
    return {StopStatus,
            {},
            FailureReportLine(Failure{OutOfMemory, SourceLocation::current()}) + "\n",
            false};
  }
}

}  // namespace zelkora
