#include "program/settings_check.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "program/settings_names.h"
#include "screens/door_catalogue.h"
#include "settings/command_tail.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "settings/settings_lines.h"
#include "settings/settings_reader.h"

namespace zelkora {
namespace {

constexpr std::uint64_t NoLine = 0;
constexpr std::uint64_t NoShift = UINT64_MAX;

using Finding = CheckFinding;

// Whatever is not Cr, Lf or Quote is named as a comma, so a further cause of a shift would need
// its own case here.
std::string CauseName(char cause) {
  switch (cause) {
    case Cr:
      return "a CR without its LF";
    case Lf:
      return "an LF without a CR before it";
    case Quote:
      return "a double quote";
    default:
      return "a comma outside double quotes";
  }
}

// What the reader dropped or stopped at, in the order a line's findings are listed, and
// whether it misreads the file.
constexpr struct {
  ReaderFinding Finding;
  std::string_view Text;
  bool Misread;
} DropTexts[] = {
    {ReaderFinding::ByteOrderMark,
     "a UTF-8 byte order mark (the reader takes it as part of network-id)", true},
    {ReaderFinding::Nul, "a NUL byte (the reader drops it)", true},
    // A run writes a directory's leading blanks as typed, and every reader drops them: a save
    // writes the value as read, and no setting changes.
    {ReaderFinding::LeadingSpace,
     "a value starts with blanks or a tab (the reader drops them; a save writes it without)",
     false},
    {ReaderFinding::LoneLf,
     "a line ends in LF alone, not CR LF (the reader takes such lines as one)", true},
    {ReaderFinding::LoneCr,
     "a line ends in CR alone, not CR LF (the values read in place; a save writes CR LF)", false},
    {ReaderFinding::AfterValues, "data after the 33rd value (the next save drops it)", true},
    {ReaderFinding::AfterEndOfData, "a byte 26 before the end of the file (the reader stops there)",
     true},
    {ReaderFinding::FinalEndOfData, "a Ctrl-Z after the last line (the next save drops it)", false},
    {ReaderFinding::OpenLastLine, "the last line does not end in CR LF", false},
};

// Keeps the line of each finding the reader reports.
class Drops : public ReaderReporter {
 public:
  void Found(ReaderFinding finding, std::uint64_t line) override {
    for (std::size_t i = 0; i < std::size(DropTexts); ++i) {
      if (DropTexts[i].Finding == finding) lines_[i] = line;
    }
  }

  void Report(std::vector<Finding>& findings) const {
    for (std::size_t i = 0; i < std::size(DropTexts); ++i) {
      if (lines_[i] != NoLine) {
        findings.push_back({lines_[i], std::string(DropTexts[i].Text), DropTexts[i].Misread});
      }
    }
  }

