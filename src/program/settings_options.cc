#include "program/settings_options.h"

#include <cstdio>
#include <string_view>

#include "cells/failure.h"
#include "program/settings_check.h"
#include "program/settings_names.h"
#include "settings/command_tail.h"
#include "settings/settings_file.h"
#include "settings/settings_save.h"
#include "settings/setup_state.h"

namespace zelkora {
namespace {

OptionsResult Refused(const SetRefusal& refusal) {
  std::string line = "zelkora: --set";
  line += refusal.Setting.empty() ? ": " : " " + refusal.Setting + ": ";
  return {ExitUsage, {}, line + refusal.Why + "\n", false};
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
  return {ExitDone, ShownSettings(state.SettingsLines, charset), {}, false};
}

OptionsResult Check(FileSystem& files, Process& process) {
  const SettingsFindings findings = CheckSettingsFile(files, process);
  const bool clean = findings.FileFound && findings.Report.empty();
  return {clean ? ExitDone : ExitFailed, findings.Report, {}, false};
}

// `assignments`: the words after each --set, in order.
OptionsResult Set(std::span<const std::string> assignments, Charset charset, FileSystem& files,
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

OptionsResult Run(const CommandRequest& request, Charset charset, FileSystem& files,
                  Process& process) {
  switch (request.Action) {
    case CommandAction::Show:
      return Show(files, process, charset);
    case CommandAction::Check:
      return Check(files, process);
    case CommandAction::Set:
      return Set(request.Assignments, charset, files, process);
    default:
      return UsageError(request.Error);
  }
}

}  // namespace

OptionsResult UsageError(std::string_view why) {
  return {ExitUsage, {}, "zelkora: " + std::string(why) + "\n", true};
}

OptionsResult RunSettingsOptions(const CommandRequest& request, Charset charset, FileSystem& files,
                                 Process& process) {
  // A failure of the file stops the command as it stops a run, reported on standard error.
  try {
    return Run(request, charset, files, process);
  } catch (...) {
    return {ExitErrorStop, {}, FailureReportLine(CaughtFailure()) + "\n", false};
  }
}

}  // namespace zelkora
