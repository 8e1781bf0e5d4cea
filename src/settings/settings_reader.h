// The reader of VELTRANE.INI's values over bytes fed in pieces of any size, so that a file
// is read in one pass through a fixed buffer. Each value starts where the previous one
// stopped. Rules: blanks before a value are skipped; a value that starts with a double
// quote runs to the next one (commas and line ends included), then blanks and one comma or
// line end are consumed; any other value runs to a comma or CR (consumed, with an LF right
// after a CR), drops LFs and a CR right after a dropped LF, and loses its leading tabs and
// blanks and trailing blanks. NUL bytes are dropped anywhere; byte 26 ends the data.
#ifndef ZELKORA_SETTINGS_SETTINGS_READER_H_
#define ZELKORA_SETTINGS_SETTINGS_READER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_format.h"
#include "settings/setup_state.h"

namespace zelkora {

using SettingsSizes = std::array<std::uint64_t, SettingsLineCount>;

// The first byte from `p` on that is not a NUL, or `end`: eight at a time, so that a long run
// of NULs (a file of nothing else) is passed over at the speed of memory.
const char* PastNuls(const char* p, const char* end);

// Counts physical lines over bytes handed over in pieces. A line ends with CR LF, or with a
// CR alone, as reading ends a value there; an LF alone ends none.
class PhysicalLines {
 public:
  // Takes the bytes that follow the ones taken before.
  void Count(std::string_view bytes);
  // The line the next byte falls on, `next` (1 before any line end): after a CR, an LF
  // belongs to its line and any other byte to the next.
  std::uint64_t Line(char next = Lf) const { return after_cr_ && next != Lf ? line_ + 1 : line_; }
  // Whether the last byte taken was a CR (an LF next would end a line).
  bool AfterCr() const { return after_cr_; }
  // The line of the last byte taken (1 before any), and whether that byte ended it.
  std::uint64_t LastByteLine() const { return ended_line_ ? line_ - 1 : line_; }
  bool EndedLine() const { return ended_line_; }
  // The line of the first LF without a CR before it, 0 while there is none.
  std::uint64_t FirstLoneLf() const { return first_lone_lf_; }
  // The first line that a CR without an LF ends, 0 while there is none.
  std::uint64_t FirstLoneCr() const { return first_lone_cr_; }

 private:
  void LoneCr();

  std::uint64_t line_ = 1;
  bool after_cr_ = false;
  bool ended_line_ = false;
  std::uint64_t first_lone_lf_ = 0;
  std::uint64_t first_lone_cr_ = 0;
};

// What reading passes over that a file written by a run does not hold.
enum class ReaderFinding {
  ByteOrderMark,   // the UTF-8 byte order mark before the first value, read as part of it
  Nul,             // a NUL byte, dropped wherever it stands
  LeadingSpace,    // blanks or tabs before a value that is not quoted, which reading drops
  LoneLf,          // an LF without a CR before it: its line and the next read as one
  LoneCr,          // a line ended by a CR alone: the values still read in place
  AfterValues,     // data after the 33rd value, which the next save drops
  AfterEndOfData,  // bytes after a byte 26, where reading stops
  FinalEndOfData,  // a byte 26 that ends the file, which the next save drops
  OpenLastLine,    // the data's last line does not end in CR LF
};

// Told what the reader drops and where: each finding once, with the physical line where it
// is first met.
class ReaderReporter {
 public:
  virtual ~ReaderReporter() = default;
  virtual void Found(ReaderFinding finding, std::uint64_t line) = 0;
};

// Where reading first left the one value per physical line that a written file has: the
// physical line, and the byte that made the value end early (a comma outside quotes, or a
// CR without its LF, so that the next value starts on the same line) or run past the line's
// end (a leading double quote, or an LF that drops the CR after it).
struct LineShift {
  std::uint64_t Line;
  char Cause;
};

class SettingsReader {
 public:
  // `expected_size`: about how many bytes the data holds (the file's size), so that a
  // long value reserves its memory once instead of growing by copies; 0 when unknown.
  // `keep_values` false: only finds whether the data holds 33 values, holding none of them.
  explicit SettingsReader(std::uint64_t expected_size = 0, bool keep_values = true)
      : expected_size_(expected_size), keep_values_(keep_values) {}

  // Takes the next bytes. Returns false once no more are wanted: the 33rd value is
  // complete, or a byte 26 ended the data.
  bool Feed(std::string_view bytes);
  // Takes `count` NUL bytes next (a hole of a sparse file) at once, as Feed would take them.
  bool FeedNuls(std::uint64_t count);
  // The end of the data: the 33 values (empty ones unless kept), or nullopt when it came
  // before the 33rd began.
  std::optional<SettingsImage> Finish();

