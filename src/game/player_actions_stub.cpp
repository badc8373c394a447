// Action functions that wait for their Parts: each returns 0 (nothing done) until
// the action Part that owns it replaces it here.
#include "game/player.h"

namespace game {

std::int32_t Player::SkaterMove() { return 0; }
std::int32_t Player::GoToBenchAction() { return 0; }
std::int32_t Player::GoToFaceoffAction() { return 0; }
std::int32_t Player::GoalieTurnAndMove() { return 0; }

}  // namespace game
