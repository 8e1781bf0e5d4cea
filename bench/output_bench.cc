// In-process timings behind the whole-process figures: the typical run through a real
// Console (with its bytes as a counter), the reading of a long
// VELTRANE.INI from memory beside a bare memchr over the same bytes, and the drawing of a
// long entry through the cell model.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "cells/text_screen.h"
#include "replay.h"
#include "settings/settings_file.h"

namespace zelkora::bench {
namespace {

constexpr std::size_t MiB = 1024 * 1024;

std::string ScratchDir() {
  char name[] = "/tmp/zelkora-output-bench-XXXXXX";
  return mkdtemp(name) != nullptr ? name : "/tmp";
}

void BM_TypicalRunTyped(benchmark::State& state) {
  const std::string dir = ScratchDir();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::filesystem::remove(dir + "/VELTRANE.INI");
    ReplayTerminal terminal(TypicalRunKeys(), KeyFeed::Typed, BceTerminal, false);
    if (Replay(dir, terminal) != 0) state.SkipWithError("the run did not end with status 0");
    bytes = terminal.Total().Bytes;
  }
  std::filesystem::remove_all(dir);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TypicalRunTyped)->Unit(benchmark::kMillisecond);

// 8 MiB of one value (no line end: error 62) or 33 values of 8 MiB / 33.
std::string IniBytes(bool lines) {
  std::string data(8 * MiB, 'Q');
  for (std::size_t i = 0; i < data.size(); i += 7) data[i] = '#';
  if (lines) {
    for (std::size_t n = 1; n <= 33; ++n) data.replace(n * data.size() / 33 - 2, 2, "\r\n");
  }
  return data;
}

void BM_ReadSettingsValues(benchmark::State& state) {
  const std::string data = IniBytes(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ReadSettingsValues(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.SetLabel(state.range(0) ? "33 lines" : "one line, error 62");
}
BENCHMARK(BM_ReadSettingsValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a memchr-class scan of the same bytes costs: the floor for the reader.
void BM_MemchrScan(benchmark::State& state) {
  const std::string data = IniBytes(false);
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(data.data(), '\r', data.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

// The long entry on the node ID prompt: 6 MiB printed from row 3, column 21, wrapping and
// scrolling rows 1 to 24 all the way.
void BM_PrintLongEntry(benchmark::State& state) {
  std::string text(6 * MiB, 'Q');
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = '#';
  TextScreen screen;
  for (auto _ : state) {
    screen.ClearScreen();
    screen.MoveCursor(3, 21);
    screen.PrintLine(text);
    benchmark::DoNotOptimize(screen.AllCells());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PrintLongEntry)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelkora::bench

BENCHMARK_MAIN();
