// The players' side of a faceoff: the skate to the faceoff place (a penalised player
// heads for the box, one being changed for the bench), the stances while they wait,
// and the taker's draw, by a person's pass button or by the computer as the stoppage
// clock runs out.
#include <array>
#include <cstdint>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_library.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "input/controller.h"
#include "input/controller_manager.h"

namespace game {

namespace {

constexpr std::uint8_t kPenalisedStates = TeamRosterEntry::kMinor | TeamRosterEntry::kMajor;
// The replay entry's bits the faceoff skate clears (the render side reads them).
constexpr std::uint32_t kFaceoffClearedFigureBits = 0x20 | 0x400000;
constexpr std::int32_t kFaceoffBurst = 0x153333;  // 21.2
constexpr std::int32_t kAimBurst = 0xA9999;       // 10.6
// A computer taker draws once the stoppage clock shows less than a quarter second.
constexpr std::int32_t kDrawClock = 16384;

// What follows a faceoff stance clip when it ends; the waiting stances have no row.
struct ChainRow {
  std::int32_t ending, next;
};
constexpr std::array<ChainRow, 6> kFaceoffChain = {{
    {AC_FACEOFF_BACK_SWEEP, AC_FACEOFF_READY_TO_DRAW},
    {AC_FACEOFF_FIDGIT, AC_FACEOFF_SECONDARY},  // or, 1 in 4, the fidget again
    {AC_FACEOFF_KNEES_TO_SECONDARY, AC_FACEOFF_SECONDARY},
    {AC_FACEOFF_PRE_READY_TO_DRAW, AC_FACEOFF_READY_TO_DRAW},
    {AC_FACEOFF_SECONDARY_TO_KNEES, AC_FACEOFF_STICK_ON_KNEES},
    {AC_FACEOFF_DROP_STICK_ON_KNEES, AC_FACEOFF_PRE_READY_TO_DRAW},
}};

bool PenaltyShotSpot() {
  return g_GameController != nullptr && (g_GameController->faceoff_spot == 5 || g_GameController->faceoff_spot == 6);
}

// Three quarters of the speed limit, truncated toward zero.
std::int32_t ThreeQuarters(std::int32_t limit) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(limit) * 3 / 4);
}

std::int32_t EndFlagOf(const Player& p) { return p.team != nullptr && p.team->end_flag != 0 ? 1 : 0; }

// A person's taker draws with the pass button; the computer's as the clock runs out,
// by a roll on his puck control, never at a penalty shot.
bool DrawTriggered(const Player& p) {
  if (p.controller != nullptr) return input::ButtonPressed(input::kButtonPass, p.controller->device, 1) != 0;
  const GameController* gc = g_GameController;
  if (gc == nullptr || PenaltyShotSpot()) return false;
  if (gc->stoppage_clock == nullptr || gc->stoppage_clock->GetValue() >= kDrawClock) return false;
  return (RandomNext() & 100) < p.puck_control / 2;
}

// The taker puts his stick down as he reaches the dot. He may come to it from any
// skating state (standing still when his place was close), so every state outside
// his draw stances starts the drop; otherwise he would never be ready to draw.
void TakerDropsStick(Player& p) {
  switch (p.current_action) {
    case AC_FACEOFF_DROP_STICK_ON_KNEES:
    case AC_FACEOFF_PRE_READY_TO_DRAW:
    case AC_FACEOFF_READY_TO_DRAW:
    case AC_FACEOFF_BACK_SWEEP:
      return;
    default:
      p.SetAnimState(AC_FACEOFF_DROP_STICK_ON_KNEES, 0, 1, 1.0f);
  }
}

}  // namespace

std::int32_t Player::GoToFaceoffAction() {
  // 1.
  SyncHandedness();
  figure_code &= ~kFaceoffClearedFigureBits;
  // 2.-3. A penalised player goes to the box, one being changed to the bench (but
  // not the penalty-shot taker).
  if (entry != nullptr && (entry->state & kPenalisedStates) != 0) return GoToBox();
  if ((requests & kRequestLeaveIce) != 0 && !(PenaltyShotSpot() && faceoff_role == 1)) return GoToBenchAction();
  // 4. Arrived: every other request is dropped and he waits for the draw.
  if (Abs(target_x - x) < ToFixed(200) && Abs(target_y - y) < ToFixed(100)) {
    if (IsGoalie()) {
      if (move_kind != 29) GoalieUpdateStanceAnimation(0);
    } else if (faceoff_role == 1) {
      TakerDropsStick(*this);
    } else if (current_action != AC_FACEOFF_FIDGIT) {
      SetAnimState(AC_FACEOFF_SECONDARY, 0, 1, 1.0f);
    }
    requests = kRequestFaceoffDraw;
    burst_speed = speed = base_speed = 0;
    if (g_Puck != nullptr) target_facing = play::HeadingOf(*this, *g_Puck);
    UpdateSpeedLimits();
    return 1;
  }
  // 5. On the way.
  const std::int32_t three_q = ThreeQuarters(speed_limit);
  burst_speed = kFaceoffBurst;
  base_speed = three_q + kFaceoffBurst;
  std::int32_t d = ToFixed(4000);
  const std::int32_t dy = target_y - y;
  if (Abs(y) > ToFixed(8600) && Abs(x) < ToFixed(1200)) {
    // Behind the net: out sideways first.
    desired_heading = x < 0 ? 512 : 0;
  } else if (dy > ToFixed(3000)) {
    desired_heading = 256;
  } else if (dy < -ToFixed(3000)) {
    desired_heading = 768;
  } else {
    std::int32_t aim_x = target_x;
    if (Abs(dy) > ToFixed(700)) aim_x += EndFlagOf(*this) == 0 ? ToFixed(600) : -ToFixed(600);
    RinkPolar to_aim;
    PolarFromTo(to_aim, x, y, aim_x, target_y);
    d = to_aim.length;
    desired_heading = MaskHeading(to_aim.heading);
    const auto turn = static_cast<std::int16_t>(AngleDelta(heading, to_aim.heading));
    heading = MaskHeading(heading + (turn >> 3));
    base_speed = d / 32 < three_q ? d / 32 : three_q;
    burst_speed = kAimBurst;
  }
  // 6.
  target_facing = desired_heading;
  const std::int32_t cap = three_q + kFaceoffBurst;
  if (base_speed > cap || base_speed < 0) {
    base_speed = cap;
  } else if (base_speed < speed) {
    speed = base_speed;
  }
  // 7. The stance as he comes close.
  if (IsGoalie()) {
    if (current_action != AC_TRANS_STAND_TO_DOWN_GOALIE && current_action != AC_TRANS_DOWN_TO_STAND_GOALIE)
      SetAnimState(d > ToFixed(1000) ? AC_SKATE_CASUAL_GOALIE : AC_CROUCH_GOALIE, 0, 1, 1.0f);
  } else if (d > ToFixed(2000) || (d > ToFixed(1200) && current_action != AC_FACEOFF_DROP_STICK_ON_KNEES &&
                                    current_action != AC_FACEOFF_FIDGIT)) {
    UpdateSkatingAnimation();
  } else if (faceoff_role == 1) {
    TakerDropsStick(*this);
  } else {
    SetAnimState(AC_FACEOFF_FIDGIT, 0, 1, 1.0f);
  }
  // 8.
  return PollFaceoffButtons();
}