 private:
  std::uint64_t lines_[std::size(DropTexts)] = {};
};

bool IsDirectory(std::string_view value) {
  return !value.empty() && value.back() == '\\';
}

// The settings a complete run would not have written, at the physical line each starts on.
// Values on or after `shifted` (the first line where reading ran past its line) stand on
// other lines than their own: they are the shift's consequence, not judged one by one.
void CheckValues(const SettingsImage& lines, const SettingsSizes& start_lines,
                 std::uint64_t shifted, std::vector<Finding>& findings) {
  auto judged = [&](int line) { return start_lines[static_cast<std::size_t>(line - 1)] < shifted; };
  auto report = [&](int line, const std::string& text) {
    if (judged(line))
      findings.push_back({start_lines[static_cast<std::size_t>(line - 1)], text, false});
  };
  if (lines[NetworkIdLine].empty()) report(NetworkIdLine, "network-id is empty");
  const bool hub = lines[RoleLine] == HubRole;
  if (!hub && lines[RoleLine] != NodeRole) report(RoleLine, "role is neither NODE nor HUB");
  for (const SettingsLineRow& row : SettingsLineTable) {
    if (row.Kind != SettingKind::Directory) continue;
    if (lines[row.Line].empty()) {
      report(row.Line, std::string(row.Name) + " is empty");
    } else if (!IsDirectory(lines[row.Line])) {
      report(row.Line, std::string(row.Name) + " does not end in a backslash");
    }
  }
  const std::string& hub_directory = lines[HubDirectoryLine];
  if (!hub && !hub_directory.empty()) report(HubDirectoryLine, "hub-directory is set on a node");
  if (hub) {
    // A hub run's tail makes a hub run by its length, and a backslash ends it: the line, the
    // tail with that backslash, is as long as the tail would have to be.
    if (hub_directory.empty()) {
      report(HubDirectoryLine, "hub-directory is empty on a hub");
    } else if (!HubModeFor(hub_directory) || !IsDirectory(hub_directory)) {
      report(HubDirectoryLine,
             "hub-directory is not a hub run's: more than 3 characters and a backslash");
    }
  }
  bool any_door = false;
  for (const CatalogueDoor& door : DoorCatalogue) {
    const std::string& entry = lines[door.SettingsLine()];
    if (entry.empty()) continue;
    any_door = true;
    const std::string code = std::string(door.Code) + "|";
    const std::size_t bar = entry.find(DoorFieldSeparator, code.size());
    if (!entry.starts_with(code) || bar == std::string::npos || !IsDirectory(entry)) {
      report(door.SettingsLine(),
             SettingName(door.SettingsLine()) + " is not " + code + "CFG|DIRECTORY\\");
    } else if (entry.find(DoorFieldSeparator, bar + 1) != std::string::npos) {
      report(door.SettingsLine(), SettingName(door.SettingsLine()) +
                                      " has more than three fields (a | in its CFG name or "
                                      "directory splits it)");
    }
  }
  // Doors past a shift are not judged, so none found among them says nothing.
  if (!any_door && shifted == NoShift) {
    report(FirstDoorLine, "no door takes part (a run keeps at least one)");
  }
}

}  // namespace

SettingsCheck CheckSettings(FileSystem& files, Process& process, std::string_view path,
                            int locked) {
  SettingsReader reader;
  Drops drops;
  SettingsScan scan;
  scan.Begin = [&] {  // again from the start when the file changed while it was read
    reader = SettingsReader();
    drops = Drops();
    reader.ReportTo(drops);
  };
  scan.Take = [&](std::string_view bytes) {
    reader.Feed(bytes);
    return true;  // every byte counts
  };
  scan.TakeNuls = [&](std::uint64_t count) {
    reader.FeedNuls(count);
    return true;
  };
  SettingsCheck check;
  check.FileFound = ScanSettingsFile(files, process, scan, path, locked);
  if (!check.FileFound) return check;

  std::vector<Finding>& findings = check.Findings;
  check.Values = reader.Finish();
  std::uint64_t shifted = NoShift;
  if (const std::optional<LineShift>& shift = reader.FirstShift()) {
    shifted = shift->Line;
    findings.push_back({shift->Line,
                        "reading runs past this line at " + CauseName(shift->Cause) +
                            ": the values after it move to other settings lines",
                        true});
  }
  if (!check.Values) {
    findings.push_back({reader.LastLine(),
                        "the data ends after " + std::to_string(reader.ValuesRead()) + " of " +
                            std::to_string(SettingsLineCount) +
                            " values (a run stops: Input past end of file)",
                        true});
  } else {
    CheckValues(*check.Values, reader.StartLines(), shifted, findings);
  }
  drops.Report(findings);
  // By line, each line's findings in the order found (std::sort of their places allocates
  // nothing beyond the vector of places).
  std::vector<std::size_t> order(findings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return findings[a].Line != findings[b].Line ? findings[a].Line < findings[b].Line : a < b;
  });
  std::vector<Finding> sorted;
  sorted.reserve(findings.size());
  for (const std::size_t i : order) sorted.push_back(std::move(findings[i]));
  findings = std::move(sorted);
  return check;
}

std::string FindingLines(const SettingsCheck& check, std::string_view name, bool misread_only) {
  std::string report;
  for (const Finding& finding : check.Findings) {
    if (misread_only && !finding.Misread) continue;
    report += std::string(name) + ":" + std::to_string(finding.Line) + ": " + finding.Text + "\n";
  }
  return report;
}

bool AnyMisread(const SettingsCheck& check) {
  return std::ranges::any_of(check.Findings, [](const Finding& f) { return f.Misread; });
}

}  // namespace zelkora
