#include "cells/answer_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

// What a scan of the bytes finds, in order: "shape 2", "no shape", "attributes".
std::string Found(AnswerScanner scanner, const std::string& bytes) {
  std::string found;
  for (char byte : bytes) {
    std::string step;
    switch (scanner.Scan(static_cast<std::uint8_t>(byte))) {
      case AnswerScanner::Step::Shape:
        step = "shape " + std::string(scanner.ReportedShape());
        break;
      case AnswerScanner::Step::NoShape:
      case AnswerScanner::Step::Overlong:
        step = "no shape";
        break;
      case AnswerScanner::Step::Attributes:
        step = "attributes";
        break;
      default:
        continue;
    }
    found += (found.empty() ? "" : ", ") + step;
  }
  return found;
}

// The end's wait: the answers from their start, or from wherever the keyboard stopped
// reading them, among keys typed at the end.
TEST(AnswerScanner, FindsTheShapeAndTheAttributesFromWhereverTheScanStarts) {
  const std::string report = "\x1bP1$r2 q\x1b\\";
  const std::string attributes = "\x1b[?62;22c";
  struct Case {
    bool midway;
    std::string bytes;
    std::string found;
  } cases[] = {
      {false, report + attributes, "shape 2, attributes"},
      {true, report + attributes, "shape 2, attributes"},
      {true, "$r4 q\x1b\\" + attributes, "shape 4, attributes"},     // after ESC P 1
      {true, "1$r12 q\x1b\\" + attributes, "shape 12, attributes"},  // after ESC P
      {true, "62;22c", "attributes"},                                // after CSI ?
      {false, "62;22c", ""},
      {false, "\x1bP0$r\x1b\\" + attributes, "no shape, attributes"},  // refused
      {false, "\x1bP1$r123 q\x1b\\" + attributes, "no shape, attributes"},
      {false, "ab\x1b[A" + report + attributes, "shape 2, attributes"},  // keys first
      {false, "\x1bP" + std::string(40, 'x') + attributes, "no shape, attributes"},
      // An ESC inside the report that ends nothing: it starts the attributes.
      {false, "\x1bP1$r2 q" + attributes, "no shape, attributes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found(c.midway ? AnswerScanner::Midway() : AnswerScanner(), c.bytes), c.found)
        << testing::PrintToString(c.bytes) << (c.midway ? " midway" : "");
  }
}

}  // namespace
}  // namespace zelkora
