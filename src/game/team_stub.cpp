// Team steps not built yet: the goal celebration keeps the headless answer and the
// goal-situation flags answer 0 until goal credit and the players' reactions replace
// them here.
#include "game/team.h"

namespace game {

void Team::StartCelebration() {}
std::uint32_t Team::GoalFlags() const { return 0; }

}  // namespace game
