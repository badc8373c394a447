// Stick play without the puck: the stick check (a poke at the puck, or a slash when
// the penalty chance comes up), the poke's contact with the puck, the hook that drags
// an opponent along, the kneeling and sliding shot blocks, and the handlers that end
// them. The slash itself plays as a body check.
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/fixed_math.h"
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
using play::HeadingOf;
using play::PairOf;

namespace {

// Reaches are whole rink units, turned into fixed point where they are used. Cones are the largest
// turn to either side in heading units, 1024 to the circle, so 192 is 67.5 degrees and 64 is 22.5.
constexpr std::int32_t kSlashReach = 600;
constexpr std::int32_t kSlashCone = 192;
constexpr std::int32_t kHookReach = 900;
constexpr std::int32_t kHookCone = 64;
constexpr std::int32_t kPokeReach = 600;
constexpr std::int32_t kPokeStart = 100;
constexpr std::int32_t kPokeTouch = 300;
// Values for puck_lockout_timer; while it is above zero PokeContact leaves the puck alone and the
// block branch of HookOrBlockAction does nothing.
constexpr std::int16_t kStealLockout = 2048;
constexpr std::int16_t kKnockLockout = 675;
constexpr std::int16_t kBlockLockout = 1433;
constexpr std::int32_t kHookInfraction = 7;

const input::Controller* Device(const Player& p) { return p.controller != nullptr ? p.controller->device : nullptr; }

std::uint16_t FrameCounter() { return g_GameController != nullptr ? g_GameController->frame_counter : 0; }

// All the puck's headings at once.
void SetPuckHeadings(Puck& puck, std::int32_t heading) {
  // Setting all three together leaves no old desired heading for the puck to turn back towards.
  puck.heading = puck.desired_heading = puck.facing = MaskHeading(heading);
}

// The stick's reach while the poke clip extends: 100 at its first frame, 600 at its
// event frame, in proportion to the active channel's time between them.
std::int32_t PokeReachNow(const AnimController& anim) {
  // With frames 10 to 20 and the channel at 15, the reach is 100 + 500 * 5 / 10 = 350. A channel
  // without a record, or a clip whose event falls on its first frame, gets the full 600, which
  // also avoids dividing by zero. The clamp covers times outside the two frames.
  const AnimChannel& ch = anim.ActiveChannel();
  if (ch.record == nullptr) return kPokeReach;
  const float span = ch.record->event_frame - ch.record->first;
  if (span == 0.0f) return kPokeReach;
  const float reach = static_cast<float>(kPokeStart) +
                      static_cast<float>(kPokeReach - kPokeStart) * (ch.time - ch.record->first) / span;
  std::int32_t r = core::FastFloatToInt(reach);
  if (r < kPokeStart) r = kPokeStart;
  if (r > kPokeReach) r = kPokeReach;
  return r;
}

}  // namespace

namespace contact {

bool ButtonHeld(const Player& p, std::uint32_t button) { return input::ButtonHeld(button, Device(p), 1) != 0; }
bool ButtonPressed(const Player& p, std::uint32_t button) { return input::ButtonPressed(button, Device(p), 1) != 0; }

// Adds in 32 bits so that the sum can't wrap. A sum past 32767 falls back to 26623 rather than
// staying at the top: 31000 + 2048 gives 26623.
std::int16_t AddPenaltyChance(std::int16_t chance, std::int32_t amount) {
  const std::int32_t sum = chance + amount;
  return static_cast<std::int16_t>(sum > 32767 ? 26623 : sum);
}

void PostStickEvent(std::int32_t type, const Player& checker, const Player& victim, std::uint16_t value) {
  GameEvent* e = PostGameEvent(type, 0, &checker, value);
  SetEventSide(e, checker.side);
  SetEventControllers(e, &checker, &victim);
}

// A weight value of 180 and a second value of 50 give 40 + 50 + 30 = 120. Abs keeps the result
// from going negative, which HookDrag relies on when it casts to unsigned and divides by the sum
// of two strengths.
std::int32_t HookStrength(const Player& p) {
  if (p.entry == nullptr) return 30;
  const auto weight = static_cast<std::int32_t>(p.entry->record.Raw(GamePlayerRecord::weight));
  const auto control = static_cast<std::int32_t>(p.entry->record.Raw(GamePlayerRecord::R7));
  return Abs((weight - 100) / 2 + control + 30);
}

std::int32_t RecordWeight(const Player& p) {
  return p.entry != nullptr ? static_cast<std::int32_t>(p.entry->record.Raw(GamePlayerRecord::weight)) : 0;
}

}  // namespace contact

