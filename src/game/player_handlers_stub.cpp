// Animation handlers of players and goalies that wait for their actions: each only
// notes that it was reached, until the action that owns its family replaces it.
#include "game/player.h"

namespace game {

AnimHandlerCall g_LastAnimHandlerStub;

void Player::OnFightAnim(int result) { g_LastAnimHandlerStub = {"OnFightAnim", result}; }
void Player::OnPokeRecoverAnim(int result) { g_LastAnimHandlerStub = {"OnPokeRecoverAnim", result}; }
void Player::OnBlockRecoverAnim(int result) { g_LastAnimHandlerStub = {"OnBlockRecoverAnim", result}; }
void Player::OnBlockSlideAnim(int result) { g_LastAnimHandlerStub = {"OnBlockSlideAnim", result}; }
void Player::OnCelebrateAnim(int result) { g_LastAnimHandlerStub = {"OnCelebrateAnim", result}; }
void Player::OnWarmUpAnim(int result) { g_LastAnimHandlerStub = {"OnWarmUpAnim", result}; }
void Player::OnHitAnim(int result) { g_LastAnimHandlerStub = {"OnHitAnim", result}; }
void Player::OnLayFlatAnim(int result) { g_LastAnimHandlerStub = {"OnLayFlatAnim", result}; }
void Player::OnGetUpAnim(int result) { g_LastAnimHandlerStub = {"OnGetUpAnim", result}; }
void Player::OnCheckAnim(int result) { g_LastAnimHandlerStub = {"OnCheckAnim", result}; }
void Player::OnClimbAnim(int result) { g_LastAnimHandlerStub = {"OnClimbAnim", result}; }
void Player::OnFaceoffAnim(int result) { g_LastAnimHandlerStub = {"OnFaceoffAnim", result}; }

}  // namespace game
