// The renderer's output size on the three paths that matter, and the time of a full paint.
// Sizes are printed first with their targets; the timings follow as benchmarks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "console/renderer.h"
#include "console/text_screen.h"
#include "support/list_screen.h"

namespace zelkora {
namespace {

const char* Name(Charset charset) {
  return charset == Charset::Utf8 ? "UTF-8" : "cp437";
}

// (a) The largest pass for one character typed at the end of an answer.
std::size_t TypedCharacterBytes(Charset charset) {
  TextScreen screen;
  RenderState state;
  DrawListScreen(screen);
  screen.Cursor = CursorShape::Underline;
  RenderChanges(screen, state, charset);
  std::size_t largest = 0;
  for (char typed : std::string("C:\\DOORS\\GAME")) {
    screen.PutGlyph(static_cast<std::uint8_t>(typed));
    largest = std::max(largest, RenderChanges(screen, state, charset).size());
  }
  return largest;
}

// The bytes that are not cursor sequences (position, visibility, shape).
std::size_t NonCursorBytes(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      const std::size_t end = bytes.find_first_of("Hmhlq", i);
      if (end != std::string::npos && bytes[end] != 'm') {
        i = end;
        continue;
      }
    }
    ++count;
  }
  return count;
}

// (b) A pass after every text was drawn again unchanged, the cursor moved for an answer.
std::string UnchangedRedraw(Charset charset) {
  TextScreen screen;
  RenderState state;
  DrawListScreen(screen);
  RenderChanges(screen, state, charset);
  DrawListScreen(screen);
  screen.Cursor = CursorShape::Underline;
  return RenderChanges(screen, state, charset);
}

// (c) A full screen of text drawn onto a cleared one.
std::size_t FullScreenBytes(Charset charset) {
  TextScreen screen;
  RenderState state;
  screen.ClearScreen();
  RenderChanges(screen, state, charset);
  DrawListScreen(screen);
  return RenderChanges(screen, state, charset).size();
}

void PrintFigures() {
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    std::printf("%-5s (a) typed character at the end of an answer: %zu bytes (target <= 16)\n",
                Name(charset), TypedCharacterBytes(charset));
    const std::string redraw = UnchangedRedraw(charset);
    std::printf("%-5s (b) unchanged redraw: %zu bytes, %zu of them not cursor bytes (target 0)\n",
                Name(charset), redraw.size(), NonCursorBytes(redraw));
    std::printf("%-5s (c) full screen from cleared: %zu bytes\n", Name(charset),
                FullScreenBytes(charset));
  }
}

void FullPaint(benchmark::State& bench, Charset charset) {
  TextScreen screen;
  DrawListScreen(screen);
  RenderState state;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    state.Valid = false;
    bytes = RenderChanges(screen, state, charset).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}

void TypedCharacter(benchmark::State& bench, Charset charset) {
  TextScreen screen;
  DrawListScreen(screen);
  screen.Cursor = CursorShape::Underline;
  RenderState state;
  RenderChanges(screen, state, charset);
  std::size_t bytes = 0;
  int typed = 0;
  for (auto _ : bench) {
    // Type at the end of the answer; start the answer again before it wraps.
    if (++typed == 60) {
      typed = 0;
      screen.MoveCursor(21, 16);
    }
    screen.PutGlyph('a' + typed % 26);
    bytes = RenderChanges(screen, state, charset).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(FullPaint, utf8, Charset::Utf8);
BENCHMARK_CAPTURE(FullPaint, cp437, Charset::Cp437);
BENCHMARK_CAPTURE(TypedCharacter, utf8, Charset::Utf8);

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
