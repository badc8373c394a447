// The player's contacts: the puck (reception, taking it, glancing off him), other
// bodies (the push out of the contact ring and the momentum exchange), the impulses
// that result, the contact events and the boards.
#include <algorithm>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

namespace {

// Whole rink units, compared with the pair distance after its 16.16 fraction is shifted off.
constexpr std::int32_t kContactRing = 500;
// A distance, not a time: a puck in flight cannot be received within this many whole units of
// shot_origin.
constexpr std::int32_t kReceiveLockout = 1500;
// Goes into possession_timer, not into puck_lockout_timer as kImpulseLockout and kHitLockout do.
constexpr std::int32_t kCarrierLockout = 1024;
constexpr std::int32_t kImpulseLockout = 675;
constexpr std::int32_t kHitLockout = 4096;
constexpr std::int32_t kKnockDownTime = 2048;
constexpr std::int32_t kBoardsHitTime = 1638;
constexpr std::int32_t kOpenNetReach = 3000;

// Turnover weights of the 24 rink zones, for a team attacking +y.
constexpr std::int32_t kTurnoverWeight[kRinkZoneCount] = {1, 1, 1, 1, 3, 1, 1, 3, 1, 5, 5, 5,
                                                          5, 5, 5, 2, 4, 2, 2, 4, 2, 2, 2, 2};

bool PuckInFlight(const Puck& puck) { return puck.pass_countdown > 0 || puck.shot_countdown > 0; }

// The pair's heading runs from the first actor to the second, so the argument order matters.
// Callers must handle null.
const RegistryPair* PairOf(const Actor& from, const Actor& to) {
  return g_ObjectRegistry != nullptr ? g_ObjectRegistry->GetPair(from.registry_slot, to.registry_slot) : nullptr;
}

std::uint32_t ControllerNumber(const Player* p) {
  return p != nullptr && p->controller != nullptr ? p->controller->settings_slot : 0;
}

// One on his way over the boards is out of reach of those on the ice: pushed, a
// skater waiting on the bench would drift off behind it.
bool ClimbingOverBoards(const Player& p) { return (p.requests & (kRequestClimbOn | kRequestClimbOff)) != 0; }

}  // namespace

// Empties the contact list from its end. The count drops and the entry is cleared before the
// contact is handled, so each contact is served once.
std::int32_t Player::ProcessContacts() {
  while (contact_count > 0) {
    Actor* other = contacts[--contact_count];
    contacts[contact_count] = nullptr;
    if (other == nullptr) continue;
    if (other->kind == kKindPuck)
      HandlePuckContact();
    else if (other->kind == kKindPlayer && !ClimbingOverBoards(*static_cast<Player*>(other)))
      PushApart(static_cast<Player*>(other));
  }
  return 1;
}

// A goalie goes to his own handler. A skater first rolls for the puck with TryReceivePuck; only
// when that fails can a puck in flight glance off him, while a loose one just stays free.
void Player::HandlePuckContact() {
  Puck* puck = g_Puck;
  if (puck == nullptr || puck_lockout_timer != 0 || !puck->IsFree()) return;
  if (position == kGoalieRole) {
    // The goalie touches the puck in the end he defends: +y for end flag 1.
    if (g_GameController != nullptr && team != nullptr) g_GameController->CallOffsideOnGoalieTouch(team->end_flag);
    GoalieHandleLoosePuck();
    return;
  }
  if (TryReceivePuck() != 0) {
    TakePuck();
    return;
  }
  if (PuckInFlight(*puck)) {
    if (move_kind != 34) {
      // A puck coming from more than 30 degrees aside glances off one time in four
      // without touching him; any other bounces off him.
      std::int32_t to_puck = 0;
      if (const RegistryPair* pair = PairOf(*this, *puck)) to_puck = pair->heading;
      // SinTimes gives 400 times the sine in 16.16, so 200 after the shift is 30 degrees. A puck
      // coming straight at him is 512 away from to_puck and gives 0; one crossing at 256 gives
      // 400.
      const std::int32_t aside = SinTimes(static_cast<std::int16_t>(MaskHeading(puck->heading - to_puck)), 400) >> 16;
      // The random number is drawn only when the angle test passes, so swapping the two tests
      // would change the sequence every later draw sees.
      const bool ignored = Abs(aside) > 200 && (RandomNext() & 3) == 1;
      if (!ignored) puck->DeflectOffPlayer(this);
    }
    // A negative side means no last carrier is recorded. Clearing both countdowns then ends the
    // flight, so PuckInFlight turns false. This also runs for a puck that was ignored above.
    if (puck->last_carrier_side < 0) {
      if (puck->controlling_team != team) {
        puck->state = static_cast<std::uint16_t>(puck->state | 0x100);
        puck->pass_countdown = 0;
        puck->shot_countdown = 0;
      }
    } else {
      PostGameEvent(core::kEvtPuckGlancedOffPlayer, side, this, 0);
    }
  }
  if (move_kind == 55) {
    move_kind = 0;
    base_speed = 0;
  }
}

