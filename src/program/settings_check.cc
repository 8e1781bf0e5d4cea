#include "program/settings_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "program/settings_names.h"
#include "screens/door_catalogue.h"
#include "settings/command_tail.h"
#include "settings/settings_file.h"
#include "settings/settings_format.h"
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

// What the bytes hold besides the values: found in one pass over the whole file.
class ByteFacts {
 public:
  // `values_end`: where the 33rd value's reading stopped, once known (it is by the time the
  // piece that holds it is taken).
  void Take(std::string_view bytes, std::optional<std::uint64_t> values_end) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == Nul) {  // a run at once: a file may hold little else
        const char* const from = bytes.data() + i;
        const std::size_t run =
            static_cast<std::size_t>(PastNuls(from, bytes.data() + bytes.size()) - from);
        TakeNuls(run, values_end);
        i += run - 1;
        continue;
      }
      const std::uint64_t line = lines_.Line();
      if (!data_ended_) {
        if (c == EndOfData) {
          data_ended_ = true;
          end_of_data_ = offset_;
          end_of_data_line_ = line;
        } else {
          if (c == Nul && nul_line_ == NoLine) nul_line_ = line;
          if (c == Lf && !lines_.AfterCr() && lone_lf_line_ == NoLine) lone_lf_line_ = line;
          if (values_end && offset_ >= *values_end && follows_line_ == NoLine) {
            // The LF of the 33rd value's CR LF is part of its line end.
            if (!(offset_ == *values_end && c == Lf && lines_.AfterCr())) follows_line_ = line;
          }
          last_data_line_ = line;
          data_size_ = offset_ + 1;
          ends_with_crlf_ = c == Lf && lines_.AfterCr();
        }
      }
      lines_.Count(std::string_view(&c, 1));
      ++offset_;
    }
  }

  // `count` NUL bytes next, as Take would take them one by one.
  void TakeNuls(std::uint64_t count, std::optional<std::uint64_t> values_end) {
    if (count == 0) return;
    if (!data_ended_) {
      const std::uint64_t line = lines_.Line();
      if (nul_line_ == NoLine) nul_line_ = line;
      if (values_end && offset_ + count > *values_end && follows_line_ == NoLine) {
        follows_line_ = line;
      }
      last_data_line_ = line;
      data_size_ = offset_ + count;
      ends_with_crlf_ = false;
    }
    lines_.Count(std::string_view("", 1));
    offset_ += count;
  }

  void Report(std::vector<Finding>& findings) const {
    if (nul_line_ != NoLine) findings.push_back({nul_line_, "a NUL byte (the reader drops it)"});
    if (lone_lf_line_ != NoLine) {
      findings.push_back({lone_lf_line_,
                          "a line ends in LF alone, not CR LF (the reader takes "
                          "such lines as one)"});
    }
    if (follows_line_ != NoLine) {
      findings.push_back({follows_line_, "data after the 33rd value (the next save drops it)"});
    }
    if (data_ended_ && end_of_data_ + 1 != offset_) {
      findings.push_back({end_of_data_line_,
                          "a byte 26 before the end of the file (the reader "
                          "stops there)"});
    }
    if (data_size_ > 0 && !ends_with_crlf_) {
      findings.push_back({last_data_line_, "the last line does not end in CR LF"});
    }
  }

  // The physical line of the data's last byte (1 when there is none).
  std::uint64_t LastDataLine() const { return last_data_line_; }

 private:
  PhysicalLines lines_;
  std::uint64_t offset_ = 0;
  bool data_ended_ = false;  // a byte 26 was met
  std::uint64_t end_of_data_ = 0;
  std::uint64_t end_of_data_line_ = NoLine;
  std::uint64_t nul_line_ = NoLine;
  std::uint64_t lone_lf_line_ = NoLine;
  std::uint64_t follows_line_ = NoLine;
  std::uint64_t last_data_line_ = 1;
  std::uint64_t data_size_ = 0;
  bool ends_with_crlf_ = false;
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
  if (lines[1].empty()) report(1, "network-id is empty");
  const bool hub = lines[2] == HubRole;
  if (!hub && lines[2] != NodeRole) report(2, "role is neither NODE nor HUB");
  for (int line = 3; line <= 5; ++line) {
    if (lines[line].empty()) {
      report(line, SettingName(line) + " is empty");
    } else if (!IsDirectory(lines[line])) {
      report(line, SettingName(line) + " does not end in a backslash");
    }
  }
  const std::string& hub_directory = lines[6];
  if (!hub && !hub_directory.empty()) report(6, "hub-directory is set on a node");
  if (hub) {
    // A hub run's tail is longer than 3 characters, and a backslash ends it.
    if (hub_directory.empty()) {
      report(6, "hub-directory is empty on a hub");
    } else if (hub_directory.size() < 4 || !IsDirectory(hub_directory)) {
      report(6, "hub-directory is not a hub run's: more than 3 characters and a backslash");
    }
  }
  bool any_door = false;
  for (const CatalogueDoor& door : DoorCatalogue) {
    const std::string& entry = lines[door.SettingsLine];
    if (entry.empty()) continue;
    any_door = true;
    const std::string code = std::string(door.Code) + "|";
    if (!entry.starts_with(code) || entry.find('|', code.size()) == std::string::npos ||
        !IsDirectory(entry)) {
      report(door.SettingsLine,
             SettingName(door.SettingsLine) + " is not " + code + "CFG|DIRECTORY\\");
    }
  }
  if (!any_door) report(7, "no door takes part (a run keeps at least one)");
}

}  // namespace

SettingsFindings CheckSettingsFile(FileSystem& files, Process& process) {
  SettingsReader reader;
  ByteFacts facts;
  bool reading = true;
  std::optional<std::uint64_t> values_end;
  SettingsScan scan;
  scan.Begin = [&] {
    reader = SettingsReader();
    reader.TrackLines();
    facts = ByteFacts();
    reading = true;
    values_end.reset();
  };
  auto read = [&](auto feed) {
    if (!reading) return;
    reading = feed();
    if (!reading && reader.ValuesRead() == SettingsLineCount) values_end = reader.BytesRead();
  };
  scan.Take = [&](std::string_view bytes) {
    read([&] { return reader.Feed(bytes); });
    facts.Take(bytes, values_end);
    return true;  // every byte counts
  };
  scan.TakeNuls = [&](std::uint64_t count) {
    read([&] { return reader.FeedNuls(count); });
    facts.TakeNuls(count, values_end);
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
    findings.push_back({facts.LastDataLine(), "the data ends after " +
                                                  std::to_string(reader.ValuesRead()) +
                                                  " of 33 values (a run stops: Input past end of "
                                                  "file)"});
  } else {
    CheckValues(*values, reader.StartLines(), findings);
  }
  facts.Report(findings);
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
