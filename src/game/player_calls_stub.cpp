// Operations the player calls whose owners are still to come: the temper. It does
// nothing until its owner replaces it here.
#include "game/player.h"

namespace game {

void Player::AddTemper(std::int32_t) {}

}  // namespace game
