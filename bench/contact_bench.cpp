// One body-check resolution over a fixed mix of 64 checks: head-on, side and from
// behind, close to the line and off it, slow and fast, light and hard checkers; the
// fast head-on ones lift their target. A check lands a few times a second in a scrum,
// so it must cost little beside a player's frame.
// Goals (Release build): BM_ResolveCheck at most 0.15x the time of
// BM_PlayerFrameServices (same binary, same run) per call, with 0 heap allocations.
//
// A scrum: ten skaters within 1,000 of a contested puck, each one who is free again
// starting a poke, a hook or a body check, through the think, move and animation
// passes of a live frame. The players' clips are the match's own animation table: without
// its records every clip ends the frame after it starts, so a poke or a check would last
// one frame and its handlers run every frame, which no match plays. The crowd spreads as
// it plays (checks knock players away), so it is placed again every 16 frames; near_puck
// counts those within 1,000 at the end of each round, its loosest frame, and busy the
// skaters poking, hooking, checking or down at the end of a frame. Goals (Release build):
// BM_ScrumFrame at most 2.5x BM_PlayerFrameServices per frame (the x_services counter, by
// CPU time in the same run), with 0 heap allocations, so a scrum costs little more than
// ordinary play.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "bench_match.h"
#include "default_play_script.h"
#include "game/anim_library.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "heap_count.h"
#include "player_services.h"
#include "simrun/match_runner.h"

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

// The scrum round the puck at centre ice: five a side in a ring of 400-900, the
// carrier of side 0 in the middle, everybody up and without a contact under way.
void PlaceScrum() {
  constexpr std::int32_t kRing[10][2] = {{0, 0},     {400, 300},  {-400, 300}, {600, -500}, {-600, -500},
                                         {0, 450},   {500, -200}, {-500, -200}, {800, 400}, {-800, 400}};
  int n = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr || p->IsGoalie() || n >= 10) continue;
      p->requests = 1;
      p->check_target = nullptr;
      p->recent_hit_timer = 0;
      p->knock_down_timer = 0;
      p->SetPosition(ToFixed(kRing[n][0]), ToFixed(kRing[n][1]), 0);
      p->StorePrevious();
      p->speed = ToFixed(12);
      p->heading = p->facing = p->target_facing = static_cast<std::uint16_t>(n < 5 ? 256 : 768);
      ++n;
    }
  }
  game::g_Puck->SetCarrier(nullptr, nullptr);
  game::g_Puck->SetPosition(0, 0, 0);
  if (game::Player* carrier = game::g_Teams[0]->on_ice[1]) game::g_Puck->SetCarrier(carrier, carrier->team);
}

// Skaters within 1,000 of the puck.
std::int64_t NearPuck() {
  std::int64_t n = 0;
  for (game::Team* team : game::g_Teams) {
    for (game::Player* p : team->on_ice) {
      if (p == nullptr || p->IsGoalie()) continue;
      std::int32_t d = 0;
      game::DistanceTo(d, p->x, p->y, game::g_Puck->x, game::g_Puck->y);
      n += d < ToFixed(1000) ? 1 : 0;
    }
  }
  return n;
}

// The services yardstick is timed in a match of its own just before and just after the
// scrum, and x_services is the scrum frame's CPU time over the mean of the two.
constexpr int kServicesFrames = 20000;

// The match's animation table in the library for the scrum's lifetime, emptied again after.
class PlayersAnimTable {
 public:
  PlayersAnimTable()
      : loaded_(game::LoadAnimTableFile(std::string(GLACIER_DATA_DIR) + "/" + simrun::kAnimTablePath) ==
                game::kAnimLoadHandled) {}
  ~PlayersAnimTable() { game::g_AnimLibrary.Free(); }
  PlayersAnimTable(const PlayersAnimTable&) = delete;
  PlayersAnimTable& operator=(const PlayersAnimTable&) = delete;
  bool loaded() const { return loaded_; }

 private:
  bool loaded_;
};

void BM_ScrumFrame(benchmark::State& state) {
  const PlayersAnimTable clips;
  if (!clips.loaded()) {
    state.SkipWithError("the players' animation table is not built");
    return;
  }
  const double services_before = bench::PlayerServicesFrameSeconds(kServicesFrames);
  std::int64_t frames = 0, started = 0, near_at_end = 0, rounds = 0, busy = 0;
  std::uint64_t allocations = 0;
  double scrum_seconds = 0.0;
  {
    const bench::DefaultPlayScript script;
    game::SnapshotTable slots;
    BenchMatch bench;
    BenchMatch::StartPlay();
    PlaceScrum();
    constexpr std::uint32_t kBusy =
        game::kRequestPoke | game::kRequestHookOrBlock | game::kRequestCheck | game::kRequestKnockedDown;
    std::uint16_t frame = 0;
    const std::uint64_t before = bench::HeapAllocations();
    const std::clock_t start = std::clock();
    for (auto _ : state) {
      if ((++frame & 15) == 0) {
        near_at_end += NearPuck();
        ++rounds;
        PlaceScrum();
      }
      game::GameController& gc = *game::g_GameController;
      gc.frame_counter = frame;
      game::g_ObjectRegistry->Update();
      gc.CheckBoardsAll();
      game::g_ActivePlayerCount = 0;
      for (game::Team* t : game::g_Teams) t->StartThink();
      game::g_Puck->Think();
      for (game::Team* t : game::g_Teams) t->TeamThink();
      // Whoever is free goes at the play again: a poke, a hook or a check by turns.
      int n = 0;
      for (game::Team* t : game::g_Teams) {
        for (game::Player* p : t->on_ice) {
          if (p == nullptr || p->IsGoalie()) continue;
          ++n;
          if ((p->requests & kBusy) != 0) continue;
          switch ((n + frame) % 3) {
            case 0: p->StickCheck(); ++started; break;
            case 1: started += p->TryHook(); break;
            default: started += p->LookForBodyCheck() ? 1 : 0; break;
          }
        }
      }
      for (game::Team* t : game::g_Teams) t->ThinkRequests();
      for (game::Team* t : game::g_Teams) t->MovePlayers();
      gc.AnimPass();
      BenchMatch::EndTeamFrame();
      for (game::Team* t : game::g_Teams) {
        for (game::Player* p : t->on_ice) busy += p != nullptr && !p->IsGoalie() && (p->requests & kBusy) != 0 ? 1 : 0;
      }
      ++frames;
    }
    scrum_seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    allocations = bench::HeapAllocations() - before;
  }
  const double services = (services_before + bench::PlayerServicesFrameSeconds(kServicesFrames)) / 2.0;
  const double per_frame = frames > 0 ? scrum_seconds / static_cast<double>(frames) : 0.0;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["contacts/frame"] = frames > 0 ? static_cast<double>(started) / static_cast<double>(frames) : 0.0;
  state.counters["services_us"] = services * 1e6;
  state.counters["near_puck"] = rounds > 0 ? static_cast<double>(near_at_end) / static_cast<double>(rounds) : 0.0;
  state.counters["busy"] = frames > 0 ? static_cast<double>(busy) / static_cast<double>(frames) : 0.0;
  state.counters["x_services"] = services > 0.0 ? per_frame / services : 0.0;
}
BENCHMARK(BM_ScrumFrame);

}  // namespace
