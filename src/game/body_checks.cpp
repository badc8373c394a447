// Body checks and what follows a knock-down: choosing and starting a check, pressing
// it home, the fall with its spin and its crash into the boards, the stumbling
// carrier's last pass, lying on the ice, the injury roll and report, the whistle for
// an injured player, and getting up again.
#include <climits>
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "input/controller.h"

namespace game {

using play::Carries;
using play::PairOf;

namespace {

// Distances are in whole units and pass through ToFixed before they meet a pair's 16.16 distance.
constexpr std::int32_t kCheckReach = 1000;
constexpr std::int32_t kCheckNear = 500;
// Long enough to cover the check. OnCheckAnim sets the timer back to 0 when the clip ends.
constexpr std::int16_t kCheckLockout = 20480;
constexpr std::int16_t kBoardsLockout = 2048;
constexpr std::int16_t kGetUpTime = 1024;  // the knock-down time left when he may get up

// A check's clips (one per side of the body) and its move kind.
struct CheckChoice {
  // A check with a single clip stores it on both sides, so the choice of side needs no special
  // case.
  std::int16_t left;
  std::int16_t right;
  std::int8_t kind;
};
constexpr CheckChoice kCrossCheck{AC_CHECK_CROSS, AC_CHECK_CROSS, 1};
constexpr CheckChoice kShove{AC_CHECK_TWO_HAND_SHOVE, AC_CHECK_TWO_HAND_SHOVE, 5};
constexpr CheckChoice kElbow{AC_CHECK_ELBOW_LEFT, AC_CHECK_ELBOW_RIGHT, 0};
constexpr CheckChoice kShoulder{AC_CHECK_SHOULDER_LEFT, AC_CHECK_SHOULDER_RIGHT, 4};
constexpr CheckChoice kHip{AC_CHECK_HIP_LEFT, AC_CHECK_HIP_RIGHT, 6};
constexpr CheckChoice kSlash{AC_CHECK_SLASH, AC_CHECK_SLASH, 3};

// Where a skater knocked down from behind crashes into the boards: x and |y| strictly
// inside their bounds (whole units), on the y side given (0 either, 1 above centre,
// -1 at or below it), facing strictly between two headings (a low bound above the
// high one wraps through 0).
struct BoardsRegion {
  std::int32_t x_min, x_max;
  std::int32_t y_min, y_max;
  std::int8_t y_side;
  std::int16_t facing_low, facing_high;
};
// Headings run 0 to 1023 for a full turn. The x and |y| bounds keep the side rows apart from the
// end rows, and y_side separates the two ends, so a position matches at most one row.
constexpr BoardsRegion kBoardsRegions[] = {
    {INT_MIN, -4200, 3300, 7300, 0, 384, 640},   // the -x side boards
    {4200, INT_MAX, 1300, 7300, 0, 896, 128},    // the +x side boards
    {-2100, 2100, 9300, INT_MAX, 1, 128, 384},   // the +y end boards
    {-2100, 2100, 9300, INT_MAX, -1, 640, 896},  // the -y end boards
};

// With low 896 and high 128 the range wraps: 1000 passes the first test, 50 passes the second, and
// 512 fails both.
bool FacesBetween(std::int32_t facing, std::int16_t low, std::int16_t high) {
  return low < high ? facing > low && facing < high : facing > low || facing < high;
}

bool HitsBoards(const Player& p) {
  const std::int32_t x = p.x >> 16;
  const std::int32_t y = p.y >> 16;
  const std::int32_t ay = Abs(y);
  for (const BoardsRegion& r : kBoardsRegions) {
    if (x <= r.x_min || x >= r.x_max || ay <= r.y_min || ay >= r.y_max) continue;
    if ((r.y_side > 0 && y <= 0) || (r.y_side < 0 && y > 0)) continue;
    // No later row can match this position, so the facing alone settles the answer here.
    return FacesBetween(p.facing, r.facing_low, r.facing_high);
  }
  return false;
}

// Severity 0..5 and up: the duration's draws and unit, then the kind's range.
struct InjuryRow {
  // Rows are indexed by severity, the last one serving 5 and above. Row 2, {24, 5}, gives kinds 24
  // to 28.
  std::int32_t kind_base;
  std::int32_t kind_range;  // 0: the kind is kind_base
};
constexpr InjuryRow kInjuryKinds[6] = {{0, 11}, {11, 13}, {24, 5}, {29, 9}, {39, 7}, {46, 0}};

// The clip chosen here decides how he gets up: OnLayFlatAnim reads the back or stomach and the
// injured or plain case from current_action.
void LieDown(Player& p, bool on_back) {
  const bool injured = (p.requests & kRequestInjured) != 0;
  if (on_back)
    p.SetAnimState(injured ? AC_LAY_FLAT_ON_BACK_INJURED : AC_LAY_FLAT_ON_BACK, 0, 1, 1.0f);
  else
    p.SetAnimState(injured ? AC_LAY_FLAT_ON_STOMACH_INJURED : AC_LAY_FLAT_ON_STOMACH, 0, 1, 1.0f);
}

// Half a turn is 512, so a facing of 100 becomes 612. spin_angle holds the facing in its upper
// bits and must follow, because FallingAction derives the facing from it and would otherwise undo
// the turn.
void TurnRound(Player& p) {
  p.facing = p.target_facing = MaskHeading(p.facing - 512);
  p.spin_angle = static_cast<std::int32_t>(p.facing) << 16;
}

// The injured player's report: the roll and event 41.
void ReportInjury(Player& p) {
  // A player without a roster entry counts as resistance 0, which RollInjury treats as low and
  // answers with one more step of severity.
  const std::int32_t resistance =
      p.entry != nullptr ? static_cast<std::int32_t>(p.entry->record.Raw(GamePlayerRecord::injuryResistance)) : 0;
  const std::int32_t h = static_cast<std::int16_t>(p.action_word);
  const InjuryRoll roll = RollInjury(&SimCoreRandom, resistance, h);
  using W = core::InjuryEvent;
  GameEvent* e = PostGameEvent(core::kEvtInjury, 0, &p, static_cast<std::uint16_t>(h));
  e->slots[0] = p.roster_index;
  e->flags = static_cast<std::uint8_t>(p.side & 1);
  SetPayloadWord(*e, W::kHomeFlag, core::HomeFlag(p.side));
  SetPayloadWord(*e, W::kPlayerId, p.PlayerId());
  SetPayloadWord(*e, W::kLengthDays, static_cast<std::uint32_t>(roll.duration));
  // The word named kKind carries the unit of the duration; roll.kind travels in kInjuryCode.
  SetPayloadWord(*e, W::kKind, static_cast<std::uint32_t>(roll.unit));
  SetPayloadWord(*e, W::kInjuryCode, static_cast<std::uint32_t>(roll.kind));
}

}  // namespace

// Draws come in a fixed order: severity, duration, then kind. The number of draws depends on the
// results, so adding or reordering one shifts every later value taken from the same source. For
// example, a first draw of 5 with resistance 40 and grade 85 gives 5 + 1 + 3 = 9, which takes the
// default duration and the last kind row.
InjuryRoll RollInjury(std::uint32_t (*draw)(), std::int32_t resistance, std::int32_t grade) {
  std::int32_t sev = static_cast<std::int32_t>(draw() % 6);
  if (resistance < 51) ++sev;
  // The test for sev > 0 keeps the severity from going negative, which would index before the kind
  // table.
  if (resistance > 79 && sev > 0) --sev;
  if (grade > 80)
    sev += 3;
  else if (grade > 65)
    sev += 2;
  else if (grade > 50)
    sev += 1;
  InjuryRoll roll;
  roll.unit = 1;
  switch (sev) {
    case 0: {
      // A draw of 2 to 4 is the duration itself in unit 1. A 0 or 1 costs a second draw and gives
      // 1 to 3 in unit 0.
      const auto d = static_cast<std::int32_t>(draw() % 5);
      roll.duration = d >= 2 ? d : static_cast<std::int32_t>(draw() % 3) + 1;
      roll.unit = d >= 2 ? 1 : 0;
      break;
    }
    case 1: {
      // A draw of 2 to 30 stands in unit 1; a 0 or 1 becomes a duration of 1 in unit 3.
      const auto d = static_cast<std::int32_t>(draw() % 31);
      roll.duration = d >= 2 ? d : 1;
      roll.unit = d >= 2 ? 1 : 3;
      break;
    }
    case 2:
      // From here down the unit stays 1. The durations are 14 to 44, 30 to 45, 45 to 255, and 1 to
      // 255 for the default.
      roll.duration = static_cast<std::int32_t>(draw() % 31) + 14;
      break;
    case 3:
      roll.duration = static_cast<std::int32_t>(draw() & 15) + 30;
      break;
    case 4:
      roll.duration = static_cast<std::int32_t>(draw() % 211) + 45;
      break;
    default:
      roll.duration = static_cast<std::int32_t>(draw() % 255) + 1;
      break;
  }
  const InjuryRow& row = kInjuryKinds[sev < 5 ? sev : 5];
  // A range of 0 skips the draw, which also avoids a modulo by zero.
  roll.kind = row.kind_range != 0 ? row.kind_base + static_cast<std::int32_t>(draw() % row.kind_range) : row.kind_base;
  return roll;
}

// Takes the first opponent in slot order who is in reach and in the cone, not the nearest one, and
// starts the check on him at once.
bool Player::LookForBodyCheck() {
  const Team* other = play::Opponents(*this);
  for (std::int32_t n = 0; other != nullptr && n < kOnIceSlots; ++n) {
    Player* v = other->on_ice[n];
    const RegistryPair* pair = play::PairWithin(*this, v, ToFixed(kCheckReach));
    if (pair == nullptr) continue;
    // The cone narrows with distance: 192 (67.5 degrees) to either side up to 500 units, 128 (45
    // degrees) beyond.
    const std::int32_t cone = pair->distance > ToFixed(kCheckNear) ? 128 : 192;
    if (Abs(AngleDelta(heading, pair->heading)) >= cone) continue;
    StartBodyCheck(*v);
    return true;
  }
  return false;
}

void Player::StartBodyCheck(Player& victim) {
  // 1.
  check_target = &victim;
  check_target_slot = victim.slot;
  const RegistryPair* pair = PairOf(victim, this);
  // hv points from the victim to the checker, so a is 0 when the checker is straight ahead of the
  // victim and 512 when he is directly behind.
  const std::int32_t hv = pair != nullptr ? pair->heading : play::HeadingOf(victim, *this);
  const std::int32_t dv = pair != nullptr ? pair->distance : RegistryPair{}.distance;
  const std::int32_t a = Abs(AngleDelta(victim.facing, hv));
  const std::int32_t r = RandomNext() & 31;
  const bool aggressive = entry != nullptr && entry->flagB != 0;
  const std::int32_t s = AngleDelta(facing, hv);
  // 2.-5. The check by the side he comes from.
  std::int32_t clip = 0;
  CheckChoice choice{};
  // More than 135 degrees off the victim's facing counts as from behind, the only case that can
  // bring a slash and its stick event.
  if (a > 384) {
    penalty_chance = contact::AddPenaltyChance(penalty_chance, aggressive ? 4096 : 2048);
    // The chance is measured against 65536 draws: a value of 4096 comes up once in 16.
    if ((RandomNext() & 65535) < penalty_chance) {
      choice = kSlash;
      contact::PostStickEvent(core::kEvtIllegalStick, *this, victim, 100);
    } else {
      choice = aggressive || r > 18 ? kCrossCheck : kShove;
    }
    clip = choice.left;
  } else if (a > 190 && a < 322) {
    choice = r > 18 || aggressive ? kElbow : kShoulder;
    // The sign of s tells which side the victim is on; it is flipped by stick hand, so the elbow
    // or shoulder clip depends on both.
    const std::int32_t hand = play::Handedness(*this) == 0 ? -s : s;
    clip = hand < 0 ? choice.left : choice.right;
  } else if (((a > 130 && a <= 190) || (a >= 322 && a <= 384)) && speed < ToFixed(53)) {
    choice = kHip;
    clip = s > 0 ? choice.left : choice.right;
  } else {
    choice = r > 15 ? kShove : kShoulder;
    clip = s < 0 ? choice.left : choice.right;
  }
  move_kind = choice.kind;
  // 6.
  SetAnimState(clip, 0, 1, 1.0f);
  requests |= kRequestCheck;
  puck_lockout_timer = kCheckLockout;
  action = &Player::BodyCheckAction;
  base_speed = speed_limit;
  // 7. Turn towards him; a backward skater only when close and facing him.
  const std::int32_t e = AngleDelta(heading, hv - 512);
  if (skating_backwards == 0) {
    // Only half the turn is made here, an e of 100 turning him by 50; BodyCheckAction closes the
    // rest. From 170 up the heading is left alone.
    if (Abs(e) < 170) heading = MaskHeading(heading + e / 2);
    speed = speed_limit;
  } else if (dv < ToFixed(700) && Abs(AngleDelta(facing, hv)) > 472) {
    heading = MaskHeading(hv - 512);
    speed = speed_limit / 2;
    skating_backwards = 0;
  }
  // 8.
  desired_heading = target_facing = heading;
}

std::int32_t Player::BodyCheckAction() {
  // The kind test must come before the cast, as check_target need not be a Player.
  Player* target = HasCheckTarget() && check_target->kind == kKindPlayer ? static_cast<Player*>(check_target) : nullptr;
  if (target == nullptr) {
    BurstOff();
    return 1;
  }
  BurstOn();
  const std::int32_t h = play::HeadingOf(*this, *target);
  desired_heading = target_facing = MaskHeading(h);
  // Halves the remaining angle on each call: 80 off becomes 40, then 20.
  heading = MaskHeading(heading + (AngleDelta(heading, h) >> 1));
  // A target moving faster than 21 and heading more than 170 away from the checker's line is
  // braked harder and held to his course, while the checker drops to half his limit instead of
  // bursting.
  if (target->speed > ToFixed(21) && Abs(AngleDelta(target->heading, heading)) > 170) {
    target->ApplyFriction(20);
    target->desired_heading = target->heading;
    base_speed = speed_limit / 2;
  } else {
    target->ApplyFriction(10);
    base_speed = speed_limit + burst_speed;
  }
  return 1;
}

// Contact is resolved at the event frame; the end undoes what StartBodyCheck set up, the lockout
// and the request bit, and clears the burst.
void Player::OnCheckAnim(int result) {
  if (result == kAnimStepEvent) {
    ResolveCheck();
    return;
  }
  if (result != kAnimStepEnded) return;
  SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
  puck_lockout_timer = 0;
  burst_frames = 0;
  burst_speed = 0;
  requests &= ~kRequestCheck;
  // The check costs a quarter of his speed: 40 becomes 30.
  speed -= speed >> 2;
  if ((requests & kRequestStoppage) != 0) move_kind = 10;
}

void Player::OnHitAnim(int result) {
  switch (current_action) {
    case AC_CHECKED_HIP_LEFT:
    case AC_CHECKED_HIP_TO_BACK:
      if (result == kAnimStepEnded) LieDown(*this, true);
      break;
    case AC_HIT_FROM_FRONT_FLIP:
      TurnRound(*this);
      [[fallthrough]];
    case AC_CHECKED_HIP_RIGHT:
    case AC_CHECKED_HIP_TO_STOMACH:
    case AC_HIT_FROM_FRONT:
      // The clip's end alone is not enough for these falls: he must also be within 10 units of the
      // ice.
      if (result == kAnimStepEnded && z <= ToFixed(10)) LieDown(*this, true);
      break;
    case AC_HIT_FROM_BEHIND:
    case AC_TRIPPED_FROM_BEHIND:
      if (result == kAnimStepEnded) LieDown(*this, false);
      break;
    default:
      break;
  }
}

std::int32_t Player::FallingAction() {
  // 1., 2. No skating; the body turns with the spin, which dies away.
  desired_heading = heading;
  base_speed = 0;
  // The mask keeps ten heading bits above sixteen fraction bits, so the angle wraps at a full
  // turn.
  spin_angle = (spin_angle + spin_rate) & 0x3FFFFFF;
  facing = target_facing = MaskHeading(spin_angle >> 16);
  // Keeps 244/256 of the spin, about 95 percent. Shifting first keeps the product small and drops
  // the low bits: 25600 becomes 24400, and a positive rate below 256 becomes 0.
  spin_rate = (spin_rate >> 8) * 244;
  // 3. Back on his skates.
  if (current_action == AC_STAND_READY && (z == 0 || (z <= ToFixed(10) && vertical_speed < 0))) {
    requests &= ~(kRequestKnockedDown | kRequestInjured);
    return 1;
  }
  // 4. Thrown into the boards from behind.
  if (!IsGoalie() && (requests & kRequestInjured) == 0 && current_action == AC_HIT_FROM_BEHIND &&
      anim_controller != nullptr && anim_controller->TimeToEvent() > 0.0f && boards_hit_timer == 0 &&
      HitsBoards(*this)) {
    // The timer blocks a second impact event while it runs, since the other conditions can hold
    // for many frames of one fall.
    boards_hit_timer = kBoardsLockout;
    PostPlayerImpactEvent(this);
  }
  // 5. A stumbling carrier's last pass.
  if (current_action == AC_STUMBLE && Carries(*this)) {
    if (controller != nullptr) {
      if (contact::ButtonPressed(*this, input::kButtonPass) || contact::ButtonPressed(*this, input::kButtonFlip)) {
        DirectionInput dir;
        ReadControllerDirection(controller->device, dir, 0);
        // desired_heading is lent to HumanPass as the pass direction and then restored, so aiming
        // does not turn the falling body. With no stick direction the pass goes along his heading.
        const std::uint16_t before = desired_heading;
        desired_heading = dir.heading >= 0 ? MaskHeading(dir.heading) : heading;
        HumanPass(kPassLiftedQuiet);
        desired_heading = before;
      }
    } else {
      const bool attacking = BeyondLine(y, ToFixed(2800), play::EndOf(*this));
      if (SearchPass(attacking ? &Player::AttackPassScore : &Player::ForwardPassScore) != 0) desired_heading = heading;
    }
  }
  return 1;
}

std::int32_t Player::InjuredDownAction() {
  GameController* gc = g_GameController;
  const Puck* puck = g_Puck;
  if (gc != nullptr && puck != nullptr && gc->IsSituation(kSituationLivePlay) && knock_down_timer < 512) {
    // Raising the timer to 512 closes the enclosing test until the timer is below 512 again, so
    // the whistle is not reconsidered on every call.
    knock_down_timer = 512;
    bool whistle = false;
    if (team != nullptr && puck->controlling_team == team) {
      // With his own team in control, play stops unless the carrier is winding up a shot or, with
      // no carrier, a shot countdown is running.
      whistle =
          puck->carrier != nullptr ? (puck->carrier->requests & kRequestShotWindup) == 0 : puck->shot_countdown == 0;
    } else if (team != nullptr && puck->controlling_team != nullptr && puck->controlling_team == team->opponent) {
      // With the opponents in control, only the puck's position relative to the line decides.
      whistle = BeyondLine(puck->y, -ToFixed(2800), play::EndOf(*this));
    }
    if (whistle) gc->FreezePuckAt(*this);
  }
  FallingAction();
  return 1;
}

void Player::OnLayFlatAnim(int result) {
  if (result != kAnimStepEnded) return;
  switch (current_action) {
    // Still dazed when the clip ends: it plays again, so its end comes round once more
    // (a clip played once reports its end only once).
    case AC_LAY_FLAT_ON_BACK:
      // Restart must be 1 because the code may not change, and SetAnimState starts nothing for the
      // current code without it.
      SetAnimState(knock_down_timer <= kGetUpTime ? AC_GET_UP_FROM_BACK : AC_LAY_FLAT_ON_BACK, 1, 1, 1.0f);
      break;
    case AC_LAY_FLAT_ON_STOMACH:
      SetAnimState(knock_down_timer <= kGetUpTime ? AC_GET_UP_FROM_STOMACH : AC_LAY_FLAT_ON_STOMACH, 1, 1, 1.0f);
      break;
    case AC_LAY_FLAT_ON_BACK_INJURED:
    case AC_LAY_FLAT_ON_STOMACH_INJURED: {
      // A non-zero g_InjuryRelease lets him up whatever time is left.
      if (knock_down_timer > kGetUpTime && g_InjuryRelease == 0) break;
      const bool back = current_action == AC_LAY_FLAT_ON_BACK_INJURED;
      // Reported as he leaves the lying clip. The get-up code set next takes him out of this case,
      // so one injury gives one report.
      ReportInjury(*this);
      SetAnimState(back ? AC_GET_UP_FROM_BACK_INJURED : AC_GET_UP_FROM_STOMACH_INJURED, 0, 1, 1.0f);
      break;
    }
    default:
      break;
  }
}

void Player::OnGetUpAnim(int result) {
  if (result == kAnimStepEvent) {
    // The event hands over to a second clip in mid-rise, and that clip's end finishes the job
    // below.
    if (current_action == AC_GET_UP_FROM_STOMACH) SetAnimState(AC_GET_UP_FROM_STOMACH_NO_ADJ, 0, 1, 1.0f);
    return;
  }
  if (result != kAnimStepEnded) return;
  // Only the clips that rise from the back need the half turn; it comes before the ready stance so
  // that stance starts with the new facing.
  if (current_action == AC_GET_UP_FROM_BACK || current_action == AC_GET_UP_FROM_BACK_INJURED) TurnRound(*this);
  SetAnimState(AC_STAND_READY, 0, 1, 1.0f);
  puck_lockout_timer = 0;
  if (g_GameController != nullptr && g_GameController->IsSituation(kSituationFaceoffHeld)) {
    // A player who gets up while the faceoff is held gives up the draw request and is sent to his
    // faceoff place instead.
    requests &= ~kRequestFaceoffDraw;
    requests |= kRequestGoToFaceoff;
  }
}

}  // namespace game
