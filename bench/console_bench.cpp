// The developer console's panel on the recording driver with its logging off: one draw
// after 10 output lines and after 100,000, in the same run. The output lines are kept
// in indexed storage, so the panel's cost must not grow with the lines ever written.
// Goal: the 100,000-line draw at most 1.5x the 10-line draw.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/console_buffer.h"
#include "core/object_scripter.h"
#include "o3dtool/recorder_engine.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/dev/console_overlay.h"

namespace {

void DrawPanel(benchmark::State& state) {
  platform::SetLogQuiet(true);
  o3dtool::StartEngineOnRecorder(1024);
  oddirec::Instance().SetLogging(false);
  core::tObjectScripter scripter;
  core::ConsoleBuffer buffer(&scripter);
  for (int64_t i = 0; i < state.range(0); ++i) buffer.AddLine(("output line " + std::to_string(i)).c_str());
  render::ConsoleOverlay overlay(&buffer);
  overlay.set_height(100);
  overlay.SetVisible(1);
  for (auto _ : state) overlay.Draw();
  state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(DrawPanel)->Arg(10)->Arg(100000);

}  // namespace