void Player::StickCheck() {
  const bool aggressive = entry != nullptr && entry->flagB != 0;
  // The chance grows with every stick check and is not reset here. Starting from zero, the first
  // check adds 2048 of 32768, or 1 in 16; an aggressive player adds 5120, or 5 in 32.
  penalty_chance = contact::AddPenaltyChance(penalty_chance, aggressive ? 5120 : 2048);
  Puck* puck = g_Puck;
  if ((RandomNext() & 32767) < penalty_chance) {
    // The chance came up: slash the first opponent close in front.
    const Team* other = play::Opponents(*this);
    // Takes the first opponent in slot order who is within reach and cone, not the nearest one.
    for (std::int32_t n = 0; other != nullptr && n < kOnIceSlots; ++n) {
      Player* victim = other->on_ice[n];
      const RegistryPair* pair = play::PairWithin(*this, victim, ToFixed(kSlashReach));
      if (pair == nullptr || Abs(AngleDelta(heading, pair->heading)) >= kSlashCone) continue;
      requests |= kRequestCheck;
      move_kind = 3;
      SetAnimState(AC_CHECK_SLASH, 0, 1, 1.0f);
      check_target = victim;
      check_target_slot = static_cast<std::uint16_t>(n);
      base_speed = speed_limit;
      desired_heading = target_facing = MaskHeading(pair->heading);
      contact::PostStickEvent(core::kEvtIllegalStick, *this, *victim,
                              static_cast<std::uint16_t>((RandomNext() & 63) + 100));
      // Returns before the poke is set up, so neither kRequestPoke nor PokeAction is installed for
      // a slash.
      return;
    }
    // Nobody to slash: the poke goes out along his facing as it is.
  } else if (puck != nullptr) {
    const std::uint16_t h = HeadingOf(*this, *puck);
    facing = target_facing = h;
    // The spin angle is the heading with 16 fraction bits. It is set along with facing and
    // target_facing, so he snaps round to the puck at once and no leftover turn remains.
    spin_angle = static_cast<std::int32_t>(h) << 16;
  }
  SetAnimState(AC_POKE_EXTEND, 0, 1, 1.0f);
  windup_timer = 0;
  burst_speed = 0;
  base_speed = 0;
  requests |= kRequestPoke;
  action = &Player::PokeAction;
}

// Runs while the poke is out, once StickCheck has made it the action. A human aims with the
// direction input and keeps the stick out by holding the button; without a controller he follows
// the puck and pulls back when it is gone, further than 800 away or on his own stick.
std::int32_t Player::PokeAction() {
  const Puck* puck = g_Puck;
  if (controller != nullptr) {
    DirectionInput dir;
    ReadControllerDirection(Device(*this), dir, 0);
    if (skating_backwards != 0) {
      // Skating backwards he keeps facing the puck, and a direction more than 266 units, just over
      // a quarter turn, from his heading ends the backward skating.
      if (puck != nullptr) target_facing = HeadingOf(*this, *puck);
      if (dir.heading >= 0 && Abs(AngleDelta(dir.heading, heading)) > 266) skating_backwards = 0;
    } else if (dir.heading >= 0) {
      target_facing = MaskHeading(dir.heading);
    }
    if (!contact::ButtonHeld(*this, input::kButtonSlapShot)) SetAnimState(AC_POKE_RECOVER, 0, 1, 1.0f);
  } else {
    windup_timer = static_cast<std::int16_t>(windup_timer - g_TimerStep);
    if (windup_timer > 1024 || puck == nullptr || play::DistanceOf(*this, puck) > ToFixed(800) || Carries(*this)) {
      SetAnimState(AC_POKE_RECOVER, 0, 1, 1.0f);
    } else {
      target_facing = HeadingOf(*this, *puck);
    }
  }
  // The puck can be touched only in the extend clip, not during the recovery.
  if (current_action == AC_POKE_EXTEND) PokeContact(0);
  return 1;
}