// Builds a chance out of 256 from puck control, facing and puck height, then rolls for it. It is
// more than a test: a high, fast puck knocks him down here. g_Puck must not be null;
// HandlePuckContact has checked it.
std::int32_t Player::TryReceivePuck() {
  const Puck& puck = *g_Puck;
  std::int32_t c = puck_control;
  std::uint16_t to_puck = 0;
  HeadingTo(to_puck, x, y, puck.x, puck.y);
  // A chance of 0 fails the roll, and a puck in the air then makes it negative, which the hit test
  // below looks for.
  if ((requests & (kRequestFight | kRequestHookOrBlock | kRequestKnockedDown)) != 0) {
    c = 0;
  } else {
    // Headings have 1024 units to the circle, so 300 is about 105 degrees to either side. A
    // one-timer has no chance beyond that; other players keep a smaller bonus even for a puck
    // behind them.
    const std::int32_t a = AngleDelta(facing, to_puck);
    if (Abs(a) < 300)
      c += 210;
    else if ((requests & kRequestOneTimer) != 0)
      c = 0;
    else if (a > -454 && a < 440)
      c += 185;
    else
      c += 160;
  }
  const std::int32_t h = QuarterUpToWholeUnits(puck.z);
  if (h > 0) {
    // Height costs one point a unit, with 50 given back while the chance is not negative. Puck
    // control 20 facing the puck gives 230; at height 100 that becomes 130, then 180. A negative
    // result means the puck is above his reach.
    c -= h;
    if (c >= 0) c += 50;
    // A puck coming head-on is about 512 from to_puck. One that has just passed his centre is near
    // 0, and the fold counts it as head-on too: 10 becomes 502, while 300 stays and fails the
    // test.
    std::int32_t apart = Abs(AngleDelta(puck.heading, to_puck));
    if (apart < 64) apart = 512 - apart;
    const bool flies_at_him = apart > 400;
    if (c < 0 && h > 250 && (puck.speed >> 16) > 53 && flies_at_him && (requests & kRequestKnockedDown) == 0) {
      // Hit by the puck: the reaction follows where it came from.
      const std::int32_t r = AngleDelta(facing, puck.heading);
      int code = AC_HIT_FROM_RIGHT;
      if (Abs(r) > 384)
        code = AC_HIT_FROM_FRONT;
      else if (Abs(r) <= 128)
        code = AC_HIT_FROM_BEHIND;
      else if (r > 0)
        code = AC_CHECKED_HIP_LEFT;
      SetAnimState(code, 0, 1, 1.0f);
      puck_lockout_timer = kHitLockout;
      // The mask drops moves such as the windup, one-timer, poke and hook but keeps human control.
      requests &= kHitRequestMask;
      ai_behaviour = 0;
      timer0 = 0;
      knock_down_timer = kKnockDownTime;
      requests |= kRequestKnockedDown;
      spin_rate = 0;
      spin_angle = ToFixed(facing);
      // The caller still goes on to its glance-off code after this 0; the lockout set above only
      // bars later contacts.
      return 0;
    }
  }
  if (PuckInFlight(puck)) {
    std::int32_t d = 0;
    DistanceTo(d, puck.shot_origin_x, puck.shot_origin_y, puck.x, puck.y);
    d >>= 16;
    if (d < kReceiveLockout) return 0;
    // (1 - min(1, (d - 1500) / 8000)) x speed > 68, in integers.
    const std::int64_t left = std::max<std::int64_t>(0, 8000 - (d - kReceiveLockout));
    // The speed allowed grows with the distance flown: 68 at 1500 units, 136 at 5500, and no limit
    // from 9500 on.
    if (left * (puck.speed >> 16) > std::int64_t{68} * 8000) return 0;
  }
  // A chance of 180 succeeds about 70 percent of the time, and 256 or more always does.
  return (RandomNext() & 255) < c ? 1 : 0;
}

