// The puck's share of a frame: a free puck bouncing off the boards and the nets, and
// the goal-net test alone over fixed trajectories near both nets.
// Goals (Release build): BM_PuckFrame at least 2,000,000 frames/s (under 1/60,000 of
// the 33 ms tick); BM_CheckNet at least 5,000,000 calls/s.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_match.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"

namespace {

using bench::BenchMatch;
using game::ToFixed;

void BM_PuckFrame(benchmark::State& state) {
  BenchMatch bench;
  game::Puck& puck = *game::g_Puck;
  std::int32_t launch = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (puck.speed < ToFixed(10)) {
      // A scripted shot from centre ice, each at another heading: the boards, the
      // side and back netting, the posts and the goal mouths all come round.
      puck.PlaceForFaceoff(0, ToFixed((launch % 5) * 1000 - 2000), 5);
      puck.heading = static_cast<std::uint16_t>((launch * 37 + 200) & 1023);
      puck.speed = ToFixed(150);
      puck.shot_countdown = 3072;
      ++launch;
    }
    puck.RunMotion();
    puck.UpdateEffects();
    puck.CheckBoards(80);
    puck.CheckNet();
    puck.Think();
    puck.StorePrevious();
    if ((++frames & 15) == 0) BenchMatch::EndFrame();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PuckFrame);

void BM_CheckNet(benchmark::State& state) {
  BenchMatch bench;
  game::Puck& puck = *game::g_Puck;
  game::Player* carrier = game::g_Teams[0]->PutOnIce(1, 1);
  struct Trajectory {
    std::int32_t x1, y1, x2, y2, z;
    bool carried;
    std::uint8_t net_block;
  };
  // Whole units; both nets.
  const Trajectory trajectories[] = {
      {0, 8550, 0, 8650, 100, false, 0},        // goal
      {452, 8550, 452, 8650, 100, false, 0},    // post
      {200, -8550, 200, -8650, 520, false, 0},  // crossbar
      {-800, -8650, -500, -8650, 0, false, 0},  // outside
      {0, 9400, 0, 9000, 0, true, 0},           // a stick behind the net
      {0, -9400, 0, -9000, 0, false, 0},        // behind
      {0, -8300, 0, -8650, 0, true, 1},         // carried, blocked
      {0, 2000, 0, 2100, 0, false, 0},          // far away
  };
  std::size_t i = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    const Trajectory& t = trajectories[i];
    i = (i + 1) % (sizeof trajectories / sizeof trajectories[0]);
    puck.net_flag = 0;
    puck.own_net_guard = 0;
    puck.shot_countdown = 3072;
    puck.speed = ToFixed(100);
    puck.heading = t.y2 > t.y1 ? 256 : 768;
    puck.x = ToFixed(t.x2);
    puck.y = ToFixed(t.y2);
    puck.z = ToFixed(t.z);
    puck.prev_x = ToFixed(t.x1);
    puck.prev_y = ToFixed(t.y1);
    if (t.carried) {
      carrier->x = puck.prev_x;
      carrier->y = puck.prev_y;
      carrier->net_block = t.net_block;
      puck.carrier = carrier;
      puck.state = game::Puck::kCarried;
    } else {
      puck.carrier = nullptr;
      puck.state = game::Puck::kFree;
    }
    puck.CheckNet();
    benchmark::DoNotOptimize(puck.x);
    if ((++calls & 15) == 0) BenchMatch::EndFrame();
  }
  puck.carrier = nullptr;
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckNet);

}  // namespace
