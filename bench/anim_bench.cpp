// One animation frame of a match: SetAnimState for 13 figures (10 keep their
// action, 3 change it), AnimController::Update for their 13 controllers (about half
// of them cross-fading) and SkeletonPose::Evaluate for 13 poses of 25 bones on the
// in-memory pose backend, half of them mirrored.
// Goals (Release build): BM_AnimFrame >= 20,000 frames/s and 0 heap allocations in
// a steady-state frame (allocs_per_frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfenv>
#include <memory>
#include <vector>

#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/animated_figure.h"
#include "heap_count.h"
#include "support/memory_pose_backend.h"

namespace {

// Actions the figures cycle through: looping skates that cross-fade for the even
// figures, one-shots (which never cross-fade) for the odd ones.
constexpr game::ActionCode kBlendingActions[] = {game::AC_SKATE_FORWARD, game::AC_GLIDE_READY,
                                                 game::AC_SKATE_BACKWARDS, game::AC_SKATE_CROSSOVER_LEFT};
constexpr game::ActionCode kPlainActions[] = {game::AC_SHOT_WRIST, game::AC_PASS_BACKHAND,
                                              game::AC_CHECK_CROSS, game::AC_POKE_EXTEND};
constexpr int kFigures = 13;

game::AnimRecord MakeRecord(game::ActionCode code, const char* clip, bool blends, int variant,
                            const game::ClipLookup& clips) {
  game::AnimRecordFields f;
  f.action_name = std::string(game::ActionCodeName(code));
  f.clip_name = clip;
  f.first = 0;
  f.last = static_cast<std::int16_t>(blends ? 40 + variant : 24 + variant);
  f.divisor = static_cast<std::int16_t>(blends ? 30 : 0);
  f.event = 12;
  f.end = 18;
  f.blend = blends ? 1 : 0;
  f.cycle_start = 4;
  f.cycle_end = 20;  // 16-frame cycles: the blends last 16 frames
  game::AnimRecord r = game::AnimRecord::FromFields(f);
  r.Bind(&clips);
  return r;
}

class Figure : public game::AnimatedFigure {
 public:
  Figure(int index) : AnimatedFigure(game::kKindPlayer, 0, 0) {
    figure_code = index == 12 ? 2u : (index == 5 ? 1u : 0u);  // a goalie and the referee
    anim_controller = new game::AnimController(this, game::AnimController::kBlendCountsFrames);
    anim_controller->mirror = index % 2;
  }
};

struct Match {
  Match() : saved_rounding(std::fegetround()) {
    std::fesetround(FE_TOWARDZERO);
    backend.AddFigureSkeletons(support::FullSkeleton());
    game::g_AnimLibrary.AllocLists();
    const char* clips[] = {"AF_SKAT06", "AF_SKAT07", "AF_SKAT09", "AF_SKAT21", "AF_SKAT22", "AF_SKAT25"};
    int n = 0;
    for (int variant = 0; variant < 2; ++variant) {
      for (game::ActionCode code : kBlendingActions) {
        game::g_AnimLibrary.Add(MakeRecord(code, clips[n++ % 6], true, variant, backend));
      }
      for (game::ActionCode code : kPlainActions) {
        game::g_AnimLibrary.Add(MakeRecord(code, clips[n++ % 6], false, variant, backend));
      }
    }
    for (int i = 0; i < kFigures; ++i) figures.push_back(std::make_unique<Figure>(i));
  }
  ~Match() {
    figures.clear();
    game::g_AnimLibrary.Free();
    std::fesetround(saved_rounding);
  }

  void RunFrame() {
    // Three figures change action this frame, in turn; each keeps an action for 13
    // frames, shorter than a 16-frame blend, so the even figures blend throughout.
    for (int i = 0; i < kFigures; ++i) {
      const int turn = (frame + i) % kFigures;
      if (turn < 3) action[i] = (action[i] + 1) % 4;
      const game::ActionCode code = i % 2 == 0 ? kBlendingActions[action[i]] : kPlainActions[action[i]];
      figures[static_cast<std::size_t>(i)]->SetAnimState(code, 0, 1, 1.0f);
    }
    for (auto& f : figures) f->anim_controller->Update(1.0f);
    for (auto& f : figures) benchmark::DoNotOptimize(f->anim_controller->pose().Evaluate());
    ++frame;
  }

  int saved_rounding;
  support::MemoryPoseBackend backend;
  std::vector<std::unique_ptr<Figure>> figures;
  int action[kFigures] = {};
  int frame = 0;
};

void BM_AnimFrame(benchmark::State& state) {
  Match match;
  for (int i = 0; i < 200; ++i) match.RunFrame();  // poses set up, swap maps built
  int blending = 0;
  for (auto& f : match.figures) blending += f->anim_controller->IsBlending() ? 1 : 0;
  const std::uint64_t before = bench::HeapAllocations();
  for (auto _ : state) match.RunFrame();
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["blending_figures"] = blending;
}
BENCHMARK(BM_AnimFrame);

}  // namespace
