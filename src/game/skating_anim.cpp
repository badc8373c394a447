// The skating animation: the motion class a skater is in (standing, striding,
// crossing over, turning, side-stepping, stopping, skating backwards) follows his
// speeds and turns, and picks the clip for his hand and whether he carries the puck.
// Also the per-frame speed of his clips and the end of the turn clips.
#include <array>
#include <cstdint>

#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/sim_random.h"
#include "game/team_roster.h"

namespace game {

namespace {

constexpr int kMotionClasses = 18;

// Row = motion class; columns: not carrying with handedness 1, not carrying with
// handedness 0, carrying with handedness 1, carrying with handedness 0.
constexpr std::array<std::array<std::int16_t, 4>, kMotionClasses> kSkatingClips{{
    {AC_STAND_READY, AC_STAND_READY, AC_STAND_READY, AC_STAND_READY},
    {AC_SKATE_FORWARD, AC_SKATE_FORWARD, AC_SKATE_FORWARD, AC_SKATE_FORWARD},
    {AC_SKATE_2HAND_FAST, AC_SKATE_2HAND_FAST, AC_SKATE_FORWARD, AC_SKATE_FORWARD},
    {AC_SKATE_1HAND_SLOW, AC_SKATE_1HAND_SLOW, AC_SKATE_1HAND_SLOW, AC_SKATE_1HAND_SLOW},
    {AC_SKATE_1HAND_FAST, AC_SKATE_1HAND_FAST, AC_SKATE_FORWARD, AC_SKATE_FORWARD},
    {AC_SKATE_CROSSOVER_RIGHT, AC_SKATE_CROSSOVER_LEFT, AC_SKATE_CROSSOVER_RIGHT, AC_SKATE_CROSSOVER_LEFT},
    {AC_SKATE_CROSSOVER_LEFT, AC_SKATE_CROSSOVER_RIGHT, AC_SKATE_CROSSOVER_LEFT, AC_SKATE_CROSSOVER_RIGHT},
    {AC_TURN_INLINE_RIGHT, AC_TURN_INLINE_LEFT, AC_TURN_INLINE_RIGHT, AC_TURN_INLINE_LEFT},
    {AC_TURN_INLINE_LEFT, AC_TURN_INLINE_RIGHT, AC_TURN_INLINE_LEFT, AC_TURN_INLINE_RIGHT},
    {AC_STEP_SIDE_RIGHT, AC_STEP_SIDE_LEFT, AC_STEP_SIDE_RIGHT, AC_STEP_SIDE_LEFT},
    {AC_STEP_SIDE_LEFT, AC_STEP_SIDE_RIGHT, AC_STEP_SIDE_LEFT, AC_STEP_SIDE_RIGHT},
    {AC_STOP_RIGHT, AC_STOP_LEFT, AC_STOP_RIGHT, AC_STOP_LEFT},
    {AC_STOP_LEFT, AC_STOP_RIGHT, AC_STOP_LEFT, AC_STOP_RIGHT},
    {AC_SKATE_BACKWARDS, AC_SKATE_BACKWARDS, AC_SKATE_BACKWARDS, AC_SKATE_BACKWARDS},
    {AC_STOP_BACKWARDS, AC_STOP_BACKWARDS, AC_STOP_BACKWARDS, AC_STOP_BACKWARDS},
    {AC_GLIDE_READY, AC_GLIDE_READY, AC_GLIDE_READY, AC_GLIDE_READY},
    {AC_SKATE_180_LEFT, AC_SKATE_180_LEFT, AC_SKATE_180_LEFT, AC_SKATE_180_LEFT},
    {AC_SKATE_180_RIGHT, AC_SKATE_180_RIGHT, AC_SKATE_180_RIGHT, AC_SKATE_180_RIGHT},
}};

// A sharp turn, by how far the motion heading is from where he wants to go: a stop,
// an inline turn or a crossover, to the right or (facing past it) to the left.
std::int32_t TurnClass(std::int32_t abs_d, std::int32_t e) {
  const std::int32_t left = e >= 0 ? 1 : 0;
  if (abs_d >= 470) return 11 + left;
  if (abs_d >= 257) return 7 + left;
  return 5 + left;
}

}  // namespace

void Player::UpdateSkatingAnimation() {
  // Other actions may leave a class no rule knows (a celebration writes 18): such a
  // skater starts again from standing.
  if (motion_class < 0 || motion_class >= kMotionClasses) motion_class = 0;
  const std::int32_t target = base_speed >> 16;
  const std::int32_t now = speed >> 16;
  const std::int32_t d = AngleDelta(heading, desired_heading);
  const std::int32_t e = AngleDelta(facing, desired_heading);
  const std::int32_t abs_d = Abs(d);
  const int channel = anim_controller != nullptr ? anim_controller->last_result : 0;
  const bool live = LivePlay();
  std::int32_t& c = motion_class;
  if (!live) {
    if (c == 0)
      c = target > 15 && now > 15 ? 3 : 0;
    else if (c == 3)
      c = target > 10 || now > 10 ? 3 : 0;
    else
      c = 0;
  } else if (skating_backwards != 0) {
    if (c >= 13 && c <= 15) {
      if (target == 0 || target < now)
        c = 14 + (now < 31 ? 1 : 0);
      else if (abs_d > 469 && now > 0)
        c = 14;
      else
        c = 13;
    } else if (c == 16 || c == 17) {
      if (current_action != AC_SKATE_180_LEFT && current_action != AC_SKATE_180_RIGHT) c = 13;
    } else {
      c = 13;
    }
  } else {
    switch (c) {
      case 0:
        if (target > 10) c = e >= 129 ? 10 : (e <= -129 ? 9 : 1);
        break;
      case 1:
        if ((now < 13 && target <= 10) || (target < 1 && channel == kAnimStepLooped)) {
          c = 0;
        } else if (abs_d >= 171) {
          c = TurnClass(abs_d, e);
        } else if (burst_speed != 0) {
          // Bursting: the two-handed stride near where he is going (his home point,
          // or for a human the puck), the one-handed one at full speed.
          bool near = false;
          if (!IsHumanControlled()) {
            near = Abs(second_target_y - y) < ToFixed(2000);
          } else if (g_Puck != nullptr && g_ObjectRegistry != nullptr) {
            near = g_ObjectRegistry->GetPairDistance(registry_slot, g_Puck->registry_slot) < ToFixed(2000);
          }
          if (near)
            c = 2;
          else if (!IsHumanControlled() || base_speed >= speed_limit)
            c = 4;
        }
        break;
      case 2:
        if (!(base_speed >= speed_limit && abs_d < 171)) c = 1;
        break;
      case 4:
        if (base_speed < speed_limit)
          c = 1;
        else if (abs_d >= 171)
          c = (abs_d > 468 ? 11 : 5) + (e >= 0 ? 1 : 0);
        break;
      case 5:
      case 7:
        if (d >= -50 && (c == 5 || channel == kAnimStepEnded)) c = 1;
        break;
      case 6:
      case 8:
        if (d <= 50 && (c == 6 || channel == kAnimStepEnded)) c = 1;
        break;
      case 9:
      case 10:
        if (now > 53) c = 1;
        break;
      case 11:
      case 12:
        if (abs_d < 312) c = 0;
        break;
      default:
        c = 0;
        break;
    }
  }
  const Puck* puck = g_Puck;
  const int carrying = puck != nullptr && puck->carrier == this ? 2 : 0;
  const int hand = entry != nullptr && entry->handedness != 1 ? 1 : 0;
  SetAnimState(kSkatingClips[static_cast<std::size_t>(c)][static_cast<std::size_t>(carrying + hand)], 0, 1, 1.0f);
  SettleLean();
}

float Player::AnimationSpeed() const {
  switch (current_action) {
    case AC_SKATE_1HAND_FAST:
    case AC_SKATE_2HAND_FAST:
    case AC_SKATE_FORWARD:
      return burst_speed != 0 ? 0.75f : 1.0f;
    case AC_TRANS_DOWN_TO_STAND_GOALIE:
      if (move_kind == 32 && anim_controller != nullptr && anim_controller->InEventWindow()) {
        return static_cast<float>(((RandomNext() & 1) + 1) * 10);
      }
      return 0.0f;
    default:
      break;
  }
  if ((requests & kRequestShotWindup) != 0 && move_param >= 24 && move_param <= 28) {
    const bool turned = Abs(AngleDelta(facing, target_facing)) > 192;
    return turned || Abs(y) < ToFixed(2800) ? 2.0f : 1.0f;
  }
  return 0.0f;
}

void Player::OnTurnAnim(int result) {
  if (result != kAnimStepEnded) return;
  switch (current_action) {
    case AC_SKATE_180_LEFT:
    case AC_SKATE_180_RIGHT:
      SetAnimState(AC_SKATE_BACKWARDS, 0, 1, 1.0f);
      motion_class = 13;
      facing = target_facing = MaskHeading(facing - 512);
      spin_angle = static_cast<std::int32_t>(facing) << 16;
      break;
    case AC_STEP_SIDE_LEFT:
    case AC_STEP_SIDE_RIGHT:
      SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
      motion_class = 1;
      break;
    default:
      break;
  }
}

}  // namespace game