// Tests one point, the stick's end along his facing, against the puck, then settles the touch by a
// draw: a loose puck is knocked away or taken, and a carried one is kept, knocked free or taken. A
// nonzero goalie argument means full reach from the start, 24 off the draw and GoalieGainPuck for
// a puck that is taken.
void Player::PokeContact(std::int32_t goalie) {
  Puck* puck = g_Puck;
  // A puck at height 100 or more passes over the stick.
  if (puck == nullptr || puck_lockout_timer > 0 || puck->carrier == this || puck->z >= ToFixed(100)) return;
  // The stick point: the reach grows while a skater's poke clip extends.
  std::int32_t reach = kPokeReach;
  if (goalie == 0 && anim_controller != nullptr && anim_controller->TimeToEvent() > 0.0f)
    reach = PokeReachNow(*anim_controller);
  RinkVector stick;
  PolarToVector(stick, facing, ToFixed(reach));
  if (core::ApproxDistance2D(puck->x - (x + stick.x), puck->y - (y + stick.y)) >= ToFixed(kPokeTouch)) return;
  std::int32_t c = (RandomNext() & 63) + puck_control - (goalie != 0 ? 24 : 0);
  Player* carrier = puck->carrier;
  bool take = true;
  if (carrier == nullptr) {
    // Only a fast puck can be knocked; at 31 or slower it is always taken. With puck control 90
    // the draw gives 90 to 153, so 140 and up takes even a fast one.
    if (puck->speed > ToFixed(31) && c < 140) {
      // Knocked: slowed, lifted and sent off at a random angle.
      puck->speed /= 2;
      puck->base_speed /= 2;
      // The draw of 30 to 61 is scaled by 53/100 in whole numbers, giving a lift of 15 to 32.
      puck->vertical_speed = ToFixed(((RandomNext() & 31) + 30) * 53 / 100);
      SetPuckHeadings(*puck, puck->heading + (RandomNext() & 511) - 255);
      puck_lockout_timer = kKnockLockout;
      return;
    }
  } else {
    // A goalie who holds the puck can't be robbed by a poke.
    if (carrier->GetRole() == kGoalieRole) return;
    const bool poker_human = controller != nullptr;
    const bool carrier_team_human = carrier->team != nullptr && carrier->team->controller_count > 0;
    const bool poker_team_human = team != nullptr && team->controller_count > 0;
    // Outside difficulty 2 the help goes by who has a controller: a human poker gains 40, a human
    // carrier costs the poker 40, and a further 20 if the poker has none. At difficulty 2 it goes
    // by team, and a poker whose team has no human gains 80.
    if (SimDifficulty() != 2) {
      if (poker_human) c += 40;
      if (carrier->controller != nullptr) {
        c -= 40;
        if (!poker_human) c -= 20;
      }
    } else {
      if (!carrier_team_human) c -= 20;
      if (!poker_team_human) c += 80;
    }
    if ((carrier->requests & kRequestShotWindup) != 0) c += 60;
    // A tie keeps the puck with the carrier. With equal puck control of 80 and a human poker
    // against a carrier without a controller outside difficulty 2, the steal needs r1 + 120 > r2 +
    // 100, both draws being 0 to 63.
    if (c <= (RandomNext() & 63) + carrier->puck_control + 20) return;
    // Stolen: the puck comes off the carrier's stick.
    AddTemper(40);
    carrier->puck_lockout_timer = kStealLockout;
    puck->SetCarrier(nullptr, nullptr);
    // 29 draws in 32 knock the puck loose along his facing and lock both players out for a while;
    // the other 3 leave take set, so he gets the puck himself.
    if ((RandomNext() & 31) > 2) {
      SetPuckHeadings(*puck, facing);
      // The mask 40 leaves 0, 8, 32 or 40, so the speed is 26, 30, 43 or 47.
      puck->speed = puck->base_speed = ToFixed(((RandomNext() & 40) + 50) * 53 / 100);
      puck_lockout_timer = kStealLockout;
      take = false;
    }
  }
  if (!take) return;
  if (goalie != 0) {
    GoalieGainPuck();
    return;
  }
  // Taken straight onto the stick, without the events of a reception.
  puck->SetCarrier(this, team);
  // Dropping the action ends PokeAction, since he now carries the puck.
  action = nullptr;
  possession_timer = 1024;
  work4 = 0;
  if (controller == nullptr && team != nullptr) team->TakeControllerForSlot(slot);
}

