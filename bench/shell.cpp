// The shell's hot paths: render commands through the queue (goal: 10 million commands a
// second or more), and how long the game thread takes to start a tick after a pulse (the
// reference for later tick budgets).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/game_thread.h"
#include "render/scene_command_queue.h"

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
