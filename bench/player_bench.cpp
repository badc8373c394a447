// The player's per-frame services for twelve players on the ice, and the cost of a
// line change: one player made and thrown away with his animation controller,
// registry slot and snapshot entry.
// Goals (Release build): BM_PlayerFrameServices at least 200,000 frames/s with 0 heap
// allocations per frame; BM_PlayerCreate reports microseconds per player.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "bench_match.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "heap_count.h"
#include "player_services.h"

namespace bench {

void PackPlayersForServices() {
  int n = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr) continue;
      p->SetPosition(game::ToFixed((n % 4) * 380 - 570), game::ToFixed((n / 4) * 380 - 380), 0);
      p->speed = game::ToFixed(6);
      ++n;
    }
  }
  game::g_Puck->SetPosition(game::ToFixed(4000), game::ToFixed(4000), 0);
}

void PlayerServicesFrame() {
  game::g_ObjectRegistry->Update();
  game::g_ActivePlayerCount = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr) continue;
      p->TickTimers();
      p->ProcessContacts();
      p->ApplyImpulse();
      p->AccumulateIceTime();
      p->SyncRenderNode();
    }
  }
}

double PlayerServicesFrameSeconds(int frames) {
  game::SnapshotTable slots;
  BenchMatch bench;
  game::g_Teams[0]->LineUpStep();
  game::g_Teams[1]->LineUpStep();
  PackPlayersForServices();
  const std::clock_t start = std::clock();
  for (int i = 0; i < frames; ++i) PlayerServicesFrame();
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  return frames > 0 ? seconds / frames : 0.0;
}

}  // namespace bench

namespace {

using bench::BenchMatch;
using game::ToFixed;

// The players claim snapshot slots, so each benchmark makes the table before the match.
void BM_PlayerFrameServices(benchmark::State& state) {
  game::SnapshotTable slots;
  BenchMatch bench;
  game::g_Teams[0]->LineUpStep();
  game::g_Teams[1]->LineUpStep();
  bench::PackPlayersForServices();
  std::int64_t frames = 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
    bench::PlayerServicesFrame();
    ++frames;
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_PlayerFrameServices);

void BM_PlayerCreate(benchmark::State& state) {
  game::SnapshotTable slots;
  BenchMatch bench;
  game::Team& team = *game::g_Teams[0];
  if (team.PutOnIce(1, 1) == nullptr) {
    state.SkipWithError("roster entry 1 could not go on the ice");
    return;
  }
  // Each change takes the player in slot 1 off and sends the same entry back on: a
  // new player every time.
  std::int64_t created = 0;
  for (auto _ : state) {
    game::Player* p = team.ReplaceOnIce(1, 1, 1);
    benchmark::DoNotOptimize(p);
    created += p != nullptr ? 1 : 0;
    BenchMatch::EndFrame();
  }
  team.RemoveFromIce(1);
  if (created != static_cast<std::int64_t>(state.iterations())) {
    state.SkipWithError("a line change made no player");
    return;
  }
  state.counters["players"] = static_cast<double>(created);
  state.SetLabel("one line change of one player");
}
BENCHMARK(BM_PlayerCreate)->Unit(benchmark::kMicrosecond);

}  // namespace