// Picks the nearest opponent within reach and cone, turns towards him and starts the hook; returns
// 0 with nothing changed when there is none. HookDrag does the holding afterwards.
std::int32_t Player::TryHook() {
  const std::uint16_t now = FrameCounter();
  Player* best = nullptr;
  std::int32_t best_slot = 0;
  const RegistryPair* best_pair = nullptr;
  const Team* other = play::Opponents(*this);
  for (std::int32_t n = 0; other != nullptr && n < kOnIceSlots; ++n) {
    Player* v = other->on_ice[n];
    // The 16-bit difference survives the counter's wrap: frame 2 after frame 65534 counts as 4. A
    // victim dragged within the last five frames is skipped, so a second hook does not land on one
    // still being held.
    if (v == nullptr || static_cast<std::uint16_t>(now - v->last_hooked_frame) <= 5) continue;
    const RegistryPair* pair = play::PairWithin(*this, v, ToFixed(kHookReach));
    if (pair == nullptr || Abs(AngleDelta(facing, pair->heading)) >= kHookCone) continue;
    if (best_pair == nullptr || pair->distance < best_pair->distance) {
      best = v;
      best_slot = n;
      best_pair = pair;
    }
  }
  if (best == nullptr) return 0;
  target_facing = MaskHeading(best_pair->heading);
  check_target = best;
  check_target_slot = static_cast<std::uint16_t>(best_slot);
  SetAnimState(AC_HOOK_EXTEND, 0, 1, 1.0f);
  requests |= kRequestHookOrBlock;
  move_kind = 33;
  windup_timer = 0;
  burst_speed = 0;
  base_speed = 0;
  desired_heading = heading;
  contact::PostStickEvent(core::kEvtHook, *this, *best, static_cast<std::uint16_t>((RandomNext() & 63) + 100));
  return 1;
}

// Returns 1 while the victim is held and 0 when the hold is lost. HookOrBlockAction calls it again
// on each pass of the extend clip, so its pulls and slowdowns add up.
std::int32_t Player::HookDrag() {
  Player* v =
      check_target != nullptr && check_target->kind == kKindPlayer ? static_cast<Player*>(check_target) : nullptr;
  // The slot is checked as well as the pointer, because another player may have taken the victim's
  // place on the ice. Only this failure forgets the target; one out of reach or cone is kept.
  if (!HasCheckTarget() || v == nullptr || contact::OpponentInSlot(*this, check_target_slot) != v) {
    check_target = nullptr;
    check_target_slot = 0;
    return 0;
  }
  const RegistryPair* pair = PairOf(*this, v);
  // The hook works 64 units to one side of his facing. The target facing set below adds the same
  // 64 back: a victim at 300 gives 364, and 364 - 64 points at him again.
  const std::int32_t f = MaskHeading(facing - 64);
  if (pair == nullptr || pair->distance >= ToFixed(kHookReach) || Abs(AngleDelta(f, pair->heading)) >= kHookCone)
    return 0;
  // The victim goes a quarter of the way to a point 450 ahead of the stick side.
  RinkVector p;
  PolarToVector(p, f, ToFixed(450));
  // Towards a point that stands still, a gap of 400 shrinks to 300, then to 225.
  v->x += ((x + p.x) - v->x) >> 2;
  v->y += ((y + p.y) - v->y) >> 2;
  // The stronger hooker holds the victim back more.
  const auto sh = static_cast<std::uint64_t>(contact::HookStrength(*this));
  const auto sv = static_cast<std::uint64_t>(contact::HookStrength(*v));
  const std::uint64_t q =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(v->base_speed)) * (sh + 1) / (sh + sv + 2);
  std::int32_t s = v->speed;
  if (static_cast<std::int64_t>(q) < s) s -= s >> 2;
  target_facing = MaskHeading(pair->heading + 64);
  AddTemper(2);
  // The random word is drawn before the other tests, so a penalty is considered in about one held
  // pass out of 64.
  if ((RandomNext() & 63) == 0 && g_GameController != nullptr &&
      g_GameController->PenaltyRoll(entry, kHookInfraction, Carries(*v), 0) && team != nullptr) {
    team->AssessPenalty(entry, kHookInfraction);
  }
  v->last_hooked_frame = FrameCounter();
  // Both get the same speed, 160/256 or five eighths of s. Shifting before multiplying keeps the
  // product in 32 bits, which fixed-point speeds above about 204 would otherwise overflow.
  v->speed = speed = (s >> 8) * 160;
  heading = v->heading;
  return 1;
}

