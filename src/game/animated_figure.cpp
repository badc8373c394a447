#include "game/animated_figure.h"

#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"

namespace game {

namespace {

struct KindRange {
  int first;
  int last;
  AnimEventKind kind;
};

// Action codes and the handler family each reaches. Codes 70 and 118 are decided
// by the game situation in AnimEventKindOf.
constexpr KindRange kKindRanges[] = {
    {1, 1, AnimEventKind::kBlockRecover},
    {2, 2, AnimEventKind::kBlockSlide},
    {3, 4, AnimEventKind::kBlockRecover},
    {5, 5, AnimEventKind::kBlockSlide},
    {6, 6, AnimEventKind::kRefereeSkateOrBreakUpEnd},
    {7, 9, AnimEventKind::kCelebrate},
    {10, 14, AnimEventKind::kCheck},
    {15, 15, AnimEventKind::kGoalieMove},
    {16, 19, AnimEventKind::kCheck},
    {20, 20, AnimEventKind::kGoalieMove},
    {21, 24, AnimEventKind::kHit},
    {25, 27, AnimEventKind::kClimb},
    {30, 30, AnimEventKind::kRefereeDrop},
    {31, 35, AnimEventKind::kFaceoff},  // 35 ends into the ready stance
    {37, 38, AnimEventKind::kFaceoff},
    {40, 47, AnimEventKind::kFight},
    {50, 54, AnimEventKind::kFight},
    {56, 61, AnimEventKind::kFight},
    {62, 66, AnimEventKind::kGetUp},
    {71, 73, AnimEventKind::kHit},
    {74, 74, AnimEventKind::kGetUp},
    {76, 76, AnimEventKind::kBlockRecover},
    {77, 78, AnimEventKind::kGoalieMove},
    {79, 82, AnimEventKind::kLayFlat},
    {83, 87, AnimEventKind::kPass},
    {89, 89, AnimEventKind::kPokeRecover},
    {90, 90, AnimEventKind::kGoalieMove},
    {91, 104, AnimEventKind::kSave},
    {105, 105, AnimEventKind::kWarmUp},
    {106, 111, AnimEventKind::kShot},
    {112, 113, AnimEventKind::kSignal},
    {114, 115, AnimEventKind::kTurn},
    {128, 128, AnimEventKind::kWarmUp},
    {130, 130, AnimEventKind::kSignal},
    {133, 133, AnimEventKind::kSmotherRecover},
    {134, 134, AnimEventKind::kGetUp},
    {137, 137, AnimEventKind::kRefereeSkateOrBreakUpEnd},
    {140, 141, AnimEventKind::kTurn},
    {146, 147, AnimEventKind::kWarmUp},
    {148, 148, AnimEventKind::kGetUp},
    {149, 149, AnimEventKind::kStanceAnimation},
    {150, 150, AnimEventKind::kSignal},
    {151, 151, AnimEventKind::kStanceAnimation},
    {152, 152, AnimEventKind::kSignal},
    {153, 153, AnimEventKind::kHit},
};

}  // namespace

AnimEventKind AnimEventKindOf(int code) {
  if (code == AC_GLIDE_WAVE || code == AC_SKATE_WITH_CUP) {
    const bool skate_out = g_GameController != nullptr && g_GameController->IsSituation(kSituationSkateOut);
    return skate_out ? AnimEventKind::kWarmUp : AnimEventKind::kCelebrate;
  }
  for (const KindRange& r : kKindRanges) {
    if (code >= r.first && code <= r.last) return r.kind;
  }
  return AnimEventKind::kNone;
}

AnimEventFunctor MakeAnimEventFunctor(AnimatedFigure* figure, int code) {
  const AnimEventKind kind = AnimEventKindOf(code);
  if (kind == AnimEventKind::kNone || figure == nullptr) return {};
  return {kind, figure};
}

void AnimEventFunctor::Fire(int result) const {
  if (*this) figure->OnAnimEvent(kind, result);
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
