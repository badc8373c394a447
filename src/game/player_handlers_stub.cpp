// Animation handlers of players and goalies that wait for their actions: each only
// notes that it was reached, until the action that owns its family replaces it.
#include "game/player.h"

namespace game {

AnimHandlerCall g_LastAnimHandlerStub;

void Player::OnCelebrateAnim(int result) { g_LastAnimHandlerStub = {"OnCelebrateAnim", result}; }
void Player::OnWarmUpAnim(int result) { g_LastAnimHandlerStub = {"OnWarmUpAnim", result}; }

}  // namespace game
