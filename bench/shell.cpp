// The shell's hot paths: render commands through the queue (goal: 10 million commands a
// second or more), how long the game thread takes to start a tick after a pulse (the
// reference for later tick budgets), and the render bridge's frame hook with the clock
// board while the clock runs (goal: under 20 us, reported also as a multiple of one
// queued command's cost in the same run), and one App::Tick of a live match of teams 5
// and 7 with the real game controller, the bridge's listener and the clock board (goal:
// p99 at most a tenth of the 33 ms tick, 3300 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/app_modes.h"
#include "app/clock_board.h"
#include "app/core_ports.h"
#include "app/game_thread.h"
#include "app/input_port.h"
#include "app/render_bridge.h"
#include "app/presentation_port.h"
#include "app/settings_ports.h"
#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "render/scene_command_queue.h"
#include "render/scoreboard_snapshot.h"
#include "run_folder.h"

namespace {

using render::HockeyRenderer;
using render::PostSceneCommand;
using render::RendererInit;
using render::SceneCommand;
using render::SceneCommandQueue;

// A small command like the per-frame transform commands: a slot and a few words.
class CounterCommand : public SceneCommand {
 public:
  CounterCommand(uint64_t* counter, uint32_t slot) : counter_(counter), slot_(slot) {}
  void Apply(HockeyRenderer*) override { *counter_ += slot_; }

 private:
  uint64_t* counter_;
  uint32_t slot_;
  float values_[3] = {1.0f, 2.0f, 3.0f};
};

// Draws nothing and does not pace: only the queue is measured.
class IdleRenderer : public HockeyRenderer {
 public:
  void Init(const RendererInit&) override {}
  void Release() override {}
  void Frame() override {}
  intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
};

void BM_QueueThousandCommandsPerFrame(benchmark::State& state) {
  SceneCommandQueue queue(std::make_unique<IdleRenderer>());
  uint64_t counter = 0;
  constexpr int kCommands = 1000;
  for (auto _ : state) {
    for (int i = 0; i < kCommands; ++i) PostSceneCommand<CounterCommand>(&counter, static_cast<uint32_t>(i & 23));
    queue.ExecuteQueued();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_QueueThousandCommandsPerFrame);

// One frame of the bridge in a match whose clock shows a new second every frame: the
// scene clock, the flags compared, the clock board's three texts, then their execution.
void BM_RenderBridgeOnFrame(benchmark::State& state) {
  SceneCommandQueue queue(std::make_unique<IdleRenderer>());
  render::ScoreboardSnapshot scoreboard;
  app::RenderBridge bridge(scoreboard);
  app::ClockBoard board(bridge, scoreboard);
  bridge.SetClockBoard(&board);
  std::atomic<uint8_t> arrows{1};
  bridge.SetArrowFlagSource(&arrows);
  render::ScoreboardValues values;
  values.active = 1;
  // One queued command's cost in this run, for the ratio.
  uint64_t counter = 0;
  constexpr int kProbe = 100000;
  const auto probeStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kProbe; ++i) {
    PostSceneCommand<CounterCommand>(&counter, 1u);
    if ((i & 1023) == 1023) queue.ExecuteQueued();
  }
  queue.ExecuteQueued();
  const double commandNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - probeStart).count() / kProbe;
  benchmark::DoNotOptimize(counter);

  int32_t ms = 20 * 60 * 1000;
  double frameNs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    ms -= 1000;
    if (ms < 0) ms = 20 * 60 * 1000;
    app::SplitClockTime(ms, values.clock, true);
    scoreboard.Publish(values);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    bridge.OnFrame(static_cast<uint32_t>(ms));
    queue.ExecuteQueued();
    frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  const double perFrame = frameNs / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["command_ns"] = commandNs;
  state.counters["frame_in_commands"] = commandNs > 0.0 ? perFrame / commandNs : 0.0;
}
BENCHMARK(BM_RenderBridgeOnFrame);

// The program's match as glacier plays it with FRONTEND=0, on this thread: the ticks of
// the skate-out run first, then each iteration is one tick of live play (the window
// thread's share, executing the queue, is outside the measure).
// Play is on: the match is being played, in live play, with the period clock running.
bool PlayIsOn() {
  const game::GameController* c = game::g_GameController;
  return c && c->phase == game::GameController::kPlaying && game::LivePlay() && game::g_PeriodClock &&
         game::g_PeriodClock->GetState() == game::GameClock::kRunning;
}