// Drives two moves told apart by move_kind: 33 is the hook, and the rest is treated as a block,
// which KneelBlock and TrySlideBlock set as 34.
std::int32_t Player::HookOrBlockAction() {
  if (move_kind == 33) {
    const std::int32_t held = current_action == AC_HOOK_EXTEND ? HookDrag() : 0;
    if (controller != nullptr) {
      if (contact::ButtonHeld(*this, input::kButtonWristShot)) {
        // With the button held, a miss recovers only once the clip has ended, so the hook can
        // still catch someone on the way out.
        if (held == 0 && anim_controller != nullptr && anim_controller->last_result == kAnimStepEnded) {
          SetAnimState(AC_HOOK_RECOVER, 0, 1, 1.0f);
        } else {
          DirectionInput dir;
          ReadControllerDirection(Device(*this), dir, 0);
          if (dir.heading >= 0) {
            desired_heading = MaskHeading(dir.heading);
            // Full magnitude, 65536, gives half his speed limit. The product of two fixed-point
            // values needs 64 bits before the shift.
            base_speed = static_cast<std::int32_t>((static_cast<std::int64_t>(speed_limit / 2) * dir.magnitude) >> 16);
          } else {
            base_speed = 0;
          }
        }
      } else {
        SetAnimState(AC_HOOK_RECOVER, 0, 1, 1.0f);
      }
    } else if (held != 1 || roughness + 350 < (RandomNext() & 511)) {
      SetAnimState(AC_HOOK_RECOVER, 0, 1, 1.0f);
    }
    return 1;
  }
  // The blocks.
  if (puck_lockout_timer > 0) return 1;
  if (current_action == AC_BLOCK_SHOT_KNEELING) {
    // Whole-number division drops the fraction, so the speed really reaches zero: 20, 17, 14 and
    // so on. The slide below loses less, 40 to 38, but also at least one unit per pass.
    speed = ToFixed((speed >> 16) * 7 / 8);
    return 1;
  }
  speed = ToFixed((speed >> 16) * 31 / 32);
  Puck* puck = g_Puck;
  Player* carrier = puck != nullptr ? puck->carrier : nullptr;
  if (carrier != nullptr && puck->z < ToFixed(150) && play::DistanceOf(*this, puck) < ToFixed(400)) {
    puck->SetCarrier(nullptr, nullptr);
    // The carrier was saved before the puck was freed, so the loose puck can run on with his
    // heading and speed.
    play::SetPuckCourse(*puck, carrier->heading, carrier->speed);
    carrier->puck_lockout_timer = kBlockLockout;
  }
  return 1;
}

