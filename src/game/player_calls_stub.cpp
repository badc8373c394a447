// Operations the player calls whose owners are still to come: the body-check outcome
// and the goalie's play of a loose puck. Each does nothing until its owner replaces it
// here.
#include "game/player.h"

namespace game {

void Player::ResolveCheck() {}
std::int32_t GoalieHandleLoosePuck(Player&) { return 0; }

}  // namespace game
