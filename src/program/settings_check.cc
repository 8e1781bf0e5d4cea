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

struct Finding {
  std::uint64_t Line;
  std::string Text;
};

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

// What the reader dropped or stopped at, in the order a line's findings are listed.
constexpr struct {
  ReaderFinding Finding;
  std::string_view Text;
} DropTexts[] = {
    {ReaderFinding::Nul, "a NUL byte (the reader drops it)"},
    {ReaderFinding::LoneLf,
     "a line ends in LF alone, not CR LF (the reader takes such lines as one)"},
    {ReaderFinding::AfterValues, "data after the 33rd value (the next save drops it)"},
    {ReaderFinding::AfterEndOfData,
     "a byte 26 before the end of the file (the reader stops there)"},
    {ReaderFinding::OpenLastLine, "the last line does not end in CR LF"},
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
      if (lines_[i] != NoLine) findings.push_back({lines_[i], std::string(DropTexts[i].Text)});
    }
  }

 private:
  std::uint64_t lines_[std::size(DropTexts)] = {};
};

bool IsDirectory(std::string_view value) {
  return !value.empty() && value.back() == '\\';
}

// The settings a complete run would not have written, at the physical line each starts on.
void CheckValues(const SettingsImage& lines, const SettingsSizes& start_lines,
                 std::vector<Finding>& findings) {
  auto report = [&](int line, const std::string& text) {
    findings.push_back({start_lines[static_cast<std::size_t>(line - 1)], text});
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
    if (!entry.starts_with(code) || entry.find('|', code.size()) == std::string::npos ||
        !IsDirectory(entry)) {
      report(door.SettingsLine(),
             SettingName(door.SettingsLine()) + " is not " + code + "CFG|DIRECTORY\\");
    }
  }
  if (!any_door) report(FirstDoorLine, "no door takes part (a run keeps at least one)");
}

}  // namespace

SettingsFindings CheckSettingsFile(FileSystem& files, Process& process) {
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
  const bool found = ScanSettingsFile(files, process, scan);
  if (!found) return {false, std::string(SettingsFileName) + ": no such file\n"};

  std::vector<Finding> findings;
  const std::optional<SettingsImage> values = reader.Finish();
  if (const std::optional<LineShift>& shift = reader.FirstShift()) {
    findings.push_back({shift->Line, "reading runs past this line at " + CauseName(shift->Cause) +
                                         ": the values after it move to other settings lines"});
  }
  if (!values) {
    findings.push_back({reader.LastLine(), "the data ends after " +
                                               std::to_string(reader.ValuesRead()) + " of " +
                                               std::to_string(SettingsLineCount) +
                                               " values (a run stops: Input past end of file)"});
  } else {
    CheckValues(*values, reader.StartLines(), findings);
  }
  drops.Report(findings);
  // By line, each line's findings in the order found (std::sort allocates nothing).
  std::vector<std::size_t> order(findings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return findings[a].Line != findings[b].Line ? findings[a].Line < findings[b].Line : a < b;
  });
  std::string report;
  for (const std::size_t i : order) {
    const Finding& finding = findings[i];
    report += std::string(SettingsFileName) + ":" + std::to_string(finding.Line) + ": " +
              finding.Text + "\n";
  }
  return {true, report};
}

}  // namespace zelkora
