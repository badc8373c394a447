// The computer skater's tactics: carrying the puck up ice through fixed lanes to a
// shot, chasing and checking the carrier, guarding the zone in front of the own net,
// holding a position or staying onside at the attacking blue line, covering an
// opponent, and the pressure value that tells the play script how closely a skater is
// checked.
#include <array>
#include <cstdint>

#include "game/action_codes.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/sim_random.h"

namespace game {

using play::Carries;
using play::EndOf;
using play::PairOf;

namespace {

struct RinkPoint {
  std::int32_t x, y;  // whole units, for a team attacking +y
};

// The carrier's lanes up ice, passed in order; the last leads to the shot.
constexpr std::array<RinkPoint, 4> kCarryLanes = {{{500, 3000}, {-500, 4500}, {100, 5800}, {-300, 6600}}};
// A lane counts as passed this far short of its y.
constexpr std::int32_t kLanePassMargin = 200;
// Where each line position holds when told to hold its point: centre, wings,
// defence, goalie.
constexpr std::array<RinkPoint, 6> kHoldPoints = {
    {{0, 2300}, {-3500, 2300}, {3500, 2300}, {-2000, -2300}, {2000, -2300}, {0, -8200}}};
constexpr std::int32_t kHoldShuttle = 1500;
constexpr std::int32_t kCoverRange = 800;
constexpr std::int32_t kChaseRange = 800;

// The blue-line hold's heading costs: one rule a row, each adding its cost to one
// heading (index 0: +x, 1: +y, 2: -x, 3: -y) when its test holds.
constexpr std::int32_t kIntoZoneCost = 200;
// Added to kPuckLaneCost this reaches 60, which is no longer under kOpenCost, so the two together
// close a side to a diagonal while either alone leaves it open.
constexpr std::int32_t kWayBackCost = 10;
constexpr std::int32_t kBoardsCost = 50;
constexpr std::int32_t kPuckLaneCost = 50;
constexpr std::int32_t kReverseCost = 60;
constexpr std::int32_t kLaneEdgeCost = 5;
constexpr std::int32_t kBoardsX = 3400;
constexpr std::int32_t kLaneEdgeX = 1633;
constexpr std::int32_t kDiagonalY = 2656;
constexpr std::int32_t kOpenCost = 60;  // a diagonal is taken when its side costs less

// Division rounds towards zero, so -0.5 becomes 0 where a right shift would give -1; the board
// limits therefore behave alike on both sides.
std::int32_t Whole(std::int32_t v) { return v / 65536; }

std::int32_t AngleTo(std::int32_t from, std::int32_t to) { return Abs(AngleDelta(from, to)); }

// The chase and the zone defence run from the computer's decision, before the frame's
// action: a move they start becomes that action, so a stale one cannot replace the
// move's clip (its end clears the move's request). A poke makes itself the action; a
// slash is a check.
void StickCheckAsAction(Player& p) {
  p.StickCheck();
  if (p.action != &Player::PokeAction) p.action = &Player::BodyCheckAction;
}
bool SlideBlockAsAction(Player& p) {
  if (p.TrySlideBlock() == 0) return false;
  p.action = &Player::HookOrBlockAction;
  return true;
}

}  // namespace

// The lane is worked out afresh from his y on each call. The stored target_y serves as the memory
// of which lane was last aimed at, so no lane number has to be kept.
std::int32_t Player::CarryUpIceAction() {
  if (IsHumanControlled()) return HumanSkaterThink();
  const Puck* puck = g_Puck;
  if (puck == nullptr) return 1;
  if (!Carries(*this)) {
    move_kind = 0;
    action_word = 0;
    target_x = puck->x;
    target_y = puck->y;
    UpdateSkating();
    timer0 = 0;
    work4 = 0;
    return 1;
  }
  const std::int16_t end = EndOf(*this);
  // A skater 4400 up ice is past 2800 and 4300 but not 5600, so he gets lane 2. Passing the last
  // line leaves lane equal to the array size, which is no valid index and must take the shot
  // branch before kCarryLanes is read again.
  std::size_t lane = 0;
  while (lane < kCarryLanes.size() && BeyondLine(y, ToFixed(kCarryLanes[lane].y - kLanePassMargin), end)) ++lane;
  // Bit 0 of action_word mirrors the lanes from side to side. A flip moves nothing by itself: it
  // shows when the next target is computed, so flips made during the first lane settle the side of
  // the second.
  if ((lane == 0 || lane == kCarryLanes.size()) && (RandomNext() & 3) == 0) action_word ^= 1;
  if (lane == kCarryLanes.size()) {
    StartShot();
    requests &= ~kRequestCarryUpIce;
    return 1;
  }
  // The stored target seen from his own end: a new lane shows at either end.
  const std::int32_t stored_y = end == 0 ? target_y : -target_y;
  if (stored_y != ToFixed(kCarryLanes[lane].y)) {
    // The mask adds from 0 to just under 4 whole units, since 0x3FFFF is 262143 and a unit is
    // 65536. It is applied to x alone, because target_y must stay exact for the comparison above
    // to recognise the lane.
    std::int32_t tx = ToFixed(kCarryLanes[lane].x) + (RandomNext() & 0x3FFFF);
    std::int32_t ty = ToFixed(kCarryLanes[lane].y);
    // The side mirror comes first, then the turn for the other end. With the bit set and end 1,
    // lane (-500, 4500) goes to x 500 and back to -500, with y at -4500.
    if ((action_word & 1) != 0) tx = -tx;
    if (end != 0) {
      tx = -tx;
      ty = -ty;
    }
    target_x = tx;
    target_y = ty;
  }
  UpdateSkating();
  const Team* other = play::Opponents(*this);
  const Player* keeper = other != nullptr ? other->on_ice[kGoalieSlot] : nullptr;
  // The shot decision is asked last, so it runs only within 2000 of the opposing goalie; a nonzero
  // answer ends the carry.
  if (keeper != nullptr && play::DistanceOf(*this, keeper) < ToFixed(2000) && CarrierShootDecision() != 0)
    requests &= ~kRequestCarryUpIce;
  return 1;
}

// Takes the cases in order: a free puck, a team-mate's puck, a distant carrier, a puck closer than
// its carrier, then the carrier himself. Apart from the missing puck and the team-mate's puck,
// each case leaves an action set, directly or through the move it starts.
void Player::PursuePuck() {
  Puck* puck = g_Puck;
  if (puck == nullptr) return;
  Player* c = puck->carrier;
  if (c == nullptr) {
    RinkVector ahead;
    puck->PredictPosition(ahead, 16);
    target_x = ahead.x;
    target_y = ahead.y;
    if (play::DistanceOf(*this, puck) < ToFixed(300)) {
      action = &Player::StopAndFace;
      burst_wanted = 0;
    } else {
      action = &Player::UpdateSkating;
      burst_wanted = 1;
    }
    return;
  }
  if (c->side == side) {
    // A zero timer fails PursueAction's range test, so that chase ends on its next call unless the
    // timer is set again.
    timer0 = 0;
    return;
  }
  const RegistryPair* to_carrier = PairOf(*this, c);
  const std::int32_t d = to_carrier != nullptr ? to_carrier->distance : RegistryPair{}.distance;
  if (d > ToFixed(kChaseRange)) {
    RinkVector ahead;
    c->PredictPosition(ahead, 16);
    target_x = ahead.x;
    target_y = ahead.y;
    burst_wanted = 1;
    action = &Player::UpdateSkating;
    return;
  }
  const RegistryPair* to_puck = PairOf(*this, puck);
  const std::int32_t dp = to_puck != nullptr ? to_puck->distance : RegistryPair{}.distance;
  if (dp < d) {
    if (dp < ToFixed(600) && to_puck != nullptr && AngleTo(facing, to_puck->heading) < 128) {
      if (c->GetRole() == kGoalieRole) {
        if ((c->requests & kRequestGoalieSave) != 0) {
          StickCheckAsAction(*this);
        } else {
          SetAnimState(AC_STAND_READY);
          action = &Player::StopAndFace;
        }
      } else if ((RandomNext() & 63) + puck_control - roughness - 50 > 0) {
        StickCheckAsAction(*this);
      } else {
        StartBodyCheck(*c);
      }
      return;
    }
    target_x = puck->x;
    target_y = puck->y;
    action = &Player::UpdateSkating;
    return;
  }
  // A missing pair counts as a half turn, the worst angle, so he skates at the carrier instead of
  // checking blind.
  const std::int32_t a = to_carrier != nullptr ? AngleTo(facing, to_carrier->heading) : 512;
  if (a >= 64 && (a >= 128 || d >= ToFixed(kChaseRange))) {
    target_x = c->x;
    target_y = c->y;
    action = &Player::UpdateSkating;
    return;
  }
  const std::int32_t r = RandomNext() & 7;
  // Headings from 512 up lie in the -y half, which is the own end of a team attacking +y. TryHook
  // stands last in the test below, so it is attempted only when he faces that way and the draw is
  // not 0, seven times in eight.
  const bool facing_own_end = EndOf(*this) == 0 ? facing >= 512 : facing <= 512;
  if (facing_own_end && r != 0 && TryHook() != 0) {
    action = &Player::HookOrBlockAction;
    return;
  }
  StartBodyCheck(*c);
}

// Returns 1 while the chase goes on and 0 once it has dropped its request, which happens when the
// timer leaves 1 to 10240 or his own side has the puck.
std::int32_t Player::PursueAction() {
  const Player* carrier = g_Puck != nullptr ? g_Puck->carrier : nullptr;
  if (timer0 >= 1 && timer0 <= 10240 && (carrier == nullptr || carrier->side != side)) {
    PursuePuck();
    return 1;
  }
  requests &= ~kRequestPursue;
  return 0;
}

// Places him on the line from the puck to the own net and picks a block or stick check on the way.
// Within 2200 of the net he leaves the guard spot and goes after the puck.
void Player::DefendZone() {
  Puck* puck = g_Puck;
  if (puck == nullptr) return;
  if (Carries(*this)) {
    action = &Player::UpdateSkating;
    return;
  }
  const Actor* net = team != nullptr ? team->GetOwnNet() : nullptr;
  const RegistryPair* puck_net = net != nullptr ? PairOf(*puck, net) : nullptr;
  if (puck_net == nullptr) return;
  const std::int32_t hn = puck_net->heading;
  const std::int32_t dn = puck_net->distance;
  if (dn < ToFixed(2200)) {
    PursuePuck();
    return;
  }
  const RegistryPair* to_puck = PairOf(*this, puck);
  if (to_puck == nullptr) return;
  const std::int32_t hp = to_puck->heading;
  const std::int32_t dp = to_puck->distance;
  const std::int32_t a = AngleTo(facing, hp);
  if (dp < ToFixed(700) && a < 128) {
    StickCheckAsAction(*this);
    return;
  }
  RinkVector guard;
  // The spot lies 5/16 of the way from the puck to the net: with the puck 3200 out, 800 + 200 puts
  // him 1000 in front of it.
  PolarToVector(guard, hn, dn / 4 + dn / 16);
  target_x = second_target_x = puck->x + guard.x;
  target_y = second_target_y = puck->y + guard.y;
  const Player* carrier = puck->carrier;
  const bool windup = carrier != nullptr && (carrier->requests & kRequestShotWindup) != 0;
  if (NearTargetWide()) {
    if (timer0 < 1024 && a < 128 && (RandomNext() & 15) == 0 && dp < ToFixed(1100)) {
      if (speed >= ToFixed(10) && SlideBlockAsAction(*this)) return;
      StickCheckAsAction(*this);
      windup_timer = 512;
      return;
    }
    // Standing and facing is the fallback. The wind-up cases below may replace it, and a refused
    // slide leaves it in place.
    action = &Player::StopAndFace;
    if (!windup) return;
    if (a < 256) {
      if (dp < ToFixed(1200) && (RandomNext() & 3) == 0) {
        StickCheckAsAction(*this);
      } else {
        KneelBlock();
        action = &Player::HookOrBlockAction;
      }
    } else if (Abs(y) > ToFixed(2800)) {
      SlideBlockAsAction(*this);
    }
    return;
  }
  // On the way to the spot a wind-up can still draw a slide, when he is deeper than 2800 at either
  // end; if the slide is refused he goes on skating.
  if (windup && Abs(y) > ToFixed(2800) && SlideBlockAsAction(*this)) return;
  const std::int16_t end = EndOf(*this);
  const std::int32_t e = target_y - y;
  const std::int32_t t = AngleTo(hp, end == 0 ? 256 : 768);
  const bool close_up_ice = end == 0 ? (e > 0 && e < ToFixed(600)) : (e < 0 && e > -ToFixed(600));
  // He turns backwards when the puck is more than about 120 degrees off his facing and within
  // about 60 of straight up ice, and forwards again only past 90. The gap between 170 and 256
  // stops him flipping back and forth.
  if (skating_backwards == 0) {
    if (speed > ToFixed(end == 0 ? 10 : 7) && a > 341 && t < 170) TurnToBackwards();
  } else if (t > 256) {
    skating_backwards = 0;
  }
  // With the spot less than 600 up ice he brakes, losing a sixteenth of his speed a call until
  // down to a quarter of the limit. The changed target_y lasts for this call's plan;
  // second_target_y keeps the true spot and the next pass rebuilds both.
  if (close_up_ice) {
    base_speed = speed_limit / 4;
    if (speed > base_speed) {
      speed -= speed / 16;
      target_y = skating_backwards == 0 ? y : y + (end == 0 ? -ToFixed(300) : ToFixed(300));
    }
  }
  action = &Player::UpdateSkating;
}

// Shuttles between the hold point and 1500 behind it, using target_y as the state: a centre
// attacking +y goes to 2300, back to 800, then to 2300 again. Positions outside 0 to 5, such as
// the extra attacker, use the centre's point.
std::int32_t Player::HoldPointPosition() {
  const RinkPoint& hold = kHoldPoints[position >= 0 && position < 6 ? position : 0];
  const std::int16_t end = EndOf(*this);
  const std::int32_t px = end == 0 ? ToFixed(hold.x) : -ToFixed(hold.x);
  const std::int32_t py = end == 0 ? ToFixed(hold.y) : -ToFixed(hold.y);
  const std::int32_t back = end == 0 ? -ToFixed(kHoldShuttle) : ToFixed(kHoldShuttle);
  const bool at_point = end == 0 ? target_y >= py : target_y <= py;
  if (at_point) {
    if (NearTarget()) target_y = py + back;
  } else {
    target_x = px;
    if (NearTarget()) target_y = py;
  }
  UpdateSkating();
  return 1;
}

// Returns 1 only when a skater without the puck is himself sent into the hold. A carrier who
// starts one still gets 0, though his request and timer are set.
std::int32_t Player::CheckOffsideHold() {
  const Puck* puck = g_Puck;
  if (puck == nullptr) return 0;
  const std::int16_t end = EndOf(*this);
  const std::int32_t p = puck->y;
  if (!Carries(*this)) {
    // "Ahead of the puck" seen from his own end.
    const std::int32_t puck_line = end == 0 ? p : -p;
    if (Abs(p) < ToFixed(2800) && !BeyondLine(y, ToFixed(1000), end) && BeyondLine(y, puck_line, end)) {
      RinkVector ahead;
      PredictPosition(ahead, 20);
      if (BeyondLine(ahead.y, ToFixed(2800), end)) {
        timer0 = 2048;
        requests |= kRequestHoldBlueLine;
        return 1;
      }
    }
    return 0;
  }
  // FlagIfAnyBeyond2944 comes last because it also sets the hold bit on his team-mates; it must
  // not run until the puck is known to lie between centre ice and the line.
  if (BeyondLine(p, 0, end) && !BeyondLine(p, ToFixed(2800), end) && team != nullptr &&
      team->FlagIfAnyBeyond2944(kRequestHoldBlueLine) != 0) {
    timer0 = 6144;
    requests |= kRequestHoldBlueLine;
  }
  return 0;
}

std::int32_t Player::HoldBlueLineAction() {
  const Puck* puck = g_Puck;
  const std::int16_t end = EndOf(*this);
  std::int32_t chosen = 0;
  if (Carries(*this)) {
    const std::int32_t own_end = end == 0 ? 768 : 256;
    // Turns two thirds of the way towards his own end. From heading 468 with the own end at 768,
    // the difference of 300 gives 200, so he steers for 668.
    chosen = MaskHeading(heading + (2 * AngleDelta(heading, own_end)) / 3);
    if (!(timer0 > 0 && Abs(y) >= ToFixed(1800))) {
      requests &= ~kRequestHoldBlueLine;
      if (SearchPass(&Player::ForwardPassScore) != 0) return 1;
    }
  } else {
    const std::int32_t puck_x = puck != nullptr ? puck->x : 0;
    const std::int32_t puck_y = puck != nullptr ? puck->y : 0;
    if (timer0 == 0 || Abs(puck_y) > ToFixed(2800)) requests &= ~kRequestHoldBlueLine;
    if (Abs(y) > ToFixed(3200)) return HoldPointPosition();
    // Costs of +x, +y, -x, -y.
    std::array<std::int32_t, 4> cost = {};
    const std::int32_t h = heading;
    const std::int32_t wx = Whole(x);
    // The other headings can gather at most 115 (50 + 60 + 5), so the way into the zone is never
    // the cheapest, nor under kOpenCost for a diagonal.
    cost[end == 0 ? 1 : 3] += kIntoZoneCost;
    if (end == 0 && Abs(h - 256) < 43) cost[3] += kWayBackCost;
    if (end != 0 && Abs(h - 256) > 469) cost[1] += kWayBackCost;
    if (wx < -kBoardsX) cost[2] += kBoardsCost;
    if (wx > kBoardsX) cost[0] += kBoardsCost;
    if (Abs(puck_x - x) < ToFixed(700)) {
      cost[1] += kPuckLaneCost;
      cost[3] += kPuckLaneCost;
    }
    if (h > 456 && h < 568) cost[0] += kReverseCost;
    if (h < 56 || h > 968) cost[2] += kReverseCost;
    // These small costs draw him towards x = 1633 or -1633, whichever lies on his side: at x 500
    // going -x costs 5, and past 1633 going +x does. They decide only when the larger costs are
    // level.
    if ((x > -ToFixed(kLaneEdgeX) && x < 0) || x >= ToFixed(kLaneEdgeX)) cost[0] += kLaneEdgeCost;
    if (x <= -ToFixed(kLaneEdgeX) || (x >= 0 && x < ToFixed(kLaneEdgeX))) cost[2] += kLaneEdgeCost;
    std::size_t best = 0;
    // The strict comparison settles ties by order: +x first, then -x, +y and -y.
    for (std::size_t i : {2u, 1u, 3u}) {
      if (cost[i] < cost[best]) best = i;
    }
    chosen = static_cast<std::int32_t>(best) * 256;
    // Near the line a sideways heading bends away from it. Attacking +y from (500, 2700) at
    // heading 0 with the puck far off, the costs are 0, 200, 65 and 0; +x wins, +y is closed, and
    // he takes 896, between +x and -y.
    if (Abs(y) > ToFixed(kDiagonalY) && (best == 0 || best == 2)) {
      if (cost[1] < kOpenCost)
        chosen = best == 0 ? 128 : 384;
      else if (cost[3] < kOpenCost)
        chosen = best == 0 ? 896 : 640;
    }
  }
  desired_heading = target_facing = static_cast<std::uint16_t>(chosen);
  base_speed = speed_limit / 2;
  BurstOff();
  UpdateSkatingAnimation();
  return 1;
}

// He must first slow below a quarter of his limit. Then the lowest skater slot in range wins, not
// the nearest man; an opponent more than a quarter turn off his facing still counts when closer
// than 500.
std::int32_t Player::PickOpponentToCover() {
  StopAndFace();
  if (speed >= speed_limit / 4) return 0;
  for (std::int32_t n = 0; n < kGoalieSlot; ++n) {
    const Player* o = contact::OpponentInSlot(*this, n);
    const RegistryPair* pair = play::PairWithin(*this, o, ToFixed(kCoverRange));
    if (pair == nullptr) continue;
    if (AngleTo(facing, pair->heading) > 256 && pair->distance >= ToFixed(500)) continue;
    action_word = static_cast<std::uint16_t>(n);
    requests |= kRequestCover;
    timer0 = 5120;
    move_kind = 9;
    return 1;
  }
  return 0;
}

std::int32_t Player::CoverOpponentAction() {
  // Shadowing runs before the test because it may start a check and clear move_kind, which ends
  // the cover in this same call.
  ShadowOpponent();
  if (!Carries(*this) && (requests & kRequestCheck) == 0 && move_kind == 9 && timer0 >= 1024) return 1;
  requests &= ~kRequestCover;
  move_kind = 0;
  script_target = 0;
  return 1;
}

std::int32_t Player::ShadowOpponent() {
  if (action_word > kGoalieSlot) action_word = 0;
  if (const Player* o = contact::OpponentInSlot(*this, action_word)) {
    target_x = o->x;
    target_y = o->y;
  } else {
    // With the slot empty he only picks the first filled one here; the old target stays until the
    // next call reads the new slot.
    for (std::int32_t n = 0; n < kOnIceSlots; ++n) {
      if (contact::OpponentInSlot(*this, n) != nullptr) {
        action_word = static_cast<std::uint16_t>(n);
        break;
      }
    }
  }
  if (LookForBodyCheck()) {
    if ((requests & kRequestStoppage) == 0) move_kind = 0;
    return 1;
  }
  return UpdateSkating();
}

std::int32_t Player::PressureValue() {
  const std::uint16_t now = g_GameController != nullptr ? g_GameController->frame_counter : 0;
  // The 16-bit cast keeps the age right when the frame counter wraps: stamp 65535 and now 0 give
  // 1, so the stored value is still used.
  if (static_cast<std::uint16_t>(now - pressure_stamp) < 2) return pressure_value;
  std::int32_t p = 0;
  for (std::int32_t n = 0; n < kOnIceSlots; ++n) {
    const Player* o = contact::OpponentInSlot(*this, n);
    const RegistryPair* pair = play::PairWithin(*this, o, ToFixed(2000));
    if (pair == nullptr) continue;
    const std::int32_t a = AngleTo(heading, pair->heading);
    const std::int32_t d = Whole(pair->distance);
    bool counted = false;
    if (a < 128) {
      // An opponent 640 ahead adds 95 - 20 = 75. For a goalie the distance counts double, giving
      // 55, and at 2000 his share is -30, which is why the sum needs the lower clamp.
      p += 95 - (o->IsGoalie() ? 2 * d : d) / 32;
      counted = true;
    } else if (a >= 463 && d < 1100) {
      p += 70 - d / 32;
      counted = true;
    }
    if (counted && o->IsHumanControlled()) p += 35;
  }
  p = p < 0 ? 0 : (p > 100 ? 100 : p);
  pressure_value = static_cast<std::uint8_t>(p);
  pressure_stamp = now;
  return p;
}

}  // namespace game