  // The bytes each value took before trimming, as far as the data was fed.
  const SettingsSizes& Sizes() const { return sizes_; }
  // From the first byte on, also follows where each value stands on the physical lines.
  void TrackLines() { track_lines_ = true; }
  // From the first byte on, tracks the lines and tells `reporter` what reading drops; Feed
  // then takes every byte, after the 33rd value and after a byte 26 too, to find them.
  void ReportTo(ReaderReporter& reporter) {
    TrackLines();
    reporter_ = &reporter;
  }
  // With TrackLines: the physical line each value started on (0 for values not begun), the
  // first place where the values left their lines, and the line of the data's last byte (1
  // when there is none).
  const SettingsSizes& StartLines() const { return start_lines_; }
  const std::optional<LineShift>& FirstShift() const { return shift_; }
  std::uint64_t LastLine() const { return lines_.LastByteLine(); }
  // The values complete so far (after Finish: all the data held, at most 33).
  int ValuesRead() const { return count_; }

  // Sizes from an earlier pass over the same data: each value then reserves exactly its
  // room once, and is never copied into a smaller block afterwards.
  void ReserveExactly(const SettingsSizes& sizes) {
    exact_ = sizes;
    have_exact_ = true;
  }

 private:
  enum class State {
    BeforeValue,         // skipping blanks; nothing of the value seen yet
    Quoted,              // inside double quotes
    AfterQuote,          // after the closing quote: blanks, then a comma or line end
    Plain,               // a value without quotes
    PlainAfterLineFeed,  // a dropped LF: a CR right after it is dropped too
    AfterLineEnd,        // after the CR ending a value: an LF here is part of the line end
    Done,                // 33 values read
  };

  struct Stops;
  // One step of each state over a piece that ends at `end`: takes bytes from p (p < end)
  // on and returns where it stopped, having moved to the next state where one was reached.
  const char* BeforeValue(const char* p);
  const char* Quoted(const char* p, const char* end, Stops& stops);
  const char* AfterQuote(const char* p);
  const char* Plain(const char* p, const char* end, Stops& stops);
  const char* PlainAfterLineFeed(const char* p);
  const char* AfterLineEnd(const char* p);

  // The value being read: number count_ + 1.
  std::string& Current() { return values_[count_ + 1]; }
  void Append(const char* from, const char* to);
  void EndValue(bool trim, State next);
  // Line tracking: the physical line of the byte at p in the current piece; a value begins
  // at p; the current value ends at `stop` (nullptr: at the end of the data), by `cause`.
  std::uint64_t LineAt(const char* p);
  void ValueBegins(const char* p);
  void ValueStops(const char* stop, char cause);
  // Reporting, once for each finding: a finding on `line`, a NUL dropped at p, and the
  // bytes from p to end, after the 33rd value.
  void Report(ReaderFinding finding, std::uint64_t line);
  void DropsNul(const char* p) {
    if (reporter_ != nullptr) Report(ReaderFinding::Nul, LineAt(p));
  }
  void AfterValues(const char* p, const char* end);
  void CheckOrderMark(std::string_view bytes);
  // Blanks or tabs at p, before a value that is not quoted.
  void DropsLeadingSpace(const char* p);

  std::uint64_t expected_size_;
  bool keep_values_;
  std::uint64_t fed_ = 0;        // bytes fed before the current piece
  const char* piece_ = nullptr;  // start of the current piece
  const char* piece_end_ = nullptr;
  bool ended_ = false;  // a byte 26 was seen
  State state_ = State::BeforeValue;
  int count_ = 0;  // values complete
  SettingsImage values_;
  SettingsSizes sizes_{};
  SettingsSizes exact_{};
  bool have_exact_ = false;

  bool track_lines_ = false;
  PhysicalLines lines_;            // counted up to counted_
  const char* counted_ = nullptr;  // in the current piece
  bool begun_ = false;             // the current value has begun
  bool quoted_ = false;            // the current value stands between quotes
  char stop_cause_ = 0;            // what ended the previous value
  SettingsSizes start_lines_{};
  std::optional<LineShift> shift_;

  ReaderReporter* reporter_ = nullptr;
  unsigned reported_ = 0;               // a bit for each finding reported
  bool after_values_begun_ = false;     // the bytes after the 33rd value have begun
  std::uint64_t end_of_data_line_ = 0;  // the line of the byte 26 that ended the data
  bool mark_broken_ = false;            // the data does not start with a byte order mark
  std::uint64_t blank_line_ = 0;        // where blanks before the current value began
  bool leading_ = false;                // the current value has lost blanks or tabs
  std::uint64_t tab_line_ = 0;          // a first tab that may be the one a save writes
};

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_READER_H_
