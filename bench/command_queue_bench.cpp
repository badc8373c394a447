// The render-command queue between two threads: the benchmark thread makes one match tick's
// commands (12 figures each with a transform, a 30-node pose copy and a marker; the puck's
// transform and highlight; the two nets' matrices; 100 2-D texts) while a second thread,
// standing in for the window thread, executes the queue in a loop. The queue runs over the
// renderer stand-in, so the figures cost only their trip through the queue.
// Goals: TickCommands at least 1 million commands/s, and at most 2x TickBaseline, the same
// number of commands of the same sizes doing nothing. SyncSceneLatency reports the time a
// game-thread SyncScene waits for the window thread (p50 and p99, microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "render/figure_commands.h"
#include "render/pose_copy.h"
#include "render/recording_renderer_2d.h"
#include "render/scene_command_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFigures = 12;
constexpr int kTexts = 100;
constexpr int kTickCommands = kFigures * 3 + 2 + 2 + kTexts;

// The window thread: executes whatever is queued until told to stop, timing each pass (the
// queue lock is held for the whole pass).
class WindowThread {
 public:
  explicit WindowThread(render::SceneCommandQueue& queue)
      : thread_([this, &queue] {
          while (!stop_.load(std::memory_order_acquire)) {
            const auto start = Clock::now();
            queue.ExecuteQueued();
            held_ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            ++passes_;
            std::this_thread::yield();
          }
          queue.ExecuteQueued();
        }) {}
  ~WindowThread() {
    stop_.store(true, std::memory_order_release);
    thread_.join();
  }
  double MeanPassNanoseconds() const { return passes_ ? static_cast<double>(held_ns_) / passes_ : 0.0; }

 private:
  std::atomic<bool> stop_{false};
  int64_t held_ns_ = 0;
  int64_t passes_ = 0;
  std::thread thread_;
};

// A command of a given size that does nothing: the baseline's cost of the trip alone.
template <std::size_t Bytes>
class EmptyCommand final : public render::SceneCommand {
 public:
  void Apply(render::HockeyRenderer*) override {}

 private:
  unsigned char payload_[Bytes - sizeof(void*)] = {};
};

template <class Command>
using Padded = EmptyCommand<sizeof(Command)>;

render::PoseCopy ThirtyNodePose() {
  render::PoseCopy pose{};
  pose.count = 30;
  return pose;
}

void PostTick(const render::PoseCopy& pose, render::RecordingRenderer2D& canvas) {
  const float position[3] = {10.0f, 0.0f, 20.0f};
  const float scale[3] = {1.0f, 1.0f, 1.0f};
  const uint16_t angles[3] = {0, 512, 0};
  for (int slot = 0; slot < kFigures; ++slot) {
    render::PostSceneCommand<render::PushPlayerTransformCommand>(slot, position, angles, scale);
    render::PostSceneCommand<render::SetPlayerPoseCommand>(slot, pose);
    render::PostSceneCommand<render::SetPlayerMarkerCommand>(slot, 1u, 0xffu);
  }
  const uint32_t angle_words[2] = {0, 0};
  render::PostSceneCommand<render::PushPuckTransformCommand>(position, angle_words);
  render::PostSceneCommand<render::SetPuckHighlightCommand>(0xffffffu);
  const float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  render::PostSceneCommand<render::SetPlacedObjectMatrixCommand>(0, matrix);
  render::PostSceneCommand<render::SetPlacedObjectMatrixCommand>(1, matrix);
  for (int i = 0; i < kTexts; ++i)
    canvas.DrawText(8.0f, 8.0f * i, "HOME 3  AWAY 2  2ND 12:41", 1, 0xffffffffu, 1000u + i);
}

void PostBaselineTick() {
  for (int slot = 0; slot < kFigures; ++slot) {
    render::PostSceneCommand<Padded<render::PushPlayerTransformCommand>>();
    render::PostSceneCommand<Padded<render::SetPlayerPoseCommand>>();
    render::PostSceneCommand<Padded<render::SetPlayerMarkerCommand>>();
  }
  render::PostSceneCommand<Padded<render::PushPuckTransformCommand>>();
  render::PostSceneCommand<Padded<render::SetPuckHighlightCommand>>();
  render::PostSceneCommand<Padded<render::SetPlacedObjectMatrixCommand>>();
  render::PostSceneCommand<Padded<render::SetPlacedObjectMatrixCommand>>();
  // The texts' command plus the copy of the text the recorder makes beside it.
  for (int i = 0; i < kTexts; ++i) render::PostSceneCommand<EmptyCommand<sizeof(render::DrawTextCommand) + 32>>();
}

void Report(benchmark::State& state, const WindowThread& window) {
  state.SetItemsProcessed(state.iterations() * kTickCommands);
  state.counters["commands_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kTickCommands), benchmark::Counter::kIsRate);
  state.counters["window_pass_ns"] = window.MeanPassNanoseconds();
}

void TickCommands(benchmark::State& state) {
  render::SceneCommandQueue queue;
  render::RecordingRenderer2D canvas(&queue);
  const render::PoseCopy pose = ThirtyNodePose();
  {
    WindowThread window(queue);
    for (auto _ : state) PostTick(pose, canvas);
    Report(state, window);
  }
}
BENCHMARK(TickCommands)->UseRealTime();

void TickBaseline(benchmark::State& state) {
  render::SceneCommandQueue queue;
  {
    WindowThread window(queue);
    for (auto _ : state) PostBaselineTick();
    Report(state, window);
  }
}
BENCHMARK(TickBaseline)->UseRealTime();

void SyncSceneLatency(benchmark::State& state) {
  render::SceneCommandQueue queue;
  render::RecordingRenderer2D canvas(&queue);
  const render::PoseCopy pose = ThirtyNodePose();
  std::vector<double> waits;
  {
    WindowThread window(queue);
    for (auto _ : state) {
      PostTick(pose, canvas);
      const auto start = Clock::now();
      benchmark::DoNotOptimize(render::SyncScene());
      waits.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    queue.EndSyncs();
  }
  std::sort(waits.begin(), waits.end());
  if (!waits.empty()) {
    state.counters["p50_us"] = waits[waits.size() / 2];
    state.counters["p99_us"] = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
  }
}
BENCHMARK(SyncSceneLatency)->UseRealTime();

}  // namespace
