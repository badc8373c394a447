// Loading a compiled screen: a 300-object screen read into a fresh context with the
// record constructors built so far, then unloaded; and scrc's throughput on its source.
//   Goal: a load and unload at most 0.5 ms, a small share of the 100 ms a screen change
//   may take with its art.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_variables.h"
#include "platform/log.h"
#include "screen/screen_source.h"

namespace {

// Five frames, 200 boxes, 60 int nodes, 20 fade tables over the boxes, 10 sounds and
// the links between them: 300 objects, about what a busy front-end page holds.
std::string Source() {
  std::string s = "frame main { pos 320 240 size 640 480 }\n";
  for (int f = 0; f < 4; ++f)
    s += "frame2 panel" + std::to_string(f) + " { group main pos " + std::to_string(80 + 160 * f) +
         " 240 size 150 400 }\n";
  for (int b = 0; b < 200; ++b)
    s += "box b" + std::to_string(b) + " { group panel" + std::to_string(b % 4) + " pos " + std::to_string(b % 10) +
         " " + std::to_string(b) + " size 100 16 fade 0 }\n";
  for (int v = 0; v < 60; ++v) s += "intvar v" + std::to_string(v) + " widget " + std::to_string(100 + v % 4) + "\n";
  for (int t = 0; t < 20; ++t) {
    s += "table t" + std::to_string(t) + " { property fade mode 0 row 0 200 ease_out row 2 200 ease_out targets";
    for (int b = 0; b < 10; ++b) s += " b" + std::to_string(t * 10 + b);
    s += " }\n";
  }
  for (int n = 0; n < 10; ++n) s += "sound s" + std::to_string(n) + " event " + std::to_string(n) + " param 0\n";
  for (int t = 0; t < 20; ++t) {
    s += "link v" + std::to_string(t) + " t" + std::to_string(t) + "\n";
    s += "link t" + std::to_string(t) + " s" + std::to_string(t % 10) + "\n";
  }
  return s;
}

class Variables : public gui::ScreenVariableTable {
 public:
  Variables() : ScreenVariableTable(rows_, 4) {}
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}

 private:
  std::uint32_t values_[4] = {};
  gui::ScreenVariable rows_[4] = {gui::ScreenVariable::U32(100, &values_[0]), gui::ScreenVariable::U32(101, &values_[1]),
                                  gui::ScreenVariable::U32(102, &values_[2]), gui::ScreenVariable::U32(103, &values_[3])};
};

void BM_LoadAndUnloadScreen(benchmark::State& state) {
  const screen::CompileResult compiled = screen::CompileScreen(Source(), "bench.scr", {});
  if (!compiled.ok()) {
    state.SkipWithError(compiled.errors.front().c_str());
    return;
  }
  core::CreateCoreHeap();
  platform::SetLogQuiet(true);
  for (auto _ : state) {
    Variables variables;
    gui::ScreenEngine::CreateContext(&variables);
    {
      gui::ScreenFileReader reader(compiled.bytes.data(), compiled.bytes.size(), 1);
      benchmark::DoNotOptimize(reader.created());
    }
    gui::ScreenEngine::DestroyContext();
  }
  platform::SetLogQuiet(false);
  state.counters["objects"] = static_cast<double>(compiled.bytes[0] | compiled.bytes[1] << 8) - 1;
  state.counters["bytes"] = static_cast<double>(compiled.bytes.size());
}
BENCHMARK(BM_LoadAndUnloadScreen)->Unit(benchmark::kMicrosecond);

void BM_CompileScreenSource(benchmark::State& state) {
  const std::string source = Source();
  for (auto _ : state) {
    screen::CompileResult result = screen::CompileScreen(source, "bench.scr", {});
    benchmark::DoNotOptimize(result.bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CompileScreenSource)->Unit(benchmark::kMicrosecond);

}  // namespace

