// Operations the player calls whose owners are still to come: the body-check outcome,
// the poke check's contact and the temper. Each does nothing until its owner replaces
// it here.
#include "game/player.h"

namespace game {

void Player::ResolveCheck() {}
void Player::PokeContact(std::int32_t) {}
void Player::AddTemper(std::int32_t) {}

}  // namespace game
