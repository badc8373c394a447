// One body-check resolution over a fixed mix of 64 checks: head-on, side and from
// behind, close to the line and off it, slow and fast, light and hard checkers; the
// fast head-on ones lift their target. A check lands a few times a second in a scrum,
// so it must cost little beside a player's frame.
// Goals (Release build): BM_ResolveCheck at most 0.15x the time of
// BM_PlayerFrameServices (same binary, same run) per call, with 0 heap allocations.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_match.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "heap_count.h"

namespace {

using bench::BenchMatch;
using game::ToFixed;

struct Check {
  std::int32_t heading;  // the checker's, the target standing along +y
  std::int32_t facing;   // the target's
  std::int32_t speed;    // both, whole units
  std::int32_t strength;
};

void BM_ResolveCheck(benchmark::State& state) {
  game::SnapshotTable slots;
  BenchMatch bench;
  game::g_Teams[0]->LineUpStep();
  game::g_Teams[1]->LineUpStep();
  game::Player* checker = game::g_Teams[0]->on_ice[1];
  game::Player* target = game::g_Teams[1]->on_ice[1];
  if (checker == nullptr || target == nullptr) {
    state.SkipWithError("no skaters on the ice");
    return;
  }
  for (game::Team* t : game::g_Teams) {
    for (game::Player* p : t->on_ice) {
      if (p != nullptr && p != checker && p != target) p->SetPosition(ToFixed(-3000), ToFixed(-9000), 0);
    }
  }
  checker->SetPosition(0, 0, 0);
  target->SetPosition(0, ToFixed(300), 0);
  game::g_ObjectRegistry->Update();
  Check mix[64];
  int n = 0;
  for (std::int32_t off : {0, 10, 40, 100}) {
    for (std::int32_t facing : {768, 640, 256, 0}) {
      for (std::int32_t speed : {10, 40}) {
        for (std::int32_t strength : {40, 103}) mix[n++] = {256 + off, facing, speed, strength};
      }
    }
  }
  std::int64_t calls = 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    const Check& c = mix[calls & 63];
    checker->heading = static_cast<std::uint16_t>(c.heading);
    checker->speed = ToFixed(c.speed);
    checker->checking_strength = ToFixed(c.strength);
    checker->requests = game::kRequestCheck;
    checker->check_target = target;
    checker->check_target_slot = target->slot;
    target->facing = target->heading = static_cast<std::uint16_t>(c.facing);
    target->speed = ToFixed(c.speed);
    target->requests = 0;
    target->recent_hit_timer = 0;
    checker->impulse_size = target->impulse_size = 0;
    checker->ResolveCheck();
    benchmark::DoNotOptimize(game::g_CheckTrace.H);
    if ((++calls & 63) == 0) BenchMatch::EndFrame();
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["allocs/call"] = calls > 0 ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_ResolveCheck);

}  // namespace
