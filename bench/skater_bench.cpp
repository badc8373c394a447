// Ten skaters' own work of a frame: the action choice, the computer's decision (the
// default play script on its side's alternate frames), the steering step, the move,
// the net keep-out and the skating animation. Four of them skate round the nets.
// Goals (Release build): BM_SkaterFrame at most 1.5x the time of
// BM_PlayerFrameServices (same binary, same run), with 0 heap allocations per frame.
#include <benchmark/benchmark.h>

#include <vector>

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

// Seeded tracks: each skater circles his own point; four of the points are by the nets.
struct Track {
  std::int32_t x, y;
};
constexpr Track kTracks[10] = {{-300, -9300}, {300, 9300},   {-900, -8000}, {900, 8000}, {-2000, 0},
                               {2000, 0},     {-1000, 3000}, {1000, -3000}, {0, 5000},   {0, -5000}};

void BM_SkaterFrame(benchmark::State& state) {
  const bench::DefaultPlayScript script;
  game::SnapshotTable slots;
  {
    BenchMatch bench;
    BenchMatch::StartPlay();
    std::vector<game::Player*> skaters;
    for (game::Team* team : game::g_Teams) {
      for (game::Player* p : team->on_ice) {
        if (p != nullptr && !p->IsGoalie() && skaters.size() < 10) skaters.push_back(p);
      }
    }
    for (std::size_t i = 0; i < skaters.size(); ++i) {
      game::Player* p = skaters[i];
      p->requests = 1;
      p->SetPosition(ToFixed(kTracks[i].x), ToFixed(kTracks[i].y), 0);
      p->StorePrevious();
      p->speed = ToFixed(10);
    }
    game::g_Puck->SetPosition(ToFixed(500), ToFixed(1000), 0);
    std::uint16_t frame = 0;
    std::int64_t frames = 0;
    const std::uint64_t before = bench::HeapAllocations();
    for (auto _ : state) {
      ++frame;
      game::g_GameController->frame_counter = frame;
      game::g_ObjectRegistry->Update();
      for (std::size_t i = 0; i < skaters.size(); ++i) {
        game::Player* p = skaters[i];
        // A new point on the track every 64 frames keeps them turning.
        const std::int32_t step = (frame >> 6) & 3;
        p->target_x = ToFixed(kTracks[i].x + ((step & 1) != 0 ? 600 : -600));
        p->target_y = ToFixed(kTracks[i].y + ((step & 2) != 0 ? 600 : -600));
        p->BeginThink();
        if (game::SelectPlayerAction(*p) != 0) game::DecidePlayerAI(*p);
        p->UpdateSkating();
        p->SkaterMove();
        p->KeepOutOfNet();
        p->UpdateSkatingAnimation();
        p->StorePrevious();
      }
      BenchMatch::EndFrame();
      ++frames;
    }
    const std::uint64_t allocations = bench::HeapAllocations() - before;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  }
}
BENCHMARK(BM_SkaterFrame);

}  // namespace
