#include "game/referee.h"

#include "game/anim_controller.h"
#include "game/game_controller.h"

namespace game {

Referee::Referee(std::int32_t start_x, std::int32_t start_y) : AnimatedFigure(kKindReferee, start_x, start_y) {
  if (g_PeriodClock != nullptr) created_at = g_PeriodClock->GetValue();
  figure_code = kRefereeFigureCode;
  anim_controller = new AnimController(this, AnimController::kBlendCountsFrames);
}

bool Referee::IsDone() const {
  if (g_PeriodClock == nullptr) return true;
  return g_PeriodClock->GetValue() < created_at - ToFixed(4);
}

}  // namespace game
