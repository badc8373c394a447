// The computer carrier's pass search at its worst: five team-mates in reach, skating
// away up the ice so that each lead-point walk runs close to its 60 frames, and six
// opponents standing near the lanes. A computer carrier may search every frame.
// Goals (Release build): BM_SearchPassWorstCase at most 1.5x the time of
// BM_PlayerFrameServices (same binary, same run), with 0 heap allocations per call.
#include <benchmark/benchmark.h>

#include "bench_match.h"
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

void BM_SearchPassWorstCase(benchmark::State& state) {
  game::SnapshotTable slots;
  BenchMatch bench;
  game::g_Teams[0]->LineUpStep();
  game::g_Teams[1]->LineUpStep();
  game::Team& own = *game::g_Teams[0];
  game::Team& other = *game::g_Teams[1];
  game::Player* carrier = own.on_ice[0];
  if (carrier == nullptr) {
    state.SkipWithError("no carrier on the ice");
    return;
  }
  carrier->SetPosition(0, -ToFixed(7000), 0);
  carrier->requests = 1;
  // Team-mates 6000-8500 up the ice, skating away at 40 a tick: the puck closes in
  // slowly and most walks take nearly all their frames.
  int n = 0;
  for (game::Player* p : own.on_ice) {
    if (p == nullptr || p == carrier) continue;
    p->requests = 1;
    p->SetPosition(ToFixed(-2000 + 1000 * n), ToFixed(-1000 + 400 * n), 0);
    p->SetHeading(256);
    p->speed = ToFixed(40);
    ++n;
  }
  // Opponents between them, near each lane.
  n = 0;
  for (game::Player* p : other.on_ice) {
    if (p == nullptr) continue;
    p->SetPosition(ToFixed(-2500 + 1000 * n), ToFixed(-4000 + 200 * n), 0);
    ++n;
  }
  game::g_Puck->state = game::Puck::kFree;
  game::g_Puck->SetPosition(carrier->x, carrier->y, 0);
  game::g_Puck->SetCarrier(carrier, &own);
  game::g_GameController->puck_zone = 1;
  game::g_ObjectRegistry->Update();
  std::int64_t calls = 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    if (game::g_Puck->carrier != carrier) {
      // A pass got through: the puck goes back to the carrier.
      game::g_Puck->SetPosition(carrier->x, carrier->y, 0);
      game::g_Puck->SetCarrier(carrier, &own);
      BenchMatch::EndFrame();
    }
    benchmark::DoNotOptimize(carrier->SearchPass(&game::Player::ForwardPassScore));
    ++calls;
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["allocs/call"] = calls > 0 ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
}
BENCHMARK(BM_SearchPassWorstCase);

}  // namespace
