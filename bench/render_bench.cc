// The renderer's output size on the three paths that matter, against the yardsticks of
// reference_encoder.h, and the time of a full paint and of an echo. Sizes are printed first
// as "ROW" lines with their targets; the timings follow as benchmarks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "cells/renderer.h"
#include "cells/text_screen.h"
#include "reference_encoder.h"
#include "support/list_screen.h"

namespace zelkora {
namespace {

const char* Name(Charset charset) {
  return charset == Charset::Utf8 ? "UTF-8" : "cp437";
}

struct Kind {
  const char* Name;
  TerminalAbilities Abilities;
};
constexpr Kind Kinds[] = {{"bce", {true, true}}, {"no bce", {false, false}}};

void Row(const std::string& figure, const std::string& measured, const char* target, bool met) {
  std::printf("ROW\trender %s\t%s\t%s\t%s\n", figure.c_str(), measured.c_str(), target,
              met ? "yes" : "no");
}
void Reported(const std::string& figure, const std::string& measured) {
  std::printf("ROW\trender %s\t%s\t(reported)\t-\n", figure.c_str(), measured.c_str());
}

// (a) The largest pass for one character typed at the end of an answer, and for a
// Backspace that takes one back.
std::pair<std::size_t, std::size_t> EchoBytes(Charset charset, const TerminalAbilities& abilities) {
  TextScreen screen;
  RenderState state;
  DrawListScreen(screen);
  screen.Cursor = CursorShape::Underline;
  RenderChanges(screen, state, charset, 25, abilities);
  std::size_t typed = 0;
  std::size_t erased = 0;
  for (char c : std::string("C:\\DOORS\\GAME")) {
    screen.PutGlyph(static_cast<std::uint8_t>(c));
    typed = std::max(typed, RenderChanges(screen, state, charset, 25, abilities).size());
  }
  for (int i = 0; i < 5; ++i) {
    screen.MoveCursor(screen.Row(), screen.Column() - 1);
    screen.PutGlyph(' ');
    screen.MoveCursor(screen.Row(), screen.Column() - 1);
    erased = std::max(erased, RenderChanges(screen, state, charset, 25, abilities).size());
  }
  return {typed, erased};
}

// The bytes that change cells: glyphs and erase commands (not moves, pens, cursor looks).
std::size_t CellBytes(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      const std::size_t end = bytes.find_first_of("HCDJKXmhlq", i);
      if (end != std::string::npos &&
          std::string_view("JKX").find(bytes[end]) != std::string::npos) {
        count += end - i + 1;
      }
      i = end;
    } else if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\b') {
      ++count;
    }
  }
  return count;
}

// (b) A pass after every text was drawn again unchanged, the cursor moved for an answer.
std::string UnchangedRedraw(Charset charset, const TerminalAbilities& abilities) {
  TextScreen screen;
  RenderState state;
  DrawListScreen(screen);
  RenderChanges(screen, state, charset, 25, abilities);
  DrawListScreen(screen);
  screen.Cursor = CursorShape::Underline;
  return RenderChanges(screen, state, charset, 25, abilities);
}

// (c) A full screen of text drawn onto a cleared one, with both yardsticks.
struct FullScreen {
  std::size_t Bytes, Reference, Floor;
};
FullScreen FullScreenBytes(Charset charset, const TerminalAbilities& abilities) {
  TextScreen screen;
  RenderState state;
  bench::ReferenceEncoder reference(charset, abilities);
  screen.ClearScreen();
  RenderChanges(screen, state, charset, 25, abilities);
  reference.Encode(screen, 0);
  const bench::Frame cleared = bench::FrameOf(screen, charset);
  DrawListScreen(screen);
  FullScreen full;
  full.Bytes = RenderChanges(screen, state, charset, 25, abilities).size();
  full.Reference = reference.Encode(screen, 0).size();
  full.Floor = bench::Floor(&cleared, bench::FrameOf(screen, charset));
  return full;
}

std::string Ratio(std::size_t bytes, std::size_t yardstick) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%zu B / %zu B)",
                static_cast<double>(bytes) / static_cast<double>(yardstick), bytes, yardstick);
  return text;
}

void PrintFigures() {
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    for (const Kind& kind : Kinds) {
      // Code page 437 mode erases in colour whatever is declared: one kind says it all.
      if (charset == Charset::Cp437 && !kind.Abilities.BackColourErase) continue;
      const std::string what = std::string(Name(charset)) +
                               (charset == Charset::Cp437 ? "" : std::string(", ") + kind.Name);
      const auto [typed, erased] = EchoBytes(charset, kind.Abilities);
      Row(what + " (a) typed character at the end of an answer, bytes", std::to_string(typed),
          "<= 2", typed <= 2);
      Row(what + " (a) Backspace at the end of an answer, bytes", std::to_string(erased), "<= 4",
          erased <= 4);
      const std::size_t redraw = CellBytes(UnchangedRedraw(charset, kind.Abilities));
      Row(what + " (b) unchanged redraw, bytes that change cells", std::to_string(redraw), "0",
          redraw == 0);
      const FullScreen full = FullScreenBytes(charset, kind.Abilities);
      Row(what + " (c) full screen from cleared / reference encoder",
          Ratio(full.Bytes, full.Reference), "<= 1.1", full.Bytes * 10 <= full.Reference * 11);
      Reported(what + " (c) full screen from cleared / floor", Ratio(full.Bytes, full.Floor));
    }
  }
}

void FullPaint(benchmark::State& bench, Charset charset, bool bce) {
  TextScreen screen;
  DrawListScreen(screen);
  RenderState state;
  const TerminalAbilities abilities{bce, bce};
  std::size_t bytes = 0;
  for (auto _ : bench) {
    state.Valid = false;
    bytes = RenderChanges(screen, state, charset, 25, abilities).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}

void TypedCharacter(benchmark::State& bench, Charset charset, bool bce) {
  TextScreen screen;
  DrawListScreen(screen);
  screen.Cursor = CursorShape::Underline;
  RenderState state;
  const TerminalAbilities abilities{bce, bce};
  RenderChanges(screen, state, charset, 25, abilities);
  std::size_t bytes = 0;
  int typed = 0;
  for (auto _ : bench) {
    // Type at the end of the answer; start the answer again before it wraps.
    if (++typed == 60) {
      typed = 0;
      screen.MoveCursor(21, 16);
    }
    screen.PutGlyph('a' + typed % 26);
    bytes = RenderChanges(screen, state, charset, 25, abilities).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(FullPaint, utf8_bce, Charset::Utf8, true);
BENCHMARK_CAPTURE(FullPaint, utf8, Charset::Utf8, false);
BENCHMARK_CAPTURE(FullPaint, cp437, Charset::Cp437, true);
BENCHMARK_CAPTURE(TypedCharacter, utf8_bce, Charset::Utf8, true);
BENCHMARK_CAPTURE(TypedCharacter, utf8, Charset::Utf8, false);

}  // namespace
}  // namespace zelkora

int main(int argc, char** argv) {
  zelkora::PrintFigures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
