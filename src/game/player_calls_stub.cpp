// Operations the player calls whose owners are still to come: the body-check outcome, the
// offside call on a goalie's touch and the goalie's play of a loose puck. Stubs until
// their owners land.
#include "game/player.h"

namespace game {

void Player::ResolveCheck() {}
void CallOffsideOnGoalieTouch(std::int32_t) {}
std::int32_t GoalieHandleLoosePuck(Player&) { return 0; }

}  // namespace game
