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

#include "settings/setup_state.h"

namespace zelkora {

using SettingsSizes = std::array<std::uint64_t, SettingsLineCount>;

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
  // The end of the data: the 33 values (empty ones unless kept), or nullopt when it came
  // before the 33rd began.
  std::optional<SettingsImage> Finish();

  // The bytes each value took before trimming, as far as the data was fed.
  const SettingsSizes& Sizes() const { return sizes_; }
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

  std::uint64_t expected_size_;
  bool keep_values_;
  std::uint64_t fed_ = 0;        // bytes fed before the current piece
  const char* piece_ = nullptr;  // start of the current piece
  bool ended_ = false;           // a byte 26 was seen
  State state_ = State::BeforeValue;
  int count_ = 0;  // values complete
  SettingsImage values_;
  SettingsSizes sizes_{};
  SettingsSizes exact_{};
  bool have_exact_ = false;
};

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_READER_H_
