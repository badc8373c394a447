#pragma once
// The on-ice referee, as far as the game controller's passes reach him: his movement
// and activity functions and his animation.
#include <cstdint>

#include "game/player.h"

namespace game {

// The referee's replay figure code: posed on the referee skeleton, without a stick.
constexpr std::uint32_t kRefereeFigureCode = 2;

class Referee : public AnimatedFigure {
 public:
  using StepFn = std::int32_t (*)(Referee& referee);
  Referee(std::int32_t start_x, std::int32_t start_y);

  // True when the period clock has moved more than 4.0 s below its value at creation.
  bool IsDone() const;

  std::int16_t state = 0;
  std::int32_t created_at = 0;
  StepFn activity = nullptr;  // returns 0 once he has left and may be deleted
  StepFn movement = nullptr;
};

}  // namespace game
