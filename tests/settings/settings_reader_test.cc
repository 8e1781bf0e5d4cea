// The reading rules of VELTRANE.INI, over byte fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_reader.h"
#include "support/settings_text.h"

namespace zelkora {
namespace {

using namespace std::string_literals;  // "\0" inside fixtures needs ""s

// The values read from `bytes` followed by 33 filler lines: the values the case expects,
// then the filler, so that a case that eats or adds a value shows.
std::vector<std::string> LeadingValues(const std::string& bytes, std::size_t count) {
  // The 33 filler lines alone are enough to complete a read, so a case can hold fewer than 33
  // values and still not stop with error 62. They follow `bytes` directly, so a case must close
  // its last value itself or it would run into the first FILLER.
  auto values = ReadSettingsValues(bytes + Lines(33, "FILLER"));
  // A failed read becomes a one-entry list that matches no expectation, so the case fails with a
  // readable mismatch instead of dereferencing an empty optional.
  if (!values) return {"<62>"};
  // One value past `count` is copied, the one that must be FILLER. The result holds 33 values, so
  // `count` may be at most 32.
  return std::vector<std::string>(values->begin(), values->begin() + count + 1);
}

struct ValueCase {
  const char* name;
  // A std::string rather than a char pointer, because the fixtures with NUL bytes would otherwise
  // end at the first one.
  std::string bytes;
  std::vector<std::string> values;
};

const ValueCase ValueCases[] = {
    {"a line is a value", "VELT123\r\nNODE\r\n", {"VELT123", "NODE"}},
    {"a CR alone ends the line", "A\rB\r\n", {"A", "B"}},
    {"a comma ends a value", "A,B\r\n", {"A", "B"}},
    {"a line feed inside a value is dropped", "A\nB\r\n", {"AB"}},
    {"a CR right after a dropped line feed is dropped too", "A\n\rB\r\n", {"AB"}},
    {"only one CR after a dropped line feed is dropped", "A\n\r\rB\r\n", {"A", "B"}},
    {"line feeds in a row drop the CR after them", "A\n\n\rB\r\n", {"AB"}},
    {"a line feed at the start of a line is dropped", "\nA\r\n", {"A"}},
    {"NUL is dropped inside a value and in a line end", "A\0B\r\0\nC\r\n"s, {"AB", "C"}},
    {"NUL between a line feed and a CR keeps the CR dropped", "A\n\0\rB\r\n"s, {"AB"}},
    {"NUL before a value is dropped", "\0\0A\r\n"s, {"A"}},
    {"leading blanks and tabs are trimmed", "  \t x\r\n", {"x"}},
    {"trailing blanks are trimmed", "x  \r\n", {"x"}},
    {"a trailing tab stays", "x\t\r\n", {"x\t"}},
    {"inner blanks stay", "C:\\MY DIR\\\r\n", {"C:\\MY DIR\\"}},
    {"an empty line and a line of blanks are empty", "\r\n   \r\n", {"", ""}},
    {"a quoted value keeps commas, line ends and its blanks",
     "\"  a,b\r\nc  \"\r\n",
     {"  a,b\r\nc  "}},
    {"blanks before the opening quote are skipped", "   \"x\"\r\n", {"x"}},
    {"blanks and a comma after the closing quote are consumed", "\"a\"  ,b\r\n", {"a", "b"}},
    {"a character after the closing quote begins the next value", "\"a\"b\r\n", {"a", "b"}},
    {"a line feed after the closing quote begins the next value", "\"a\"\nb\r\n", {"a", "b"}},
    {"a quote after a tab is part of the value", "\t\"x\"\r\n", {"\"x\""}},
    {"a quote inside a value is part of it", "A\"B\r\n", {"A\"B"}},
    {"an empty quoted value", "\"\"\r\n", {""}},
    {"a NUL inside quotes is dropped", "\"a\0b\"\r\n"s, {"ab"}},
    {"a long value", std::string(100000, 'x') + "\r\n", {std::string(100000, 'x')}},
    {"high bytes are ordinary", "\xb0\xdb\xff\r\n", {"\xb0\xdb\xff"}},
};

TEST(SettingsReaderTest, ReadsEachRule) {
  for (const ValueCase& c : ValueCases) {
    std::vector<std::string> expected = c.values;
    // If a case yields one value too many, the extra stands here instead of FILLER; if it swallows
    // a line end, its last value has FILLER glued on or is missing.
    expected.push_back("FILLER");
    EXPECT_EQ(LeadingValues(c.bytes, c.values.size()), expected) << c.name;
  }
}

struct EndCase {
  const char* name;
  std::string bytes;
  bool reads;  // false: error 62
};

// What counts is whether the 33rd value begins, not whether it ends. After 32 lines, three blanks
// are skipped and the data is over, so the read fails; a tab is not skipped there, so it begins a
// value and the read succeeds.
const EndCase EndCases[] = {
    {"33 lines", Lines(33), true},
    {"33 lines, the last without CR LF", Lines(32) + "L", true},
    {"more than 33 lines", Lines(40) + "\x1a\0junk"s, true},
    {"an empty file", "", false},
    {"32 lines", Lines(32), false},
    {"32 lines, then blanks only", Lines(32) + "   ", false},
    {"32 lines, then a tab: the 33rd value began", Lines(32) + "\t", true},
    {"32 lines, then an unclosed quote", Lines(32) + "\"abc", true},
    {"byte 26 before the 33rd value", Lines(32) + "\x1a" + "L\r\n", false},
    {"byte 26 inside a quoted value ends the data", Lines(20) + "\"ab\x1a\"\r\n" + Lines(12),
     false},
    {"byte 26 right after the 33rd value began", Lines(32) + "L\x1a", true},
    {"NUL bytes only", std::string(100, '\0'), false},
};

TEST(SettingsReaderTest, StopsWithError62WhenTheDataEndsBeforeThe33rdValue) {
  for (const EndCase& c : EndCases) {
    EXPECT_EQ(ReadSettingsValues(c.bytes).has_value(), c.reads) << c.name;
  }
  // Line feeds are dropped and end nothing, so these 33 lines become a single value of 33 letters
  // and the other 32 are missing.
  std::string lf_only;
  for (int n = 0; n < 33; ++n) lf_only += "L\n";
  EXPECT_FALSE(ReadSettingsValues(lf_only)) << "line feeds alone make one long value";
  auto last = ReadSettingsValues(Lines(32) + "  LAST  ");
  ASSERT_TRUE(last);
  // The index counts from 1, so 33 is the last value. It is trimmed at both ends although no line
  // end closes it.
  EXPECT_EQ((*last)[33], "LAST");
}

// The rules applied the plain way: the whole data cleaned first, one value at a time.
std::optional<std::vector<std::string>> ReferenceRead(std::string data) {
  // The cut comes before any parsing, so byte 26 ends the data even between quotes. Without one,
  // find gives npos and substr keeps everything.
  data = data.substr(0, data.find('\x1a'));
  // With NULs gone first, they cannot separate a line feed from the CR after it: "A\n\0\rB" is
  // read as "A\n\rB" and gives "AB".
  std::erase(data, '\0');
  const std::size_t n = data.size();
  std::size_t i = 0;
  std::vector<std::string> values;
  while (values.size() < 33) {
    while (i < n && data[i] == ' ') ++i;
    // Only blanks were left, so no further value begins and fewer than 33 were found.
    if (i == n) return std::nullopt;
    std::string value;
    // Only blanks were skipped above, so a quote after a tab does not get here and stays part of a
    // plain value.
    if (data[i] == '"') {
      std::size_t close = data.find('"', i + 1);
      if (close == std::string::npos) close = n;  // unclosed: the value runs to the end
      value = data.substr(i + 1, close - i - 1);
      // For an unclosed quote `close` is n, and close + 1 would point past the end.
      i = std::min(close + 1, n);
      while (i < n && data[i] == ' ') ++i;
      // Only one comma or one line end belongs to the quoted value. Anything else stays for the
      // next one: in "\"a\"\nb" the line feed begins the next value, is dropped there, and leaves
      // "b".
      if (i < n && data[i] == ',') {
        ++i;
      } else if (i < n && data[i] == '\r') {
        ++i;
        // The LF must go with its CR. Left behind, it would begin a value of its own, and 32
        // complete lines would pass as 33 values.
        if (i < n && data[i] == '\n') ++i;
      }
    } else {
      bool after_line_feed = false;
      for (; i < n; ++i) {
        char c = data[i];
        if (c == '\n' || (c == '\r' && after_line_feed)) {
          // A dropped line feed arms the flag and a dropped CR clears it. In "A\n\r\rB" the first
          // CR is dropped, and the second ends the value "A".
          after_line_feed = c == '\n';
          continue;
        }
        after_line_feed = false;
        if (c == ',') {
          ++i;
          break;
        }
        if (c == '\r') {
          ++i;
          if (i < n && data[i] == '\n') ++i;
          break;
        }
        value += c;
      }
      // Tabs are trimmed in front only, so "x\t" keeps its tab. A value of nothing but blanks and
      // tabs gives npos here, which erases it all.
      value.erase(0, value.find_first_not_of(" \t"));
      std::size_t last = value.find_last_not_of(' ');
      value.resize(last == std::string::npos ? 0 : last + 1);
    }
    values.push_back(value);
  }
  return values;
}

std::string RandomData(std::mt19937& random) {
  static const std::string pieces[] = {"\r\n", "\r\n", "\r\n", ",", "\"", " ",    "\t",
                                       "\n",   "\r",   "\0"s,  "x", "yz", "\xe9", "  "};
  std::string data;
  // Five of the fourteen pieces can end a value outside quotes. At about 110 pieces on average
  // that makes some 39 ends, close enough to 33 that both outcomes occur often.
  int count = std::uniform_int_distribution<int>(0, 220)(random);
  for (int n = 0; n < count; ++n) {
    // Byte 26 is kept rare, as it cuts off everything after it and would otherwise make most reads
    // fail.
    if (random() % 400 == 0) {
      data += '\x1a';
    } else {
      data += pieces[random() % std::size(pieces)];
    }
  }
  return data;
}

TEST(SettingsReaderTest, AgreesWithThePlainRulesAndWithItselfFedInPieces) {
  // The fixed seed makes a failing trial come back on the next run.
  std::mt19937 random(20240601);
  int read = 0;
  int stopped = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string data = RandomData(random);
    auto values = ReadSettingsValues(data);
    auto reference = ReferenceRead(data);
    // This must hold before the values are compared, since `*reference` is read whenever `values`
    // is set.
    ASSERT_EQ(values.has_value(), reference.has_value()) << testing::PrintToString(data);
    if (values) {
      ASSERT_EQ(std::vector<std::string>(values->begin(), values->end()), *reference)
          << testing::PrintToString(data);
      ++read;
    } else {
      ++stopped;
    }

    // The constructor argument is the full size or 0 at random, and the result must be the same
    // with either.
    SettingsReader pieces(random() % 2 ? data.size() : 0);
    std::size_t at = 0;
    while (at < data.size()) {
      // Pieces of 1 to 7 bytes put boundaries inside CR LF pairs, quoted values and runs of
      // blanks, where the reader has to carry its state over.
      std::size_t length = std::min<std::size_t>(data.size() - at, 1 + random() % 7);
      // Feeding stops at the first false, yet Finish must still give the same answer as the read
      // in one go.
      if (!pieces.Feed(std::string_view(data).substr(at, length))) break;
      at += length;
    }
    ASSERT_EQ(pieces.Finish(), values) << testing::PrintToString(data);
  }
  // Both outcomes must be well represented for the comparison to mean anything.
  EXPECT_GT(read, 1000);
  EXPECT_GT(stopped, 1000);
}

// What a reporter is told, one finding and line per entry, in the order told.
class ToldFindings : public ReaderReporter {
 public:
  void Found(ReaderFinding finding, std::uint64_t line) override {
    // Repeats are kept, so a finding told twice fails the comparison.
    told.push_back({finding, line});
  }
  std::vector<std::pair<ReaderFinding, std::uint64_t>> told;
};

// `piece` must be at least 1, or the feeding loop would not advance.
std::vector<std::pair<ReaderFinding, std::uint64_t>> FindingsOf(const std::string& bytes,
                                                                std::size_t piece) {
  SettingsReader reader;
  ToldFindings findings;
  reader.ReportTo(findings);
  // The result of Feed is ignored on purpose: bytes after the 33rd value or after a byte 26 must
  // still reach the reader to be reported.
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  reader.Finish();
  // Sorting by finding, then line, makes the order of telling irrelevant, so a case with several
  // findings must list them in the order of the enumerators.
  std::sort(findings.told.begin(), findings.told.end());
  return findings.told;
}

// Each finding once, at the line where it is first met, whatever the pieces: a CR LF or a
// byte 26 split between two pieces included.
TEST(SettingsReaderTest, ReportsWhatItDropsAndWhere) {
  using enum ReaderFinding;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::pair<ReaderFinding, std::uint64_t>> findings;
  } cases[] = {
      {"a written file", Lines(33), {}},
      {"a final byte 26", Lines(33) + "\x1a", {{FinalEndOfData, 34}}},
      {"a byte order mark", "\xEF\xBB\xBF" + Lines(33), {{ByteOrderMark, 1}}},
      {"half a byte order mark", "\xEF\xBB" + Lines(33), {}},
      {"lines ended by a CR alone", Lines(2) + "A\rB\r" + Lines(29), {{LoneCr, 3}}},
      {"leading blanks, a tab, and the tab a save writes before a quote",
       Lines(2) + "  A\r\n" + "\tB\r\n" + "\t\"Q\r\n" + Lines(28),
       {{LeadingSpace, 3}}},
      {"the tab a save writes, alone", Lines(2) + "\t\"Q\r\n" + Lines(30), {}},
      {"a tab alone as a value", Lines(2) + "\t\r\n" + Lines(30), {{LeadingSpace, 3}}},
      {"blanks before a quoted value", Lines(2) + "  \"A\"\r\n" + Lines(30), {}},
      {"a tab after the first line", Lines(5) + "\tB\r\n" + Lines(27), {{LeadingSpace, 6}}},
      {"nuls in a value, before one and between quotes",
       Lines(2) + "A\0B\r\n"s + " \0\"Q\0\"\r\n"s + Lines(29),
       {{Nul, 3}}},
      {"a nul where a value may start", Lines(4) + "\0\0A\r\n"s + Lines(28), {{Nul, 5}}},
      {"a nul after the values",
       Lines(33) + "x\0"s,
       {{Nul, 34}, {AfterValues, 34}, {OpenLastLine, 34}}},
      {"lone lfs, inside quotes too",
       Lines(1) + "\"A\nB\"\r\n" + "C\nD\r\n" + Lines(30),
       {{LoneLf, 2}}},
      {"data after the values", Lines(33) + "\r\nmore\r\n", {{AfterValues, 34}}},
      {"the 33rd value ended by a comma",
       Lines(32) + "L,\n",
       {{LoneLf, 33}, {AfterValues, 33}, {OpenLastLine, 33}}},
      {"bytes after a byte 26", Lines(33) + "\x1a" + "x\r\n", {{AfterEndOfData, 34}}},
      {"a byte 26 inside the values", Lines(3) + "\x1a" + Lines(30), {{AfterEndOfData, 4}}},
      {"a byte 26 that ends the data early", Lines(3) + "\x1a", {{FinalEndOfData, 4}}},
      {"no CR LF at the end", Lines(32) + "L", {{OpenLastLine, 33}}},
      {"a CR alone at the end", Lines(32) + "L\r", {{OpenLastLine, 33}}},
      {"no data", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One more than the size feeds all bytes in a single piece and is never 0, even for the case
    // without data.
    EXPECT_EQ(FindingsOf(c.bytes, c.bytes.size() + 1), c.findings);
    for (std::size_t piece : {1, 2, 3}) EXPECT_EQ(FindingsOf(c.bytes, piece), c.findings) << piece;
  }
}

}  // namespace
}  // namespace zelkora
