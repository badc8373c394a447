// One goalie's think against a cycle of shots from the slot, with the ten skaters of
// both teams standing between him and the shooters so that every screening test
// walks the whole list. Each call starts from a set crouch with a fresh shot in
// flight, so the save start, the contact test and the positioning run every time.
// Goals (Release build): BM_GoalieThink at most 0.25x the time of
// BM_PlayerFrameServices (same binary, same run), with 0 heap allocations per call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_match.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "heap_count.h"

namespace {

using bench::BenchMatch;
using game::ToFixed;

// Shots at the end-0 net (goal line at y = -8000): from where, how high they arrive
// and across which post.
struct Shot {
  std::int32_t x, y, z;
  std::int32_t heading;
};
constexpr Shot kShots[8] = {{-400, -5500, 20, 760}, {400, -5500, 60, 776}, {0, -6000, 5, 768},
                            {-900, -5200, 90, 750}, {900, -5200, 30, 786}, {-200, -6500, 40, 764},
                            {200, -4800, 10, 772},  {0, -5000, 120, 768}};

void BM_GoalieThink(benchmark::State& state) {
  game::SnapshotTable slots;
  BenchMatch bench;
  game::g_Teams[0]->LineUpStep();
  game::g_Teams[1]->LineUpStep();
  game::Team& own = *game::g_Teams[0];
  game::Player* goalie = own.on_ice[5];
  if (goalie == nullptr || !goalie->IsGoalie()) {
    state.SkipWithError("no goalie in slot 5");
    return;
  }
  // The ten skaters in a screen across the slot.
  int n = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr || p->IsGoalie()) continue;
      p->requests = 1;
      p->SetPosition(ToFixed(-1000 + 220 * n), ToFixed(-7000 + 90 * (n % 4)), 0);
      p->StorePrevious();
      ++n;
    }
  }
  game::g_ObjectRegistry->Update();
  game::Puck& puck = *game::g_Puck;
  std::int64_t calls = 0;
  std::uint16_t frame = 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    const Shot& shot = kShots[calls & 7];
    puck.SetCarrier(nullptr, nullptr);
    puck.SetPosition(ToFixed(shot.x), ToFixed(shot.y), ToFixed(shot.z));
    puck.StorePrevious();
    puck.speed = ToFixed(1000);
    puck.base_speed = puck.speed;
    puck.heading = static_cast<std::uint16_t>(shot.heading);
    puck.state = game::Puck::kFree;
    puck.motion = &game::Puck::FreeMotion;
    puck.vertical_speed = 2 * 29189;
    puck.shot_countdown = 200;
    puck.last_carrier_side = 1;
    puck.last_carrier_slot = -1;
    goalie->SetPosition(0, -ToFixed(8000), 0);
    goalie->StorePrevious();
    goalie->SetHeading(256);
    goalie->target_facing = goalie->facing;
    goalie->requests = 1;
    goalie->move_kind = 0;
    goalie->timer0 = 0;
    goalie->SetAnimState(game::AC_CROUCH_GOALIE, 0, 1, 1.0f);
    game::g_GameController->frame_counter = ++frame;
    benchmark::DoNotOptimize(goalie->GoalieThink());
    ++calls;
    if ((calls & 63) == 0) BenchMatch::EndFrame();  // the save events do not pile up
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["allocs/call"] = calls > 0 ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_GoalieThink);

}  // namespace