void Player::KneelBlock() {
  if (g_Puck != nullptr) target_facing = HeadingOf(*this, *g_Puck);
  desired_heading = heading;
  base_speed = 0;
  SetAnimState(AC_BLOCK_SHOT_KNEELING, 0, 1, 1.0f);
  move_kind = 34;
  requests |= kRequestHookOrBlock;
}

// Starts a slide only against an opposing carrier between the 2800 and 6600 lines at his own end,
// with the blocker more than 500 and less than 2400 from the puck. Returns 0 before changing
// anything if a test fails.
std::int32_t Player::TrySlideBlock() {
  Puck* puck = g_Puck;
  const Player* carrier = puck != nullptr ? puck->carrier : nullptr;
  if (carrier == nullptr || carrier->side == side) return 0;
  const std::int16_t end = play::EndOf(*this);
  if (BeyondLine(carrier->y, -ToFixed(2800), end) || !BeyondLine(carrier->y, -ToFixed(6600), end)) return 0;
  const Actor* net = team != nullptr ? team->GetOwnNet() : nullptr;
  const RegistryPair* to_net = net != nullptr ? PairOf(*puck, net) : nullptr;
  const RegistryPair* to_me = PairOf(*puck, this);
  if (to_net == nullptr || to_me == nullptr) return 0;
  if (to_me->distance <= ToFixed(500) || to_me->distance >= ToFixed(2400)) return 0;
  const std::int32_t hn = to_net->heading;
  const std::int32_t a = AngleDelta(hn, heading);
  // His heading must cross the line from puck to net, between 45 and 135 degrees off it; along
  // that line a slide would not cover the shot.
  if (Abs(a) <= 128 || Abs(a) >= 384) return 0;
  const std::int32_t b = AngleDelta(to_me->heading, hn);
  // The exclusive or is negative exactly when the two angles differ in sign, so both must lie on
  // the same side, zero counting as positive.
  if (Abs(b) >= 170 || (b ^ a) < 0) return 0;
  const bool left_handed = play::Handedness(*this) == 1;
  // The sign of k chooses the clip; handedness and backward skating each flip it, and together
  // they cancel.
  std::int32_t k = b;
  if (left_handed) k = -k;
  if (skating_backwards != 0) k = -k;
  std::int32_t offset = 226;
  if (k < 0) {
    SetAnimState(AC_BLOCK_SLIDE_RIGHT, 0, 1, 1.0f);
    offset = -226;
  } else {
    SetAnimState(AC_BLOCK_SLIDE_LEFT, 0, 1, 1.0f);
  }
  // Flipped a second time for a left-handed player, so handedness changes the clip but not the
  // turn. With b = 40 skating forwards, a right-hander slides left and a left-hander right, yet
  // both turn by +226, about 79 degrees.
  if (left_handed) offset = -offset;
  target_facing = MaskHeading(facing + offset);
  desired_heading = heading;
  base_speed = 0;
  move_kind = 34;
  requests |= kRequestHookOrBlock;
  return 1;
}

void Player::OnPokeRecoverAnim(int result) {
  if (result != kAnimStepEnded) return;
  SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
  // Clears the check bit too, so this ending serves both requests that StickCheck can raise.
  requests &= ~(kRequestCheck | kRequestPoke);
}

void Player::OnBlockRecoverAnim(int result) {
  if (result != kAnimStepEnded) return;
  SetAnimState(AC_SKATE_FORWARD, 0, 1, 1.0f);
  requests &= ~kRequestHookOrBlock;
}

// Only moves on to the recovery clip of the same side. kRequestHookOrBlock stays set through it,
// until OnBlockRecoverAnim clears it.
void Player::OnBlockSlideAnim(int result) {
  if (result != kAnimStepEnded) return;
  if (current_action == AC_BLOCK_SLIDE_LEFT)
    SetAnimState(AC_BLOCK_SLIDE_RECOVER_LEFT, 0, 1, 1.0f);
  else if (current_action == AC_BLOCK_SLIDE_RIGHT)
    SetAnimState(AC_BLOCK_SLIDE_RECOVER_RIGHT, 0, 1, 1.0f);
}

}  // namespace game
