// The puck's touches as the line rules see them: who last played the puck and where,
// the icing calls a crossing of a goal mouth clears, and which side a goal counts for.
#include "game/game_controller.h"
#include "game/player.h"
#include "game/team.h"

namespace game {

namespace {
constexpr std::uint16_t kIcingCalls = 0x01 | 0x02 | 0x40;
constexpr std::uint16_t kLivePlay = 1;
}  // namespace

void GameController::OnPuckTouched(Player* player) {
  if (player != nullptr && player->team != nullptr) player->team->NoteTouch(player);
}

void GameController::RecordPuckTouch(Player* player) {
  if (player == nullptr) return;
  last_touch_y = player->y;
  out_of_play_y = player->y;
  last_touch_x = player->x;
  last_touch_team = player->side;
  out_of_play_team = player->side;
  touch_zone = puck_zone;
}

void GameController::ClearIcing() {
  pending_calls = static_cast<std::uint16_t>(pending_calls & ~kIcingCalls);
  touch_zone = puck_zone;
}

void GameController::SetGoalFlag(std::int32_t y) {
  if (situation != kLivePlay) return;
  const std::uint32_t end = g_Teams[0]->end_flag;
  const bool side0_attacks_this_end = (end == 1 && y < 1) || (end == 0 && y >= 1);
  goal_scored = side0_attacks_this_end ? 1 : 2;
}

}  // namespace game
