#include "settings/settings_reader.h"

#include <cstdint>
#include <cstring>

#include "settings/settings_format.h"

namespace zelkora {
namespace {

// A value grown in pieces may hold twice its size and this much more; past that its buffer
// is given back, so that 33 long values do not keep their peak memory for the whole run.
constexpr std::size_t SpareCapacity = 65536;

// Finds the first of a few bytes in one piece. Each byte's next place is kept, so every
// byte of the piece is scanned at most once per byte searched for, by memchr.
template <int N>
class Scanner {
 public:
  Scanner(const char (&bytes)[N], const char* end) : end_(end) {
    for (int i = 0; i < N; ++i) {
      bytes_[i] = bytes[i];
      next_[i] = nullptr;
    }
  }

  const char* Find(const char* from) {
    const char* first = end_;
    for (int i = 0; i < N; ++i) {
      if (next_[i] == nullptr || (next_[i] < from && next_[i] != end_)) {
        const void* found = std::memchr(from, bytes_[i], static_cast<std::size_t>(end_ - from));
        next_[i] = found ? static_cast<const char*>(found) : end_;
      }
      if (next_[i] < first) first = next_[i];
    }
    return first;
  }

 private:
  const char* end_;
  char bytes_[N];
  const char* next_[N];
};

bool IsLeadingSpace(char c) {
  return c == Blank || c == Tab || c == Nul;
}

}  // namespace

const char* PastNuls(const char* p, const char* end) {
  while (p < end && (reinterpret_cast<std::uintptr_t>(p) & 7) != 0 && *p == Nul) ++p;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word != 0) break;
    p += 8;
  }
  while (p < end && *p == Nul) ++p;
  return p;
}

void PhysicalLines::LoneCr() {
  if (first_lone_cr_ == 0) first_lone_cr_ = line_;
  ++line_;
}

