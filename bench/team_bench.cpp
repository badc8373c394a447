// Both teams' share of a live frame: the think pass (start, team think with the puck
// chaser, the actions and their requests, the menus), the move pass, the board pass,
// the team clocks and the end of the frame, six players a side on the default script.
// Goals (Release build): BM_TeamFrame at most 2x the time of BM_PlayerFrameServices
// (same binary, same run), with 0 heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench_match.h"
#include "default_play_script.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "heap_count.h"

namespace {

using bench::BenchMatch;
using game::ToFixed;

// Spread over the rink; put back every 512 frames so the play keeps its shape.
void PlacePlayers() {
  int n = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr) continue;
      p->requests = 1;
      p->SetPosition(ToFixed((n % 3) * 2400 - 2400), ToFixed((n / 3) * 1800 - 4500), 0);
      p->StorePrevious();
      p->speed = ToFixed(6);
      ++n;
    }
  }
  game::g_Puck->SetCarrier(nullptr, nullptr);
  game::g_Puck->SetPosition(ToFixed(300), ToFixed(-200), 0);
  game::g_Puck->speed = ToFixed(20);
}

void BM_TeamFrame(benchmark::State& state) {
  const bench::DefaultPlayScript script;
  game::SnapshotTable slots;
  {
    BenchMatch bench;
    BenchMatch::StartPlay();
    game::g_Puck->state = game::Puck::kFree;
    PlacePlayers();
    std::uint16_t frame = 0;
    std::int64_t frames = 0;
    const std::uint64_t before = bench::HeapAllocations();
    for (auto _ : state) {
      if ((++frame & 511) == 0) PlacePlayers();
      game::g_GameController->frame_counter = frame;
      game::g_ObjectRegistry->Update();
      game::g_ActivePlayerCount = 0;
      for (game::Team* t : game::g_Teams) t->StartThink();
      game::g_Puck->Think();
      for (game::Team* t : game::g_Teams) t->TeamThink();
      for (game::Team* t : game::g_Teams) t->ThinkRequests();
      for (game::Team* t : game::g_Teams) t->MovePlayers();
      game::g_GameController->CheckBoardsAll();
      BenchMatch::EndTeamFrame();
      ++frames;
    }
    const std::uint64_t allocations = bench::HeapAllocations() - before;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  }
}
BENCHMARK(BM_TeamFrame);

}  // namespace
