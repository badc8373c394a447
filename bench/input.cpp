// What input costs per tick, and how fast the window thread can hand mouse messages to
// the game thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "support/fake_joystick_service.h"
#include "input/controller_manager.h"
#include "input/mouse_queue.h"

namespace input {
namespace {

constexpr double kTickSeconds = 0.033;

// One "Controllers" task: 3 keyboard players, 8 joysticks, 10 bound remote controllers
// and 64 queued mouse messages. "tick_percent" is the share of a 33 ms tick it takes.
void BM_PollTask(benchmark::State& state) {
  testing::FakeJoystickService joysticks;
  for (uint32_t id = 0; id < 8; ++id) joysticks.Plug(id, 10);
  ControllerManager manager(joysticks);
  MouseQueue mouse;
  uint64_t pointer_calls = 0;
  mouse.SetPointerSink([&](uint8_t, uint8_t, int16_t, int16_t, int16_t, int16_t) { ++pointer_calls; });
  g_MouseQueue = &mouse;
  for (uint32_t i = 0; i < ControllerManager::kRemotes; ++i) {
    manager.AllocRemote(i + 1, 0, 0);
    manager.Remote(i)->button_word = 0x1234u * (i + 1);
  }
  manager.Keyboard().OnKeyDown(104, 72u << 16);
  uint32_t tick = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int16_t i = 0; i < 64; ++i) mouse.Push(i % 8 ? kMouseMove : kLeftButtonDown + (tick & 1), 0, i, i);
    joysticks.device(tick & 7).pressed ^= 1u << (tick & 3);
    ControllerManager::PollTask(&manager);
    ++tick;
  }
  benchmark::DoNotOptimize(pointer_calls);
  g_MouseQueue = nullptr;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  state.counters["tick_percent"] = elapsed.count() / static_cast<double>(state.iterations()) / kTickSeconds * 100.0;
}
BENCHMARK(BM_PollTask);

// The window thread pushes while the game thread drains; items per second is the
// hand-off rate. The producer waits for room, so nothing may be dropped.
void BM_MouseHandOff(benchmark::State& state) {
  constexpr int64_t kEntries = 1 << 20;
  for (auto _ : state) {
    MouseQueue queue;
    int64_t received = 0;
    queue.SetPointerSink([&](uint8_t, uint8_t, int16_t, int16_t, int16_t, int16_t) { ++received; });
    std::thread producer([&] {
      // Bursts of 256, each once there is room for all of it, as a frame's messages come.
      constexpr int64_t kBurst = 256;
      for (int64_t sent = 0; sent < kEntries;) {
        if (queue.Count() > MouseQueue::kCapacity - kBurst) {
          std::this_thread::yield();
          continue;
        }
        for (int64_t i = 0; i < kBurst; ++i, ++sent) queue.Push(kMouseMove, 0, static_cast<int16_t>(sent), 0);
      }
    });
    int64_t drains = 0;
    while (received - drains < kEntries) {
      if (queue.Count() == 0) std::this_thread::yield();
      queue.Drain();
      ++drains;
    }
    producer.join();
    if (queue.Dropped() != 0) state.SkipWithError("mouse messages dropped");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_MouseHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace input