void BM_AppTickLiveMatch(benchmark::State& state) {
  bench::RunFolder dir("bench_shell_match");
  std::ofstream(dir.path() / "gchice.ini") << "[Debug]\nFRONTEND=0\n";
  core::DataFileLocator::RecordStartup(dir.path().string(), GLACIER_DATA_DIR);
  core::InitFileSystem(&core::StdioFileBackend());
  core::InitCoreLibrary();
  core::InitTimerNodePool(40);
  core::TaskMan::Init();
  core::TaskMan::SetHooks({});
  const int rounding = std::fegetround();
  {
    SceneCommandQueue queue(std::make_unique<IdleRenderer>());
    queue.EndSyncs();
    app::App game;
    app::ControllerInputPort input;
    app::ScripterShellPort scripter(game);
    app::SettingsShellPort settings(scripter, dir.path());
    app::GameModes modes(game, input, settings);
    app::RenderBridgeShellPort bridge(game);
    app::BroadcastPresentationPort presentation(render::GetScoreboardSnapshot());
    app::CoreLibraryPort core_port;
    app::AppPorts ports = game.ports();
    ports.input = &input;
    ports.scripter = &scripter;
    ports.settings = &settings;
    ports.modes = &modes;
    ports.render_bridge = &bridge;
    ports.presentation = &presentation;
    ports.core = &core_port;
    game.SetPorts(ports);
    scripter.CreateScripter();
    settings.RegisterStartupOptions();
    bridge.Init(&queue);
    modes.CreateGameSubsystems();
    app::tick_enabled = 1;
    int warm_up = 0;
    for (; warm_up < 40000 && !PlayIsOn(); ++warm_up) {
      game.Tick();
      queue.ExecuteQueued();
    }
    const bool live = PlayIsOn();
    const int32_t clock_before = game::g_PeriodClock ? game::g_PeriodClock->GetValue() : 0;
    int live_ticks = 0;
    std::vector<double> ticks_us;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      game.Tick();
      ticks_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      state.PauseTiming();
      live_ticks += PlayIsOn() ? 1 : 0;
      queue.ExecuteQueued();
      state.ResumeTiming();
    }
    if (!live) state.SkipWithError("the match never reached live play");
    state.counters["warm_up_ticks"] = warm_up;
    // Game time played during the measure, in seconds.
    if (game::g_PeriodClock) state.counters["clock_s"] = (clock_before - game::g_PeriodClock->GetValue()) / 65536.0;
    state.counters["live_share"] = ticks_us.empty() ? 0.0 : static_cast<double>(live_ticks) / ticks_us.size();
    modes.DestroyGameSubsystems();
    app::KillGameTimer();
    game::g_AnimLibrary.Free();
    scripter.DeleteScripter();
    app::tick_enabled = 0;
    if (!ticks_us.empty()) {
      std::sort(ticks_us.begin(), ticks_us.end());
      state.counters["p50_us"] = ticks_us[ticks_us.size() / 2];
      state.counters["p99_us"] = ticks_us[std::min(ticks_us.size() - 1, ticks_us.size() * 99 / 100)];
    }
  }
  std::fesetround(rounding);
  core::TaskMan::Exit();
  core::DestroyTimerNodePool();
  core::DestroyCoreHeap();
  core::ShutdownFileSystem();
}
BENCHMARK(BM_AppTickLiveMatch)->Iterations(1500)->Unit(benchmark::kMicrosecond);

void BM_PulseToTickLatency(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::atomic<int64_t> tick_started_ns{0};
  app::GameThread thread([&] {
    tick_started_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
  });
  thread.Resume();
  std::vector<double> latencies_us;
  for (auto _ : state) {
    const uint64_t before = thread.ticks_run();
    while (!thread.waiting()) std::this_thread::yield();
    const int64_t pulsed_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    thread.PulseTick();
    while (thread.ticks_run() == before) std::this_thread::yield();
    latencies_us.push_back(static_cast<double>(tick_started_ns.load() - pulsed_ns) / 1000.0);
  }
  thread.RequestStop();
  if (latencies_us.empty()) return;
  std::sort(latencies_us.begin(), latencies_us.end());
  auto percentile = [&](double p) {
    return latencies_us[std::min(latencies_us.size() - 1, static_cast<size_t>(p * latencies_us.size()))];
  };
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
}
BENCHMARK(BM_PulseToTickLatency)->Iterations(2000)->UseRealTime();

}  // namespace
