#include "game/animated_figure.h"

#include <iterator>

#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"

namespace game {

namespace {

struct KindRange {
  int first;
  int last;
  AnimEventKind kind;
  AnimCalls calls;
};

// Action codes, the handler family each reaches and the calls it gets: at the end of
// the clip only, or at its event frame too. The glides (69, 70, 118, 119: the glide
// into and out of the kneel, the wave, the cup) are decided by the game situation in
// AnimEventKindOf; both of their families are called at the end only.
constexpr KindRange kKindRanges[] = {
    {1, 1, AnimEventKind::kBlockRecover, AnimCalls::kEnd},
    {2, 2, AnimEventKind::kBlockSlide, AnimCalls::kEnd},
    {3, 4, AnimEventKind::kBlockRecover, AnimCalls::kEnd},
    {5, 5, AnimEventKind::kBlockSlide, AnimCalls::kEnd},
    {6, 6, AnimEventKind::kRefereeSkateOrBreakUpEnd, AnimCalls::kEnd},
    {7, 9, AnimEventKind::kCelebrate, AnimCalls::kEnd},
    {10, 14, AnimEventKind::kCheck, AnimCalls::kBoth},
    {15, 15, AnimEventKind::kGoalieMove, AnimCalls::kBoth},
    {16, 19, AnimEventKind::kCheck, AnimCalls::kBoth},
    {20, 20, AnimEventKind::kGoalieMove, AnimCalls::kBoth},
    {21, 24, AnimEventKind::kHit, AnimCalls::kBoth},
    {25, 27, AnimEventKind::kClimb, AnimCalls::kBoth},
    {30, 30, AnimEventKind::kRefereeDrop, AnimCalls::kBoth},
    {31, 35, AnimEventKind::kFaceoff, AnimCalls::kBoth},  // 35 ends into the ready stance
    {37, 38, AnimEventKind::kFaceoff, AnimCalls::kBoth},
    {40, 47, AnimEventKind::kFight, AnimCalls::kBoth},
    {50, 54, AnimEventKind::kFight, AnimCalls::kBoth},
    {56, 61, AnimEventKind::kFight, AnimCalls::kBoth},
    {62, 66, AnimEventKind::kGetUp, AnimCalls::kBoth},
    {71, 73, AnimEventKind::kHit, AnimCalls::kBoth},
    {74, 74, AnimEventKind::kGetUp, AnimCalls::kBoth},
    {76, 76, AnimEventKind::kBlockRecover, AnimCalls::kEnd},
    {77, 78, AnimEventKind::kGoalieMove, AnimCalls::kBoth},
    {79, 82, AnimEventKind::kLayFlat, AnimCalls::kEnd},
    {83, 87, AnimEventKind::kPass, AnimCalls::kEnd},
    {89, 89, AnimEventKind::kPokeRecover, AnimCalls::kEnd},
    {90, 90, AnimEventKind::kGoalieMove, AnimCalls::kBoth},
    {91, 104, AnimEventKind::kSave, AnimCalls::kEnd},
    {105, 105, AnimEventKind::kWarmUp, AnimCalls::kEnd},
    {106, 111, AnimEventKind::kShot, AnimCalls::kBoth},
    {112, 113, AnimEventKind::kSignal, AnimCalls::kBoth},
    {114, 115, AnimEventKind::kTurn, AnimCalls::kEnd},
    {128, 128, AnimEventKind::kWarmUp, AnimCalls::kEnd},
    {130, 130, AnimEventKind::kSignal, AnimCalls::kBoth},
    {133, 133, AnimEventKind::kSmotherRecover, AnimCalls::kEnd},
    {134, 134, AnimEventKind::kGetUp, AnimCalls::kBoth},
    {137, 137, AnimEventKind::kRefereeSkateOrBreakUpEnd, AnimCalls::kEnd},
    {140, 141, AnimEventKind::kTurn, AnimCalls::kEnd},
    {146, 147, AnimEventKind::kWarmUp, AnimCalls::kEnd},
    {148, 148, AnimEventKind::kGetUp, AnimCalls::kBoth},
    {149, 149, AnimEventKind::kStanceAnimation, AnimCalls::kEnd},
    {150, 150, AnimEventKind::kSignal, AnimCalls::kBoth},
    {151, 151, AnimEventKind::kStanceAnimation, AnimCalls::kEnd},
    {152, 152, AnimEventKind::kSignal, AnimCalls::kBoth},
    {153, 153, AnimEventKind::kHit, AnimCalls::kBoth},
};

// The ranges above as one entry per code, so a clip start finds its family with one
// load instead of a walk down the list (an earlier range wins where two overlap).
struct KindEntry {
  AnimEventKind kind = AnimEventKind::kNone;
  AnimCalls calls = AnimCalls::kEnd;
};
constexpr int LastRangedCode() {
  int last = 0;
  for (const KindRange& r : kKindRanges) last = r.last > last ? r.last : last;
  return last;
}
constexpr int kKindTableSize = LastRangedCode() + 1;
struct KindTable {
  KindEntry entries[kKindTableSize];
};
constexpr KindTable BuildKindTable() {
  KindTable t{};
  for (int n = static_cast<int>(std::size(kKindRanges)) - 1; n >= 0; --n) {
    const KindRange& r = kKindRanges[n];
    for (int code = r.first; code <= r.last; ++code) t.entries[code] = {r.kind, r.calls};
  }
  return t;
}
constexpr KindTable kKindTable = BuildKindTable();

const KindEntry* KindEntryOf(int code) {
  return code >= 0 && code < kKindTableSize ? &kKindTable.entries[code] : nullptr;
}

}  // namespace

AnimEventKind AnimEventKindOf(int code) {
  if (code == AC_GLIDE_WAVE || code == AC_SKATE_WITH_CUP || code == AC_GLIDE_TO_1HAND_SLOW ||
      code == AC_SKATE_1HAND_SLOW_TO_GLIDE) {
    const bool skate_out = g_GameController != nullptr && g_GameController->IsSituation(kSituationSkateOut);
    return skate_out ? AnimEventKind::kWarmUp : AnimEventKind::kCelebrate;
  }
  const KindEntry* entry = KindEntryOf(code);
  return entry != nullptr ? entry->kind : AnimEventKind::kNone;
}

AnimCalls AnimEventCallsOf(int code) {
  const KindEntry* entry = KindEntryOf(code);
  return entry != nullptr ? entry->calls : AnimCalls::kEnd;
}

AnimEventFunctor MakeAnimEventFunctor(AnimatedFigure* figure, int code) {
  const AnimEventKind kind = AnimEventKindOf(code);
  if (kind == AnimEventKind::kNone || figure == nullptr) return {};
  return {kind, figure, AnimEventCallsOf(code)};
}

void AnimEventFunctor::Fire(int result) const {
  if (!*this) return;
  // A family called at the end only never hears of the event frame.
  if (result == kAnimStepEvent && calls == AnimCalls::kEnd) return;
  figure->OnAnimEvent(kind, result);
}

AnimatedFigure::AnimatedFigure(std::uint16_t kind_in, std::int32_t start_x, std::int32_t start_y)
    : MovingFigure(kind_in, start_x, start_y) {}

AnimatedFigure::~AnimatedFigure() { delete anim_controller; }

void AnimatedFigure::SetAnimState(int code, int restart, int blend, float speed) {
  if (code != current_action || restart != 0) {
    current_action = static_cast<std::int16_t>(code);
    const AnimEventFunctor functor = MakeAnimEventFunctor(this, code);
    const AnimRecord* record = g_AnimLibrary.Pick(static_cast<ActionCode>(code), -1);
    if (anim_controller != nullptr) anim_controller->Start(record, functor, blend, speed);
  }
  anim_word_a = 0;
  anim_word_b = 0;
}

void AnimatedFigure::OnAnimEvent(AnimEventKind, int) {}

}  // namespace game
