#include "game/anim_controller.h"

namespace game {

// Clips are not played yet: the frame is only counted.
void AnimController::Update(std::int32_t) { ++updates_; }

}  // namespace game
