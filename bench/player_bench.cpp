// The player's per-frame services for twelve players on the ice, and the cost of a
// line change: one player made and thrown away with his animation controller,
// registry slot and snapshot entry.
// Goals (Release build): BM_PlayerFrameServices at least 200,000 frames/s with 0 heap
// allocations per frame; BM_PlayerCreate reports microseconds per player.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/task_man.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "heap_count.h"
#include "simrun/snapshot_table.h"

namespace {

using game::ToFixed;

// A live match with a snapshot table and six players a side at a faceoff formation.
class BenchMatch {
 public:
  BenchMatch() {
    core::TaskMan::Init();
    core::g_EvtMan = new core::EvtMan();
    core::g_GameSetup = &setup_;
    slots_ = std::make_unique<simrun::SnapshotTable>();
    match_ = std::make_unique<game::GameController>(20);
    match_->phase = game::GameController::kPlaying;
    match_->situation = 1;
    game::g_Teams[0]->end_flag = 0;
    game::g_Teams[1]->end_flag = 1;
    game::g_FrameTicks = 2;
    game::g_TimerStep = -68;
  }
  ~BenchMatch() {
    match_.reset();
    slots_.reset();
    core::g_GameSetup = nullptr;
    delete core::g_EvtMan;
    core::g_EvtMan = nullptr;
    core::TaskMan::Exit();
    game::g_FrameTicks = 0;
    game::g_TimerStep = 0;
  }
  static void EndFrame() {
    core::EvtMan::Process(core::g_EvtMan);
    core::EvtMan::Flush(core::g_EvtMan);
  }

 private:
  core::GameSetup setup_;
  std::unique_ptr<simrun::SnapshotTable> slots_;
  std::unique_ptr<game::GameController> match_;
};

void BM_PlayerFrameServices(benchmark::State& state) {
  BenchMatch bench;
  game::g_Teams[0]->LineUpStep();
  game::g_Teams[1]->LineUpStep();
  // Pack them near centre ice so the registry finds two or three contacts each.
  int n = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr) continue;
      p->SetPosition(ToFixed((n % 4) * 380 - 570), ToFixed((n / 4) * 380 - 380), 0);
      p->speed = ToFixed(6);
      ++n;
    }
  }
  game::g_Puck->SetPosition(ToFixed(4000), ToFixed(4000), 0);
  std::int64_t frames = 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) {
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
    ++frames;
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_PlayerFrameServices);

void BM_PlayerCreate(benchmark::State& state) {
  BenchMatch bench;
  game::Team& team = *game::g_Teams[0];
  for (auto _ : state) {
    game::Player* p = team.PutOnIce(1, 1);
    benchmark::DoNotOptimize(p);
    team.RemoveFromIce(1);
  }
  state.SetLabel("one line change of one player");
}
BENCHMARK(BM_PlayerCreate)->Unit(benchmark::kMicrosecond);

}  // namespace
