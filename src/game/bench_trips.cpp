// Leaving and joining the ice: a skater being changed skates to his bench door (a
// carrier first plays the puck up ice), and in a stoppage climbs over the boards; a
// new skater waits on the bench side of the boards, then climbs onto the ice.
#include <cstdint>

#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/situation.h"
#include "game/team.h"

namespace game {

namespace {

constexpr std::uint8_t kPenalisedStates = TeamRosterEntry::kMinor | TeamRosterEntry::kMajor;
constexpr std::int32_t kDoorX = -4750;
constexpr std::int32_t kClimbOffX = -4850;  // on the boards
constexpr std::int32_t kBenchX = -5150;     // behind them, on the bench

bool PlayIsLive() { return g_GameController == nullptr || g_GameController->situation == kSituationLivePlay; }

}  // namespace

RinkVector BenchDoor(std::int32_t side, std::int32_t slot) {
  const std::int32_t y = 800 + 440 * slot;
  return {ToFixed(kDoorX), ToFixed(side == 1 ? y : -y)};
}

bool ClimbHeight(const GamePlayerRecord& record, std::int32_t& height) {
  const auto inches = static_cast<std::int32_t>((5 + record.Raw(GamePlayerRecord::heightFeet)) * 12 +
                                                record.Raw(GamePlayerRecord::heightInches));
  if (inches >= 76) return false;
  height = ToFixed((inches - 66) * 5);
  return true;
}

std::int32_t Player::GoToBenchAction() {
  // 1. A penalised player goes to the box at the faceoff instead.
  if (entry != nullptr && (entry->state & kPenalisedStates) != 0) {
    requests &= ~kRequestLeaveIce;
    return 1;
  }
  // 2.-3.
  if (IsGoalie()) inactive = 1;
  const RinkVector door = BenchDoor(side, slot);
  target_x = second_target_x = door.x;
  target_y = second_target_y = door.y;
  // 4. An injured player limps off at his own pace.
  if (entry != nullptr && (entry->state & TeamRosterEntry::kInjured) != 0) {
    SteerToTarget();
    target_facing = desired_heading;
    SetAnimState(AC_SKATE_AWKWARDLY, 0, 1, 1.0f);
    burst_max = burst_max_puck = 0;
    base_speed = speed_limit;
  } else {
    UpdateSkating();
    PullUpToTurnForTheDoor(door);
  }
  // 5. At the door: off at once in live play (and a goalie always); in a stoppage he
  // climbs over the boards. One who came in too fast to turn for the door and reached
  // the boards beside it is at the bench too: nothing would stop him going on through.
  if (NearSecondTarget() || x <= door.x) {
    if (IsGoalie() || PlayIsLive()) return kRequestReachedBench;
    SetPosition(ToFixed(kClimbOffX), y, 0);
    speed = base_speed = 0;
    SetHeading(0);
    SetAnimState(AC_CLIMB_OFF_ICE, 0, 1, 1.0f);
    requests |= kRequestClimbOff;
    return PollSwitchButtons();
  }
  // 6.
  if (current_action == AC_CLIMB_OFF_ICE) {
    PlaceAtBoards(-ToFixed(50));
    return PollSwitchButtons();
  }
  // 7. Turned to step through the door on his stick side.
  if (Abs(door.x - x) < ToFixed(1000) && Abs(door.y - y) < ToFixed(1000))
    target_facing = entry != nullptr && entry->handedness != 0 ? 256 : 768;
  return PollSwitchButtons();
}

// In a stoppage a skater whose door lies more than a quarter turn from where he is
// going slows to a quarter of his speed limit until he has turned for it. At full
// speed his turn is wider than a corner: one skating away from his door behind the
// net met the end boards, which turn back a skater running along them against their
// tangent, then the side boards, and went round that corner for good while the
// faceoff waited for him. Live play keeps the wide turn.
void Player::PullUpToTurnForTheDoor(const RinkVector& door) {
  if (PlayIsLive()) return;
  RinkPolar to_door;
  PolarFromTo(to_door, x, y, door.x, door.y);
  if (Abs(AngleDelta(heading, to_door.heading)) <= 256) return;
  const std::int32_t slow = speed_limit / 4;
  if (base_speed > slow) base_speed = slow;
}

std::int32_t Player::CarrierLineChangeAction() {
  // 1. Up ice first.
  const std::int32_t up_ice = team != nullptr && team->end_flag != 0 ? -ToFixed(4000) : ToFixed(4000);
  target_y = up_ice;
  UpdateSkating();
  // 2. Close to the far line: dump it in.
  if (Abs(y - up_ice) < ToFixed(3500)) {
    StartWindup();
    return 1;
  }
  // 3. Else a forward pass, looked for every eighth frame.
  if (g_GameController != nullptr && (g_GameController->frame_counter & 7) == 0) SearchPass(&Player::ForwardPassScore);
  return 1;
}

std::int32_t Player::ClimbOffAction() {
  if (current_action == AC_CLIMB_OFF_ICE) {
    if (anim_controller != nullptr && anim_controller->last_result == kAnimStepEnded) return kRequestReachedBench;
  } else {
    PlaceAtBoards(0);
  }
  speed = base_speed = 0;
  return PollSwitchButtons();
}

std::int32_t Player::ClimbOnAction() {
  contact_count = 0;
  // Held at the clip's first frame while his entry delay runs.
  if (puck_lockout_timer > 0) {
    if (anim_controller != nullptr) anim_controller->ActiveChannel().SetTime(0, true);
    return 1;
  }
  start_flag = 1;
  PlaceAtBoards(ToFixed(50));
  SetHeading(facing ^ 512);
  if (anim_controller != nullptr) anim_controller->ResetRates();
  return 1;
}

void Player::OnClimbAnim(int result) {
  if (result == kAnimStepEvent) {
    // The climb lifts a player by his height over the boards; the tallest keep theirs.
    std::int32_t h = 0;
    if (entry != nullptr && ClimbHeight(entry->record, h)) SetPosition(x, y, h);
    return;
  }
  if (result != kAnimStepEnded) return;
  if (current_action == AC_CLIMB_OFF_ICE) {
    SetPosition(ToFixed(kBenchX), y, 0);
  } else if (current_action == AC_CLIMB_ONTO_ICE || current_action == AC_CLIMB_ONTO_ICE_FROM_HIT) {
    OnClimbOnEnd();
  }
}

void Player::OnClimbOnEnd() {
  requests &= ~kRequestClimbOn;
  SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
  SyncHandedness();
  PlaceAtBoards(-ToFixed(420));
  SetHeading(facing ^ 512);
}

}  // namespace game