// The events are built from the puck's flight countdowns and last-carrier data, so they are posted
// before SetCarrier makes him the carrier. A puck that was not in flight posts only the puck
// action event.
void Player::TakePuck() {
  Puck& puck = *g_Puck;
  if (PuckInFlight(puck)) {
    const bool had_toucher = puck.last_carrier_side >= 0;
    // This can be null although a side is recorded; a puck from the other side then counts as a
    // turnover, with 0 as the last toucher's id.
    const Player* last = puck.LastCarrier();
    const bool mine = puck.WasLastCarrier(this);
    bool turnover = false;
    if (mine) {
      // Event 96 carries no payload: only the player byte and the side bit.
      GameEvent* e = PostGameEvent(core::kEvtPuckRetaken, 0, this, 0);
      e->slots[0] = roster_index;
      SetEventSide(e, side);
    } else if (had_toucher && puck.last_carrier_side != side && last != nullptr && last->GetRole() == kGoalieRole) {
      GameEvent* e = PostGameEvent(core::kEvtReboundTaken, 0, this, 0);
      e->slots[0] = roster_index;
      e->slots[1] = last->roster_index;
      // The rebound event carries the goalie's side, not that of the player who took the puck.
      SetEventSide(e, last->side);
      g_ReboundTimer = 4096;
    } else if (had_toucher && puck.last_carrier_side != side) {
      turnover = true;
    }
    // Event 215: the pass (or shot) ends on this stick.
    using P = core::PassEndedEvent;
    GameEvent* e = PostGameEvent(core::kEvtPassEnded, 0, this, 0);
    SetEventSide(e, side);
    const bool last_goalie = last != nullptr && last->GetRole() == kGoalieRole;
    SetPayloadWord(*e, P::kCarrierHomeFlag, core::HomeFlag(side));
    SetPayloadWord(*e, P::kCarrierId, PlayerId());
    SetPayloadWord(*e, P::kCarrierIsGoalie, IsGoalie() ? 1 : 0);
    SetPayloadWord(*e, P::kPickedOff, had_toucher && puck.last_carrier_side != side && !last_goalie ? 1 : 0);
    SetPayloadWord(*e, P::kPasserHomeFlag,
                   had_toucher ? core::HomeFlag(static_cast<std::uint32_t>(puck.last_carrier_side)) : 0);
    SetPayloadWord(*e, P::kLastToucherId, last != nullptr ? last->PlayerId() : 0);
    SetPayloadWord(*e, P::kLastToucherIsGoalie, last_goalie ? 1 : 0);
    SetPayloadWord(*e, P::kCarrierIsLastToucher, mine ? 1 : 0);
    std::int32_t weight = 0;
    if (turnover && g_RinkGeometry != nullptr) {
      std::int32_t zone = g_RinkGeometry->Classify(puck.x, puck.y);
      // The weights are laid out for a team attacking +y, so the other end reads the table
      // mirrored: zone 4 becomes 19 and weighs 4 instead of 3.
      if (team != nullptr && team->end_flag != 0) zone = kRinkZoneCount - 1 - zone;
      if (zone >= 0 && zone < kRinkZoneCount) weight = kTurnoverWeight[zone];
    }
    SetPayloadWord(*e, P::kTurnoverWeight, static_cast<std::uint32_t>(weight));
    // Set when the puck came from a team-mate, not when he retakes his own.
    SetPayloadWord(*e, P::kReached, had_toucher && !mine && puck.last_carrier_side == side ? 1 : 0);
    SetPayloadWord(*e, P::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
    SetPayloadWord(*e, P::kClockMinutes, static_cast<std::uint32_t>(g_ClockMinutes));
    SetPayloadWord(*e, P::kClockSeconds, static_cast<std::uint32_t>(g_ClockSeconds));
  }
  SetEventSide(PostGameEvent(core::kEvtPuckAction, 0, this, 0), side);
  puck.SetCarrier(this, team);
  action = nullptr;
  possession_timer = kCarrierLockout;
  work4 = 0;
  if (controller == nullptr && team != nullptr) team->NotePuckSlot(slot);
}

// Moves only this player; the other body gets an impulse but keeps its place. Heading and distance
// come from the registry pair and are not measured again after the push.
void Player::PushApart(Player* other) {
  const RegistryPair* pair = PairOf(*this, *other);
  if (pair == nullptr) return;
  const std::int32_t a = pair->heading;
  const std::int32_t d = pair->distance >> 16;
  // 1. A skater is pushed out of the contact ring.
  if (position != kGoalieRole) {
    // At a distance of 300 the overlap is 200. He moves back 50 from a skater, 100 from a goalie
    // and 25 in a fight before phase 42, since the push is halved once more below.
    std::int32_t push = kContactRing - d;
    if ((requests & kRequestFight) != 0 && fight_phase < 42)
      push /= 4;
    else if (other->GetRole() != kGoalieRole)
      push /= 2;
    if (push > 0) {
      RinkVector v;
      PolarToVector(v, a - 512, ToFixed(push / 2));
      x += v.x;
      y += v.y;
    }
  }
  // 2. Momentum: both take a share of the closing speed as a pending impulse.
  const std::int32_t diff = Abs(AngleDelta(heading, a));
  // Under 256, a quarter circle, he is moving towards the other; otherwise no momentum is
  // exchanged.
  if (diff < 256) {
    // The sine of diff + 256 is the cosine of diff, so s is half his speed along the line between
    // them. With equal masses and a speed of 80 head-on, s is 40, t is 20 and u is -20, so he gets
    // -5 and the other 5.
    const std::int32_t s = SinTimes(static_cast<std::int16_t>(diff + 256), static_cast<std::int16_t>(speed >> 17));
    std::int32_t divisor = (other->mass + mass) >> 16;
    if (divisor == 0) divisor = 1;
    const std::int32_t t = static_cast<std::int32_t>((static_cast<std::int64_t>(s >> 8) * (mass >> 8)) / divisor);
    std::int32_t u = t - s;
    const std::int32_t cap = 176 * (speed_limit >> 8);
    // The cap is 11/16 of his speed limit. It comes after s is worked out, so the impulses still
    // reflect the full speed.
    if (speed > cap) speed = cap;
    if (position == kGoalieRole) u /= 2;
    // A nearly head-on contact is turned 10 units, about 3.5 degrees, so the push does not run
    // exactly along the line between them.
    const std::int32_t push_heading = diff < 10 ? a + 10 : a;
    const auto add = [push_heading](Player& p, std::int32_t share) {
      if (share == 0) return;
      // Shares add up over several contacts and wait in the impulse fields until ApplyImpulse.
      RinkPolar sum;
      AddPolar(sum, p.impulse_heading, p.impulse_size, push_heading, share);
      p.impulse_heading = sum.heading;
      p.impulse_size = sum.length;
    };
    add(*this, u >> 2);
    add(*other, t >> 2);
  }
  // 3. A goalie moving laterally into a player checks him. (The role first: it is the
  // same every time, the angle between two skaters in a crowd is not.)
  if (position == kGoalieRole && diff < 128 && (requests & kRequestCheck) != 0) {
    check_target = other;
    check_target_slot = other->slot;
    ResolveCheck();
  }
}

// Adds the place of the contact to the caller's flags: 1 when the other player is in the middle of
// the rink, else 2 when this player is near an edge and faces it within 45 degrees.
void Player::PostContactEvent(std::int32_t type, const Player* other, std::uint16_t value, std::uint32_t flags) {
  if (other != nullptr && Abs(other->x >> 16) < 3200 && Abs(other->y >> 16) < 4000) {
    flags |= 1;
  } else {
    const std::int32_t wx = x >> 16, wy = y >> 16;
    const auto faces = [this](std::int32_t h) { return Abs(AngleDelta(facing, h)) < 128; };
    if ((wx > 4000 && faces(0)) || (wx < -4000 && faces(512)) || (wy > 9000 && faces(256)) ||
        (wy < -9000 && faces(768))) {
      flags |= 2;
    }
  }
  if (position == kGoalieRole) flags |= 0x100;
  using C = core::CheckEvent;
  GameEvent* e = PostGameEvent(type, 0, this, value);
  e->slots[0] = roster_index;
  // 255 stands for no other player here, while the id and controller words use 0.
  e->slots[1] = other != nullptr ? other->roster_index : 255;
  SetEventSide(e, side);
  SetEventControllers(e, this, other);
  SetPayloadWord(*e, C::kFlags, flags);
  SetPayloadWord(*e, C::kCheckerHomeFlag, core::HomeFlag(side));
  SetPayloadWord(*e, C::kCheckerId, PlayerId());
  SetPayloadWord(*e, C::kCheckerController, ControllerNumber(this));
  SetPayloadWord(*e, C::kCheckerIsGoalie, IsGoalie() ? 1 : 0);
  SetPayloadWord(*e, C::kCheckedId, other != nullptr ? other->PlayerId() : 0);
  SetPayloadWord(*e, C::kCheckedController, ControllerNumber(other));
  SetPayloadWord(*e, C::kCheckedIsGoalie, other != nullptr && other->IsGoalie() ? 1 : 0);
  SetPayloadWord(*e, C::kSameTeam, other != nullptr && other->side == side ? 1 : 0);
  SetPayloadWord(*e, C::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
  SetPayloadWord(*e, C::kClockMinutes, static_cast<std::uint32_t>(g_ClockMinutes));
  SetPayloadWord(*e, C::kClockSeconds, static_cast<std::uint32_t>(g_ClockSeconds));
  // Bit 3 is not set in this method, so it comes from the caller's flags.
  SetPayloadWord(*e, C::kFlagBit3, (flags >> 3) & 1);
}

// Adds the pending impulse to his motion once; zeroing the size keeps it from acting again.
void Player::ApplyImpulse() {
  if (impulse_size == 0) return;
  // Puck control 20 and mass 90 make 135, so only a larger impulse knocks the puck off his stick.
  const std::int32_t threshold = ToFixed(puck_control + (mass >> 16) + 25);
  if (impulse_size > threshold && g_Puck != nullptr && g_Puck->carrier == this) {
    Puck& puck = *g_Puck;
    puck.SetCarrier(nullptr, nullptr);
    // The puck leaves with his motion from before the impulse, so this must come ahead of
    // AddPolar.
    puck.SetHeading(heading);
    puck.speed = speed;
    puck_lockout_timer = kImpulseLockout;
  }
  RinkPolar motion;
  AddPolar(motion, heading, speed, impulse_heading, impulse_size);
  heading = motion.heading;
  speed = motion.length;
  impulse_size = 0;
}

std::int32_t Player::OnCollision() {
  x = ToFixed(contact_x);
  y = ToFixed(contact_y);
  // Kept because a square hit slows him below, while the impact test needs the speed he arrived
  // with.
  const std::int32_t hit_speed = speed;
  const std::int32_t d = AngleDelta(heading, board_tangent);
  const std::int32_t ad = Abs(d);
  // 256 is a right angle to the boards, so this accepts about 3 degrees either side.
  const bool square = ad >= 247 && ad <= 265;
  if (square) speed -= speed / 8;
  if (ad <= 79)
    heading = MaskHeading(heading + (d > 0 ? 3 : -3));
  else if (ad > 432)
    heading = MaskHeading(heading + (d > 0 ? 509 : -509));
  // The position, speed and heading changes above still apply while the timer runs; only a further
  // impact event is held back.
  if (boards_hit_timer != 0) return 1;
  bool post = false;
  if ((requests & kRequestKnockedDown) != 0) {
    // The range test relies on the get-up action codes being consecutive.
    const bool getting_up = current_action >= AC_GET_UP_FROM_BACK && current_action <= AC_GET_UP_FROM_STOMACH_NO_ADJ;
    post = current_action != AC_STUMBLE && !getting_up;
  }
  if (!post && square && hit_speed >= speed_limit / 2) {
    // Near a net whose team has no goalie on the ice.
    for (const Team* t : g_Teams) {
      if (t == nullptr) continue;
      const Player* g = t->on_ice[kGoalieSlot];
      // The role decides, not the slot: a skater standing in the goalie's slot still leaves the
      // net open.
      if (g != nullptr && g->GetRole() == kGoalieRole) continue;
      const GoalNet* net = t->GetOwnNet();
      if (net == nullptr) continue;
      std::int32_t dist = 0;
      DistanceTo(dist, x, y, net->x, net->y);
      if ((dist >> 16) <= kOpenNetReach) post = true;
    }
  }
  if (post) {
    PostPlayerImpactEvent(this);
    // Started only when an impact is posted, so an unreported touch does not hide the next one.
    boards_hit_timer = kBoardsHitTime;
  }
  return 1;
}

}  // namespace game