void PhysicalLines::Count(std::string_view bytes) {
  if (bytes.empty()) return;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  ended_line_ = false;
  if (after_cr_) {  // the CR that ended the bytes before
    after_cr_ = false;
    if (*p == Lf) {
      ++line_;
      ended_line_ = ++p == end;
    } else {
      LoneCr();
    }
  }
  auto find = [&](const char* from, char byte) {
    const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  const char* next_cr = find(p, Cr);
  const char* next_lf = find(p, Lf);
  for (;;) {
    if (next_lf < next_cr) {  // an LF without a CR before it
      if (first_lone_lf_ == 0) first_lone_lf_ = line_;
      next_lf = find(next_lf + 1, Lf);
      continue;
    }
    if (next_cr == end) break;
    const char* after = next_cr + 1;
    if (after == end) {
      after_cr_ = true;  // what follows decides
      break;
    }
    if (*after == Lf) {
      ++line_;
      ended_line_ = after + 1 == end;
      next_lf = find(after + 1, Lf);
    } else {
      LoneCr();
    }
    next_cr = find(after, Cr);
  }
}

// The bytes that end a run of value bytes, each found once per piece.
struct SettingsReader::Stops {
  explicit Stops(const char* end)
      : Plain({Separator, Cr, Lf, Nul}, end), Quoted({Quote, Nul}, end) {}
  Scanner<4> Plain;
  Scanner<2> Quoted;
};

bool SettingsReader::Feed(std::string_view bytes) {
  if (ended_) {
    if (reporter_ != nullptr && !bytes.empty()) {
      Report(ReaderFinding::AfterEndOfData, end_of_data_line_);
    }
    return false;
  }
  if (state_ == State::Done && reporter_ == nullptr) return false;
  bool bytes_follow_the_end = false;
  if (const void* stop = std::memchr(bytes.data(), EndOfData, bytes.size())) {
    const auto data = static_cast<std::size_t>(static_cast<const char*>(stop) - bytes.data());
    bytes_follow_the_end = data + 1 < bytes.size();
    bytes = bytes.substr(0, data);
    ended_ = true;
  }
  if (reporter_ != nullptr && !mark_broken_ && fed_ < 3) CheckOrderMark(bytes);
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  piece_ = p;
  piece_end_ = end;
  counted_ = p;
  Stops stops(end);

  while (p < end && state_ != State::Done) {
    // A NUL is dropped in every state; only the first before a value marks where it begins.
    if (*p == Nul) {
      if (track_lines_ && state_ == State::BeforeValue && !begun_) ValueBegins(p);
      DropsNul(p);
      p = PastNuls(p, end);
      continue;
    }
    switch (state_) {
      case State::BeforeValue:
        p = BeforeValue(p);
        break;
      case State::Quoted:
        p = Quoted(p, end, stops);
        break;
      case State::AfterQuote:
        p = AfterQuote(p);
        break;
      case State::Plain:
        p = Plain(p, end, stops);
        break;
      case State::PlainAfterLineFeed:
        p = PlainAfterLineFeed(p);
        break;
      case State::AfterLineEnd:
        p = AfterLineEnd(p);
        break;
      case State::Done:
        break;
    }
  }
  if (reporter_ != nullptr) {
    if (state_ == State::Done) AfterValues(p, end);
    LineAt(end);
    if (lines_.FirstLoneLf() != 0) Report(ReaderFinding::LoneLf, lines_.FirstLoneLf());
    if (lines_.FirstLoneCr() != 0) Report(ReaderFinding::LoneCr, lines_.FirstLoneCr());
    if (ended_) {
      end_of_data_line_ = lines_.Line(EndOfData);
      if (bytes_follow_the_end) Report(ReaderFinding::AfterEndOfData, end_of_data_line_);
    }
  } else if (track_lines_) {
    LineAt(end);
  }
  fed_ += bytes.size();
  return !ended_ && state_ != State::Done;
}

bool SettingsReader::FeedNuls(std::uint64_t count) {
  if (count == 0) return !ended_ && state_ != State::Done;
  // The first one as any byte (it may begin a value, and ends a CR's line end); the rest
  // change nothing but the count of bytes fed.
  if (!Feed(std::string_view("", 1))) return false;
  fed_ += count - 1;
  return true;
}

const char* SettingsReader::BeforeValue(const char* p) {
  if (track_lines_ && !begun_) ValueBegins(p);
  if (*p == Nul) DropsNul(p);
  if (*p == Blank && reporter_ != nullptr && blank_line_ == 0) blank_line_ = LineAt(p);
  if (*p == Blank || *p == Nul) return p + 1;
  if (*p == Quote) {
    quoted_ = true;
    state_ = State::Quoted;
    return p + 1;
  }
  // Blanks before a quote are outside the value; before any other byte they were its own.
  if (blank_line_ != 0) Report(ReaderFinding::LeadingSpace, blank_line_);
  state_ = State::Plain;  // this byte belongs to the value
  return p;
}

const char* SettingsReader::Quoted(const char* p, const char* end, Stops& stops) {
  const char* stop = stops.Quoted.Find(p);
  Append(p, stop);
  if (stop == end) return stop;
  if (*stop == Quote) {
    state_ = State::AfterQuote;
  } else {
    DropsNul(stop);
  }
  return stop + 1;  // the quote, or a dropped NUL
}

const char* SettingsReader::AfterQuote(const char* p) {
  switch (*p) {
    case Nul:
      DropsNul(p);
      return p + 1;
    case Blank:
      return p + 1;
    case Separator:
      if (track_lines_) ValueStops(p, Separator);
      EndValue(false, State::BeforeValue);
      return p + 1;
    case Cr:
      if (track_lines_) ValueStops(p, Cr);
      EndValue(false, State::AfterLineEnd);
      return p + 1;
    default:
      if (track_lines_) ValueStops(p, Quote);
      EndValue(false, State::BeforeValue);  // this byte begins the next value
      return p;
  }
}

const char* SettingsReader::Plain(const char* p, const char* end, Stops& stops) {
  if (keep_values_ && Current().empty()) {
    for (; p < end && IsLeadingSpace(*p); ++p) {
      if (*p == Nul) {
        DropsNul(p);
      } else if (reporter_ != nullptr) {
        DropsLeadingSpace(p);
      }
    }
    if (p == end) return p;
    if (tab_line_ != 0 && *p != Quote) Report(ReaderFinding::LeadingSpace, tab_line_);
    tab_line_ = 0;
  }
  const char* stop = stops.Plain.Find(p);
  Append(p, stop);
  if (stop == end) return stop;
  switch (*stop) {
    case Separator:
      if (track_lines_) ValueStops(stop, Separator);
      EndValue(true, State::BeforeValue);
      break;
    case Cr:
      if (track_lines_) ValueStops(stop, Cr);
      EndValue(true, State::AfterLineEnd);
      break;
    case Lf:
      state_ = State::PlainAfterLineFeed;
      break;
    default:  // a NUL is dropped
      DropsNul(stop);
      break;
  }
  return stop + 1;
}

const char* SettingsReader::PlainAfterLineFeed(const char* p) {
  if (*p == Nul) DropsNul(p);
  if (*p == Nul || *p == Lf) return p + 1;
  state_ = State::Plain;
  return *p == Cr ? p + 1 : p;
}

const char* SettingsReader::AfterLineEnd(const char* p) {
  if (*p == Nul) {
    DropsNul(p);
    return p + 1;
  }
  state_ = State::BeforeValue;
  return *p == Lf ? p + 1 : p;
}

std::optional<SettingsImage> SettingsReader::Finish() {
  if (track_lines_ && state_ != State::BeforeValue && state_ != State::AfterLineEnd &&
      state_ != State::Done) {
    ValueStops(nullptr, 0);
  }
  switch (state_) {
    case State::Quoted:
    case State::AfterQuote:
      EndValue(false, State::Done);
      break;
    case State::Plain:
    case State::PlainAfterLineFeed:
      EndValue(true, State::Done);
      break;
    default:
      break;
  }
  if (reporter_ != nullptr && fed_ > 0 && !lines_.EndedLine()) {
    Report(ReaderFinding::OpenLastLine, lines_.LastByteLine());
  }
  const unsigned after_end = 1u << static_cast<unsigned>(ReaderFinding::AfterEndOfData);
  if (reporter_ != nullptr && ended_ && (reported_ & after_end) == 0) {
    Report(ReaderFinding::FinalEndOfData, end_of_data_line_);
  }
  if (count_ < SettingsLineCount) return std::nullopt;
  state_ = State::Done;
  return std::move(values_);
}

void SettingsReader::Append(const char* from, const char* to) {
  std::size_t length = static_cast<std::size_t>(to - from);
  if (length == 0) return;
  sizes_[count_] += length;
  if (!keep_values_) return;
  std::string& value = Current();
  if (have_exact_ && value.capacity() < exact_[count_] && exact_[count_] < value.max_size()) {
    value.reserve(static_cast<std::size_t>(exact_[count_]));
  }
  if (value.capacity() - value.size() < length) {
    // Reserve room for the rest of the data at once: pages never written cost nothing,
    // while growing by doubling would copy the value and could hold two copies at a time.
    std::uint64_t offset = fed_ + static_cast<std::uint64_t>(from - piece_);
    if (expected_size_ > offset) {
      std::uint64_t room = value.size() + (expected_size_ - offset);
      if (room >= value.size() + length && room < value.max_size()) {
        value.reserve(static_cast<std::size_t>(room));
      }
    }
  }
  value.append(from, length);
}

std::uint64_t SettingsReader::LineAt(const char* p) {
  if (p > counted_) {
    lines_.Count(std::string_view(counted_, static_cast<std::size_t>(p - counted_)));
    counted_ = p;
  }
  return p < piece_end_ ? lines_.Line(*p) : lines_.Line();
}

void SettingsReader::CheckOrderMark(std::string_view bytes) {
  constexpr std::string_view Mark = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < bytes.size() && fed_ + i < Mark.size(); ++i) {
    if (bytes[i] != Mark[fed_ + i]) {
      mark_broken_ = true;
      return;
    }
  }
  if (fed_ + bytes.size() >= Mark.size()) Report(ReaderFinding::ByteOrderMark, 1);
}