std::int32_t Player::GoToBox() {
  target_x = ToFixed(4700);
  target_y = side == 1 ? ToFixed(800) : -ToFixed(400);
  base_speed = speed_limit / 4;
  UpdateSkating();
  if (team != nullptr) team->KeepOneForward();
  if (Abs(target_x - x) <= ToFixed(300) && Abs(target_y - y) <= ToFixed(300)) return kRequestReachedBox;
  return PollSwitchButtons();
}

void Player::HoldFaceoffSpot() {
  // 1.
  speed = base_speed = 0;
  // 2. Eased onto the place an eighth of the way a frame.
  const std::int32_t dx = target_x - x, dy = target_y - y;
  if (Abs(dx) > ToFixed(10) || Abs(dy) > ToFixed(10)) SetPosition(x + (dx >> 3), y + (dy >> 3), z);
  // 3. Facing the puck, or the faceoff point while the puck is behind a goal line.
  if (g_Puck != nullptr) {
    if (Abs(g_Puck->y) >= ToFixed(8600) && g_GameController != nullptr) {
      RinkPolar to_point;
      PolarFromTo(to_point, x, y, g_GameController->faceoff_x, g_GameController->faceoff_y);
      target_facing = MaskHeading(to_point.heading);
    } else {
      target_facing = play::HeadingOf(*this, *g_Puck);
    }
  }
  // 4. A goalie keeps his own stoppage behaviour and reactions.
  if (IsGoalie()) {
    GoalieStoppageBehaviour();
    if ((requests & kRequestGoalieReaction) != 0) GoalieReactionAction();
  }
}

std::int32_t Player::CentreFaceoffAction() {
  // 1. Changed while waiting: back to the set-up, which takes him to the bench.
  if ((requests & kRequestLeaveIce) != 0) {
    requests |= kRequestGoToFaceoff;
    return 1;
  }
  // 2.
  HoldFaceoffSpot();
  if (team != nullptr) team->GiveControllerToSlot(slot);
  // 3. Ready: square to the dot (plain difference, not wrapped) and stick down.
  const std::int32_t off = std::int32_t{facing & kHeadingMask} - std::int32_t{target_facing & kHeadingMask};
  if (!(Abs(off) < 10 && current_action == AC_FACEOFF_READY_TO_DRAW)) return 1;
  // 4.-5.
  if (!DrawTriggered(*this)) return 1;
  SetAnimState(AC_FACEOFF_BACK_SWEEP, 0, 1, 1.0f);
  ++action_word;
  PostGameEvent(core::kEvtFaceoffDraw, 0, nullptr, 100);
  return 1;
}

std::int32_t Player::WingFaceoffAction() {
  if ((requests & kRequestLeaveIce) != 0) {
    requests |= kRequestGoToFaceoff;
    return 1;
  }
  HoldFaceoffSpot();
  if (current_action == AC_FACEOFF_SECONDARY) {
    SetAnimState((RandomNext() & 7) >= 4 ? AC_FACEOFF_SECONDARY_TO_KNEES : AC_FACEOFF_FIDGIT, 0, 1, 1.0f);
  } else if (current_action == AC_FACEOFF_STICK_ON_KNEES) {
    if ((RandomNext() & 7) < 3) SetAnimState(AC_FACEOFF_KNEES_TO_SECONDARY, 0, 1, 1.0f);
  }
  return PollFaceoffButtons();
}

void Player::OnFaceoffAnim(int result) {
  if (result != kAnimStepEnded) return;
  for (const ChainRow& row : kFaceoffChain) {
    if (row.ending != current_action) continue;
    if (row.ending == AC_FACEOFF_FIDGIT && (RandomNext() & 3) == 0) {
      SetAnimState(AC_FACEOFF_FIDGIT, 1, 1, 1.0f);
      return;
    }
    SetAnimState(row.next, 0, 1, 1.0f);
    return;
  }
}

}  // namespace game
