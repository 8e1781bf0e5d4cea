// The terminal's answers to the cursor shape's question, scanned a byte at a time with no
// allocation, so that a signal's end can wait for them too: the shape's report (DECRQSS:
// ESC P 1 $ r Ps SP q ESC \, or the refusal ESC P 0 $ r ESC \) and the Primary Device
// Attributes that follow it (CSI ? ... c). The key decoder hands it an answer's bytes once
// it has seen the answer begin; the end's wait hands it whatever comes, from wherever the
// keyboard stopped.
#ifndef ZELKORA_CELLS_ANSWER_SCANNER_H_
#define ZELKORA_CELLS_ANSWER_SCANNER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelkora {

// A sequence longer than this is broken: no terminal sends such a key or answer.
constexpr std::size_t MaxSequenceBytes = 32;

class AnswerScanner {
 public:
  enum class Step {
    More,        // the byte is part of an answer not finished yet, or of none
    Shape,       // the report ended and holds a shape (ReportedShape)
    NoShape,     // the report ended without one: refused, or broken by an ESC that starts
                 // something else
    Overlong,    // longer than any report: there was none (an Alt-Shift-P typed before the
                 // answer came), and the byte is not part of it
    Attributes,  // the device attributes ended
    NotAnswer,   // the byte cannot continue the device attributes begun
  };

  // In the middle of nothing: what comes first is looked for from its start.
  AnswerScanner() = default;
  // What the end's wait reads may begin inside an answer whose start the keyboard took:
  // parameters before a 'c' end the device attributes, "$r" is inside a report.
  static AnswerScanner Midway();

  // The decoder saw ESC P while the shape was awaited, or CSI ?.
  void BeginReport();
  void BeginAttributes();

  Step Feed(std::uint8_t byte);
  // As Feed, for a scan of whatever comes (the end's wait): a byte not taken is looked at
  // again from where the scan then stands, and NotAnswer is More.
  Step Scan(std::uint8_t byte);

  // Whether the last byte fed belongs to what was scanned. Not after NotAnswer or Overlong,
  // nor after an ESC inside a report that turned out to start something else: the ESC and
  // then that byte begin whatever comes next.
  bool Took() const { return took_; }
  // The digits of the shape the last report gave (after Step::Shape).
  std::string_view ReportedShape() const { return {shape_, shape_size_}; }

 private:
  enum class State { Ground, Escape, Midway, MidwayDollar, Attributes, Report, ReportEscape };

  Step FeedMidway(std::uint8_t byte);
  Step EndReport(std::uint8_t byte);

  State state_ = State::Ground;
  char report_[MaxSequenceBytes] = {};
  std::size_t report_size_ = 0;
  char shape_[2] = {};
  std::size_t shape_size_ = 0;
  bool took_ = true;
};

}  // namespace zelkora

#endif  // ZELKORA_CELLS_ANSWER_SCANNER_H_