void SettingsReader::DropsLeadingSpace(const char* p) {
  // The one tab a save writes before a value that starts with a double quote: judged by the
  // byte after it, which may come in the next piece.
  if (*p == Tab && !leading_ && blank_line_ == 0) {
    leading_ = true;
    tab_line_ = LineAt(p);
    return;
  }
  leading_ = true;
  if (tab_line_ != 0) Report(ReaderFinding::LeadingSpace, tab_line_);
  tab_line_ = 0;
  Report(ReaderFinding::LeadingSpace, LineAt(p));
}

void SettingsReader::ValueBegins(const char* p) {
  begun_ = true;
  quoted_ = false;
  const std::uint64_t line = LineAt(p);
  start_lines_[count_] = line;
  // The previous value ended on this line without its CR LF.
  if (!shift_ && line != static_cast<std::uint64_t>(count_) + 1) shift_ = {line, stop_cause_};
}

void SettingsReader::ValueStops(const char* stop, char cause) {
  stop_cause_ = cause;
  const std::uint64_t start = start_lines_[count_];
  const std::uint64_t line = stop != nullptr ? LineAt(stop) : lines_.Line();
  // A line end inside the value: only quotes, or an LF that drops the CR after it, let one in.
  if (!shift_ && line > start) shift_ = {start, quoted_ ? Quote : Lf};
}

void SettingsReader::Report(ReaderFinding finding, std::uint64_t line) {
  const unsigned bit = 1u << static_cast<unsigned>(finding);
  if ((reported_ & bit) != 0) return;
  reported_ |= bit;
  reporter_->Found(finding, line);
}

void SettingsReader::AfterValues(const char* p, const char* end) {
  if (p == end) return;
  if (!after_values_begun_) {
    after_values_begun_ = true;
    // The LF of the 33rd value's CR LF is part of its line end.
    LineAt(p);
    if (*p == Lf && lines_.AfterCr()) ++p;
    if (p == end) return;
  }
  Report(ReaderFinding::AfterValues, LineAt(p));
  if (const void* nul = std::memchr(p, Nul, static_cast<std::size_t>(end - p))) {
    DropsNul(static_cast<const char*>(nul));
  }
}

void SettingsReader::EndValue(bool trim, State next) {
  begun_ = false;
  if (tab_line_ != 0) Report(ReaderFinding::LeadingSpace, tab_line_);
  tab_line_ = 0;
  blank_line_ = 0;
  leading_ = false;
  std::string& value = Current();
  if (trim) {
    std::size_t last = value.find_last_not_of(' ');
    value.resize(last == std::string::npos ? 0 : last + 1);
  }
  if (value.capacity() > 2 * value.size() + SpareCapacity) value.shrink_to_fit();
  ++count_;
  state_ = count_ == SettingsLineCount ? State::Done : next;
}

}  // namespace zelkora
