// The VELTRANE.INI reader over arbitrary bytes, checked against a plain byte-by-byte model of
// the reading rules; and the writer on what the reader gives: the 33 values formatted and read
// again come back as themselves, up to the blanks and tabs that reading trims.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "settings/settings_file.h"
#include "settings/settings_reader.h"
#include "settings/setup_state.h"

namespace zelkora {
namespace {

using Values = std::array<std::string, SettingsLineCount>;

constexpr char EndOfData = 26;

// The reading rules, one byte at a time, as slow and plain as possible.
std::optional<SettingsImage> ModelRead(std::string_view raw) {
  std::string data;
  for (char c : raw.substr(0, raw.find(EndOfData))) {
    if (c != '\0') data += c;
  }
  std::size_t pos = 0;
  const std::size_t end = data.size();
  auto skip_blanks = [&] {
    while (pos < end && data[pos] == ' ') ++pos;
  };
  auto take_line_end = [&] {
    ++pos;  // the carriage return
    if (pos < end && data[pos] == '\n') ++pos;
  };
  Values values;
  for (std::string& value : values) {
    skip_blanks();
    if (pos == end) return std::nullopt;
    if (data[pos] == '"') {
      const std::size_t close = data.find('"', pos + 1);
      if (close == std::string::npos) {
        value = data.substr(pos + 1);
        pos = end;
        continue;
      }
      value = data.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      skip_blanks();
      if (pos < end && data[pos] == ',') {
        ++pos;
      } else if (pos < end && data[pos] == '\r') {
        take_line_end();
      }
      continue;
    }
    while (pos < end) {
      const char c = data[pos];
      if (c == ',') {
        ++pos;
        break;
      }
      if (c == '\r') {
        take_line_end();
        break;
      }
      ++pos;
      if (c == '\n') {
        if (pos < end && data[pos] == '\r') ++pos;
        continue;
      }
      value += c;
    }
    const std::size_t first = value.find_first_not_of(" \t");
    value.erase(0, first == std::string::npos ? value.size() : first);
    const std::size_t last = value.find_last_not_of(' ');
    value.erase(last == std::string::npos ? 0 : last + 1);
  }
  SettingsImage image;
  for (int line = 1; line <= SettingsLineCount; ++line) image[line] = std::move(values[line - 1]);
  return image;
}

bool NeedsQuotes(std::string_view value) {
  return value.find_first_of(",\r\n") != std::string_view::npos;
}

// What a value written without quotes reads back as.
std::string Trimmed(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  value.remove_prefix(first);
  return std::string(value.substr(0, value.find_last_not_of(' ') + 1));
}

// The bytes of one line as written: between quotes when it holds a comma or a line end,
// behind a tab when its first character after the blanks is a quote, else as it is.
std::string WrittenLine(std::string_view value) {
  std::string line;
  const std::size_t first = value.find_first_not_of(' ');
  if (NeedsQuotes(value)) {
    line = '"' + std::string(value) + '"';
  } else if (first != std::string_view::npos && value[first] == '"') {
    line = '\t' + std::string(value);
  } else {
    line = std::string(value);
  }
  return line + "\r\n";
}

void CheckWriterRoundTrip(const SettingsImage& lines) {
  std::string expected_file;
  for (const std::string& line : lines) expected_file += WrittenLine(line);
  const std::string file = FormatSettings(lines);
  FuzzCheck(file == expected_file, "a line not written in its documented form");
  const std::optional<SettingsImage> back = ReadSettingsValues(file);
  FuzzCheck(back.has_value(), "a written file does not read back 33 values");
  for (int line = 1; line <= SettingsLineCount; ++line) {
    const std::string& value = lines[line];
    const std::string expected = NeedsQuotes(value) ? value : Trimmed(value);
    FuzzCheck((*back)[line] == expected, "a written line reads back as another value");
  }
}

// What a reporter was told, and the values, of the bytes fed in pieces of `piece` bytes.
struct Reported : ReaderReporter {
  void Found(ReaderFinding finding, std::uint64_t line) override {
    told.emplace_back(finding, line);
  }
  std::vector<std::pair<ReaderFinding, std::uint64_t>> told;
  std::optional<SettingsImage> values;
};

Reported ReadReporting(std::string_view bytes, std::size_t piece) {
  Reported reported;
  SettingsReader reader;
  reader.ReportTo(reported);
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  reported.values = reader.Finish();
  std::sort(reported.told.begin(), reported.told.end());
  return reported;
}

// Reporting reads the same values, and finds the same whatever the pieces.
void CheckFindings(std::string_view bytes, const std::optional<SettingsImage>& values) {
  const Reported whole = ReadReporting(bytes, bytes.size() + 1);
  FuzzCheck(whole.values == values, "reading with a reporter gives other values");
  for (std::size_t piece : {1, 7}) {
    FuzzCheck(ReadReporting(bytes, piece).told == whole.told,
              "the reader's findings depend on the pieces it is fed");
  }
}

}  // namespace
}  // namespace zelkora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelkora;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<SettingsImage> values = ReadSettingsValues(bytes);
  FuzzCheck(values == ModelRead(bytes), "the reader disagrees with the reading rules");
  if (values) CheckWriterRoundTrip(*values);
  CheckFindings(bytes, values);
  return 0;
}
