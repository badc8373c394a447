// Between whistles: the glide to a stop, the kneel and glide, an aggressive skater's
// shadowing of an opponent, the goal celebration round the team's gathering point,
// the warm-up laps of the opening skate-out, the circling while the clock is stopped,
// and the handlers that chain the glide and celebration clips.
#include <array>
#include <cstdint>

#include "game/action_codes.h"
#include "game/contact_play.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "input/controller.h"

namespace game {

using play::EndOf;

namespace {

struct RinkPoint {
  std::int32_t x, y;  // whole units, for a team with end flag 1
};

// The warm-up laps: wingers and centre (on-ice slots 0 and 1) circle close in, the
// others wider and round behind the net.
constexpr std::array<RinkPoint, 8> kWarmUpListA = {
    {{2200, 3000}, {2500, 5100}, {2100, 6100}, {0, 7600}, {-2100, 6100}, {-2500, 5100}, {-2200, 3000}, {0, 1800}}};
constexpr std::array<RinkPoint, 8> kWarmUpListB = {
    {{3000, 2200}, {3400, 4200}, {2600, 8800}, {0, 9600}, {-2600, 8800}, {-3400, 4200}, {-3000, 2200}, {0, 1000}}};
constexpr std::int32_t kWarmUpSpeed = 90 * 53 / 100;
constexpr std::int32_t kGatherSpread = 100;  // the spread round the gathering point, per step of the draw
constexpr std::int32_t kCircleLine = 4300;   // the stoppage circling's centre line in a zone
constexpr int kMostTargetDraws = 64;
constexpr std::int32_t kBoardRadius = 400;  // a skater's reach from the boards, as the team's board pass uses

void EndStoppage(Player& p) {
  p.move_kind = 0;
  p.requests = (p.requests & ~kRequestStoppage) | kRequestGoToFaceoff;
}

void LoseEighth(Player& p) {
  p.speed -= p.speed / 8;
  if (p.speed < 0) p.speed = 0;
}

void GoThere(Player& p) {
  p.SteerToTarget();
  p.target_facing = p.desired_heading;
}

bool GameOver() { return g_GameController != nullptr && g_GameController->GameEndsAtPeriodEnd(); }

// The on-ice player of the team's roster entry `index`; null when there is no such
// entry or he is not on the ice.
Player* OnIcePlayerOf(const Team* team, std::uint8_t index) {
  if (team == nullptr || index >= kRosterSize) return nullptr;
  const TeamRosterEntry* entry = team->roster[index];
  if (entry == nullptr || entry->slot >= kOnIceSlots) return nullptr;
  Player* p = team->on_ice[entry->slot];
  return p != nullptr && p->entry == entry ? p : nullptr;
}

}  // namespace

std::int32_t Player::StoppageAction() {
  if ((requests & kRequestKnockedDown) != 0) return 1;
  if (IsHumanControlled()) {
    DirectionInput dir;
    ReadControllerDirection(controller->device, dir, 0);
    if (dir.heading >= 0) return HumanFreeSkate();
  }
  switch (move_kind) {
    case 5:
      LoseEighth(*this);
      skating_backwards = 0;
      base_speed = 0;
      burst_speed = 0;
      target_facing = heading;
      SetAnimState(AC_SKATE_1HAND_SLOW);
      timer0 = static_cast<std::int16_t>((RandomNext() & 3) * 2048);
      move_kind = 7;
      break;
    case 7:
      LoseEighth(*this);
      if (current_action == AC_SKATE_1HAND_SLOW) {
        if ((RandomNext() & 1) != 0) {
          SetAnimState(AC_SKATE_1HAND_SLOW_TO_GLIDE);
          motion_class = 18;
        } else if (entry != nullptr && entry->flagB != 0) {
          move_kind = 8;
        } else {
          EndStoppage(*this);
        }
      } else if (current_action == AC_GLIDE_STICK_ON_KNEES) {
        if (timer0 <= 0) SetAnimState(AC_GLIDE_TO_1HAND_SLOW);
      } else if (current_action != AC_SKATE_1HAND_SLOW_TO_GLIDE && current_action != AC_GLIDE_TO_1HAND_SLOW) {
        // A hit cut the glide short and he got up into another clip: the clip
        // handlers that end the glide will not run, so it ends here as they end it.
        motion_class = 3;
        EndStoppage(*this);
      }
      if (speed <= 0 && ai_behaviour != 4 && ai_behaviour != 7 && ai_behaviour != 10 && g_Puck != nullptr)
        target_facing = desired_heading = play::HeadingOf(*this, *g_Puck);
      break;
    case 8: {
      const std::uint32_t r = static_cast<std::uint32_t>(RandomNext()) % 5;
      for (std::uint32_t k = 0; k < 5; ++k) {
        const std::int32_t n = static_cast<std::int32_t>((r + k) % 5);
        if (contact::OpponentInSlot(*this, n) != nullptr) {
          action_word = static_cast<std::uint16_t>(n);
          break;
        }
      }
      move_kind = 9;
      break;
    }
    case 9:
      ShadowOpponent();
      break;
    case 10:
      EndStoppage(*this);
      break;
    default: {
      move_kind = 5;
      const std::int32_t gx = team != nullptr ? team->celebrate_x : 0;
      const std::int32_t gy = team != nullptr ? team->celebrate_y : 0;
      const std::int32_t dx = ((RandomNext() & 31) - 15) * ToFixed(kGatherSpread);
      const std::int32_t dy = ((RandomNext() & 31) - 15) * ToFixed(kGatherSpread);
      target_x = second_target_x = gx + dx;
      target_y = second_target_y = gy + dy;
      break;
    }
  }
  if (base_speed > speed_limit / 3) base_speed = speed_limit / 3;
  return 1;
}

std::int32_t Player::CelebrationAction() {
  if ((requests & kRequestKnockedDown) != 0) return 1;
  const bool near = NearTargetWide();
  switch (move_kind) {
    case 12:
      if (timer0 <= 0) SetAnimState(AC_CELEBRATE_SECONDARY);
      GoThere(*this);
      if (near) speed = base_speed = 0;
      break;
    case 13: {
      if (!near) {
        GoThere(*this);
        break;
      }
      if (GameOver()) {
        timer0 = static_cast<std::int16_t>((RandomNext() & 7) + 2048);
        requests = (requests & ~kRequestCelebrate) | kRequestLeaveIce;
        move_kind = 0;
        break;
      }
      Player* scorer = OnIcePlayerOf(team, team != nullptr ? team->last_touch : 255);
      if (scorer == nullptr || scorer->move_kind == 14) {
        if (scorer != nullptr && !scorer->NearTargetWide() && scorer->requests == 0) {
          speed = base_speed = 0;
          desired_heading = play::HeadingOf(*this, *scorer);
          SetAnimState(AC_STAND_READY);
        } else {
          // The scorer has arrived, is busy, or is not on the ice: on to the faceoff.
          timer0 = static_cast<std::int16_t>((RandomNext() & 7) + 2048);
          move_kind = 0;
        }
      }
      break;
    }
    case 14:
      if (current_action != AC_CELEBRATE_EXTEND && current_action != AC_SKATE_1HAND_SLOW) SetAnimState(AC_CELEBRATE);
      if (!near) {
        GoThere(*this);
      } else {
        speed = 0;
        if (current_action != AC_CELEBRATE_EXTEND) {
          SetAnimState(AC_CELEBRATE_EXTEND);
          timer0 = static_cast<std::int16_t>((RandomNext() & 3) + 10240);
          desired_heading = heading;
        }
      }
      break;
    default:
      if (!near) {
        SteerToTarget();
        base_speed >>= 3;
      } else if (timer0 <= 0) {
        requests = (requests & ~kRequestCelebrate) | kRequestGoToFaceoff;
      }
      break;
  }
  if (base_speed > speed_limit / 2) base_speed = speed_limit / 2;
  if (team != nullptr && team->celebrating != 0 && speed > base_speed) speed -= speed / 8;
  return 1;
}

void Player::OnCelebrateAnim(int /*result*/) {
  switch (current_action) {
    case AC_CELEBRATE:
      SetAnimState(AC_SKATE_1HAND_SLOW);
      break;
    case AC_CELEBRATE_EXTEND:
      if (timer0 > 0) {
        SetAnimState(AC_CELEBRATE_EXTEND, 1);
        break;
      }
      requests = (requests & ~kRequestCelebrate) | (GameOver() ? kRequestLeaveIce : kRequestGoToFaceoff);
      UpdateSkatingAnimation();
      break;
    case AC_CELEBRATE_SECONDARY:
      move_kind = 13;
      SetAnimState(AC_SKATE_1HAND_SLOW);
      break;
    case AC_GLIDE_TO_1HAND_SLOW:
      SetAnimState(AC_SKATE_1HAND_SLOW);
      motion_class = 3;
      if ((requests & kRequestStoppage) != 0) EndStoppage(*this);
      break;
    case AC_SKATE_1HAND_SLOW_TO_GLIDE:
      SetAnimState(AC_GLIDE_STICK_ON_KNEES);
      break;
    default:
      break;
  }
}

void Player::OnWarmUpAnim(int /*result*/) {
  switch (current_action) {
    case AC_GLIDE_TO_1HAND_SLOW:
      SetAnimState(AC_SKATE_1HAND_SLOW);
      motion_class = 3;
      break;
    case AC_SKATE_1HAND_SLOW_TO_GLIDE:
      SetAnimState(AC_GLIDE_STICK_ON_KNEES);
      timer0 = static_cast<std::int16_t>(2048 + RandomRemainder(3));
      break;
    case AC_SKATE_WITH_CUP:
      SetAnimState(AC_SKATE_1HAND_SLOW);
      break;
    case AC_SCRAPE_GOALIE:
    case AC_STRETCH_GOALIE:
      SetAnimState(AC_CROUCH_GOALIE);
      motion_class = 2;
      requests &= ~kRequestGoalieReaction;
      break;
    default:  // the stretch into the crouch ends in the crouch by itself
      break;
  }
}

std::int32_t Player::WarmUpAction() {
  // A skater already on his way to the bench skips the laps: at the warm-up speed he
  // would sail out through the open door.
  if ((requests & kRequestLeaveIce) != 0) {
    requests &= ~kRequestWarmUp;
    action = &Player::GoToBenchAction;
    return GoToBenchAction();
  }
  const bool list_a = slot <= 1;
  const std::array<RinkPoint, 8>& list = list_a ? kWarmUpListA : kWarmUpListB;
  const bool starting = action_word == 0;
  if (starting || NearTargetWide()) {
    ++action_word;
    const std::size_t k = action_word % 8;
    if (k == 3 || k == 7) skating_backwards = 0;
    const std::int32_t sign = EndOf(*this) != 0 ? 1 : -1;
    target_x = second_target_x = sign * ToFixed(list[k].x);
    target_y = second_target_y = sign * ToFixed(list[k].y);
    if (!list_a) {
      if (current_action == AC_SKATE_1HAND_SLOW && (k == 1 || k == 5)) {
        const std::int32_t r = RandomRemainder(8);
        if (r >= 0 && r <= 3) {
          SetAnimState(AC_SKATE_WITH_CUP);
        } else if (r >= 4 && r <= 6) {
          TurnToBackwards();
        } else if (r == 7) {
          SetAnimState(AC_SKATE_1HAND_SLOW_TO_GLIDE);
          motion_class = 18;
        }
      } else if (current_action == AC_GLIDE_STICK_ON_KNEES && timer0 <= 0) {
        SetAnimState(AC_GLIDE_TO_1HAND_SLOW);
      }
    }
  }
  // The team's board pass leaves warm-up skaters alone, so that they can come out
  // through the bench door; once clear of it the boards hold them as any skater. The
  // turn round the back of the net is too wide at the warm-up speed, and nothing else
  // would keep him from skating on through the end boards.
  if (x > ToFixed(kBoardRadius - 4900)) CheckBoards(kBoardRadius);
  UpdateSkating();
  speed = base_speed = ToFixed(kWarmUpSpeed);
  if (!IsGoalie() && current_action != AC_SKATE_WITH_CUP && skating_backwards == 0) UpdateSkatingAnimation();
  return 1;
}

void Player::StoppagePositioning() {
  if (g_GameController != nullptr && g_GameController->IsSituation(kSituationPeriodEnd)) {
    const std::int32_t w = RandomNext();
    if ((w & 63) >= 61) requests |= kRequestLeaveIce;
    if (!((w & 0x1000) == 0 && speed_limit == base_top_speed / 2)) UpdateSpeedLimits();
    return;
  }
  if (IsGoalie()) {
    GoalieStoppageBehaviour();
    return;
  }
  const std::int32_t puck_y = g_Puck != nullptr ? g_Puck->y : 0;
  const std::int32_t line = puck_y > ToFixed(2800)    ? ToFixed(kCircleLine)
                            : puck_y < -ToFixed(2800) ? -ToFixed(kCircleLine)
                                                      : 0;
  if (NearTargetWide()) timer0 = 0;
  if (timer0 > 0) {
    skating_backwards = 0;
    return;
  }
  if ((RandomNext() & 3) != 0) {
    // A quarter turn counter-clockwise round the zone's centre.
    const std::int32_t sx = y < line ? 1 : -1;
    const std::int32_t sy = x >= 0 ? 1 : -1;
    // Drawn again while it lands within 600 of him; a generator stuck on one word
    // gives up after a few tries rather than hang the frame.
    int tries = 0;
    do {
      const std::int32_t a = (RandomNext() & 4095) + 500;
      const std::int32_t b = (RandomNext() & 4095) + 500;
      target_x = second_target_x = sx * ToFixed(a);
      target_y = second_target_y = line + sy * ToFixed(b);
      burst_max = burst_max_puck = 0;
    } while (NearTargetWide() && ++tries < kMostTargetDraws);
    timer0 = 6144;
  } else {
    timer0 = static_cast<std::int16_t>(RandomNext() & 511);
  }
  skating_backwards = 0;
}

}  // namespace game
