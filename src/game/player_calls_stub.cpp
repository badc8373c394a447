// Operations of other Parts that the player calls: the body-check outcome, the
// blue-line request, the offside call on a goalie's touch and the goalie's play of a
// loose puck. Stubs until their owners land.
#include "game/player.h"

namespace game {

void Player::ResolveCheck() {}
void Player::CheckBlueLineCrossing() {}
void CallOffsideOnGoalieTouch(std::int32_t) {}
std::int32_t GoalieHandleLoosePuck(Player&) { return 0; }

}  // namespace game
