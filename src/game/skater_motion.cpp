// How a skater moves: the move routine of every frame, the body turning toward where
// he wants to face, the steering step most actions call to skate to a point, the
// turn limit, the way around the nets and their goalies, the speed burst, backward
// skating, stopping, the carrier's dodge and the lean spring.
#include <algorithm>
#include <cstdint>

#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/goal_net.h"
#include "game/net_outline.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/rink.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

namespace {

bool InSituation(std::uint16_t code) { return g_GameController != nullptr && g_GameController->IsSituation(code); }

bool InTurnToBackwards(std::int32_t action) { return action == AC_SKATE_180_LEFT || action == AC_SKATE_180_RIGHT; }

const RegistryPair* PairTo(const Actor& from, const Actor* to) {
  if (to == nullptr || g_ObjectRegistry == nullptr) return nullptr;
  return g_ObjectRegistry->GetPair(from.registry_slot, to->registry_slot);
}

// The distance alone (far when there is no pair), so a pair that is too far away
// never has its heading worked out.
std::int32_t PairDistance(const Actor& from, const Actor* to) {
  if (to == nullptr || g_ObjectRegistry == nullptr) return RegistryPair{}.distance;
  return g_ObjectRegistry->GetPairDistance(from.registry_slot, to->registry_slot);
}

constexpr std::int32_t kBurstStep = 0x87AE1;  // 8.48 a frame
constexpr std::int32_t kBurstDecay = 0x87AE;  // 0.53 a frame
constexpr std::int32_t kBurstFrames = 20;
constexpr std::int32_t kLeanSettle = 9830;  // 0.15
// A step into the net outline at more than this from an edge's heading (a quarter
// turn and 1/32) runs against the edge.
constexpr std::int32_t kAgainstTheEdge = 256 + 32;

}  // namespace

std::int32_t Player::SkaterMove() {
  const std::int32_t ticks = g_FrameTicks;
  previous_heading = heading;
  if (desired_heading != heading || base_speed != speed) {
    if (base_speed <= 0) {
      ApplyFriction(ticks);
    } else {
      const std::int32_t d = Abs(AngleDelta(heading, desired_heading));
      if (d < 470 && base_speed >= speed) {
        // Whether a human steers him is asked first: it holds for frames on end, while
        // the turn and the speed change with every frame of a crowd.
        if (IsHumanControlled() && d > 10 * ticks && speed > ToFixed(20) && (requests & kRequestFight) == 0) {
          // A human skater at speed carves: a fixed turn, no speed lost.
          const std::int32_t turn = AngleDelta(heading, desired_heading) < 0 ? -10 * ticks : 10 * ticks;
          heading = MaskHeading(heading + turn);
        } else {
          RinkPolar sum;
          AddPolar(sum, heading, speed, desired_heading, acceleration * ticks);
          heading = sum.heading;
          speed = sum.length < base_speed ? sum.length : base_speed;
        }
      } else {
        // Too sharp a turn, or slowing down: brake at 2.75 units a tick.
        speed -= ToFixed(11) * ticks / 4;
        if (speed < 0) {
          speed = 0;
          heading = desired_heading;
          if (current_action == AC_STOP_LEFT || current_action == AC_STOP_RIGHT) {
            SetAnimState(AC_STAND_READY, 0, 1, 1.0f);
            motion_class = 0;
          }
        }
      }
    }
  }
  const std::int32_t cap = speed_limit + burst_speed;
  if (speed > cap) speed = cap;
  TurnFacing(ticks);
  const bool climbing_off = current_action == AC_CLIMB_OFF_ICE;
  const std::int32_t height = z;
  Move(ticks);
  if (climbing_off) {
    z = height;
    vertical_speed = 0;
  }
  return 1;
}

std::int32_t Player::UpdateSkating() {
  SteerToTarget();
  SkirtGoalie();
  const Puck* puck = g_Puck;
  const bool carrier = puck != nullptr && puck->carrier == this;
  const auto burst = [this] {
    if (burst_wanted == 0)
      BurstOff();
    else if (InSituation(1) && (requests & kRequestLeaveIce) != 0)
      burst_speed = 0;
    else
      BurstOn();
  };
  if (!carrier) {
    const std::int32_t cap = speed_limit + burst_speed;
    if (base_speed > cap) base_speed = cap;
    if (skating_backwards != 0 && InTurnToBackwards(current_action)) {
      target_facing = desired_heading;
    } else if (!InSituation(0x2000)) {
      if (FaceUpIce() >= 227) {
        skating_backwards = 0;
      } else if (Abs(y) > ToFixed(8100)) {
        skating_backwards = 0;
      } else if (puck != nullptr) {
        const std::int32_t ahead = team != nullptr && team->end_flag != 0 ? puck->y - y : y - puck->y;
        if (ahead > ToFixed(1200)) skating_backwards = 0;
      }
    }
    if (skating_backwards == 0) target_facing = desired_heading;
    burst();
  } else {
    const std::int32_t cap = speed_limit_puck + burst_speed;
    if (base_speed > cap) base_speed = cap;
    if (dodge_timer == 0) {
      ChooseDodge();
    } else {
      --dodge_timer;
      if (DodgeStillUseful() == 1)
        desired_heading = dodge_heading;
      else
        dodge_heading = desired_heading;
    }
    if (InTurnToBackwards(current_action))
      target_facing = desired_heading;
    else
      skating_backwards = 0;
    if (skating_backwards == 0) target_facing = desired_heading;
    const std::uint8_t state = entry != nullptr ? entry->state : 0;
    const bool free_to_rush = (state & (0x10 | 0x40)) == 0 && Abs(target_y - y) > ToFixed(3000);
    const bool leaving = InSituation(1) && (requests & kRequestLeaveIce) != 0;
    if (skating_backwards == 0 && (free_to_rush || leaving))
      burst_wanted = 1;
    else
      burst_wanted = static_cast<std::uint8_t>((requests >> 13) & 1);
    burst();
  }
  if (IsGoalie()) {
    GoalieUpdateStanceAnimation(0);
  } else if (!InSituation(0x2000)) {
    UpdateSkatingAnimation();
  }
  return 1;
}

void Player::SteerToTarget() {
  if (SteerAroundNet() == 1) {
    base_speed = speed_limit;
    return;
  }
  RinkVector ahead;
  PredictPosition(ahead, 6);
  RinkPolar to_target;
  PolarFromTo(to_target, ahead.x, ahead.y, target_x, target_y);
  desired_heading = to_target.heading;
  if (to_target.length > ToFixed(2000) && free_turn == 0) LimitTurn(AngleDelta(heading, to_target.heading));
  const std::int32_t wanted = to_target.length / 4;
  base_speed = wanted < speed_limit ? wanted : speed_limit;
}

void Player::LimitTurn(std::int32_t delta) {
  if (delta > 256)
    desired_heading = MaskHeading(heading + 256);
  else if (delta < -256)
    desired_heading = MaskHeading(heading - 256);
}

// Works in eighth units relative to the net line of the skater's end: a path from the
// skater to his target that runs through the net outline is sent along the first
// edge it meets, in the direction that goes round the net on the skater's side.
// A frame's move may have carried him a few units into the outline (the end-of-frame
// keep-out puts him back later); from inside, his path meets no edge and he would
// push into the net for good, so he then steers from where the last frame left him.
std::int32_t Player::SteerAroundNet() {
  const bool pushed_in = InsideNetOutline(QuarterUpToWholeUnits(x), QuarterUpToWholeUnits(y)) &&
                         !InsideNetOutline(QuarterUpToWholeUnits(prev_x), QuarterUpToWholeUnits(prev_y));
  const std::int32_t wy = QuarterUpToWholeUnits(pushed_in ? prev_y : y);
  const std::int32_t wx = QuarterUpToWholeUnits(pushed_in ? prev_x : x);
  const bool plus_end = wy >= 0;
  const std::int32_t net_line = plus_end ? kNetLineY : -kNetLineY;
  const std::int32_t r = Abs(wy) - kNetLineY;
  if (r < -320 || r > 1200 || Abs(wx) >= 1000) return 0;
  const auto& outline = NetOutlineFor(wy);
  const std::int32_t px = wx / 8, py = (wy - net_line) / 8;
  const std::int32_t tx = QuarterUpToWholeUnits(target_x) / 8, ty = (QuarterUpToWholeUnits(target_y) - net_line) / 8;
  const std::int32_t behind_y = plus_end ? 37 : -37;
  const bool behind = plus_end ? py > 37 : py < -37;
  int first = 0, last = 0;
  if (!behind) {
    first = px > 0 ? 8 : 0;
    last = px > 0 ? 10 : 2;
  } else {
    first = px > 0 ? 4 : 1;
    last = px > 0 ? 9 : 6;
  }
  std::uint16_t path_heading = 0;
  HeadingTo(path_heading, px, py, tx, ty);
  for (int k = first; k <= last; ++k) {
    const NetOutlineEdge& edge = outline[k];
    SegmentPair s;
    s.x1 = px;
    s.y1 = py;
    s.x2 = tx;
    s.y2 = ty;
    s.x3 = edge.x1 / 4;
    s.y3 = edge.y1 / 4;
    s.x4 = edge.x2 / 4;
    s.y4 = edge.y2 / 4;
    if (SegmentIntersect(s) != kSegmentsMeet) continue;
    if (AngleDelta(path_heading, edge.heading) < 0) continue;
    std::uint16_t a1 = 0, a2 = 0;
    HeadingTo(a1, 0, behind_y, px, py);
    HeadingTo(a2, 0, behind_y, tx, ty);
    const std::int32_t d = AngleDelta(a1, a2);
    desired_heading = d >= 0 && d <= 511 ? MaskHeading(edge.heading - 512) : edge.heading;
    return 1;
  }
  return 0;
}

// Works in half units: a frame's step that crossed into a net outline ends 4 units
// outside the edge it crossed, sliding along that edge when it went in at an angle.
// The net is solid from every side: a step that still ends inside (one ending on an
// edge, whose meeting point gives no direction, or one starting inside after the half
// units rounded an edge away) is put out through the nearest edge, 4 units outside it.
// KeepOutOfNet calls it only for a skater within reach of a net (WithinReachOfNet).
void Player::PutOutOfNet() {
  const std::int32_t wy = QuarterUpToWholeUnits(y);
  const std::int32_t wx = QuarterUpToWholeUnits(x);
  const bool plus_end = wy >= 0;
  const std::int32_t net_line = plus_end ? kNetLineY : -kNetLineY;
  const auto& outline = NetOutlineFor(wy);
  const std::int32_t sx = QuarterUpToWholeUnits(prev_x) / 2, sy = (QuarterUpToWholeUnits(prev_y) - net_line) / 2;
  const std::int32_t ex = wx / 2, ey = (wy - net_line) / 2;
  const bool centre_side = plus_end ? sy < 0 : sy > 0;
  int first = 0, last = 0;
  if (centre_side) {
    first = sx > 0 ? 8 : 0;
    last = sx > 0 ? 10 : 2;
  } else {
    first = sx > 0 ? 5 : 0;
    last = sx > 0 ? 10 : 5;
  }
  for (int k = first; k <= last; ++k) {
    const NetOutlineEdge& edge = outline[k];
    SegmentPair s;
    s.x1 = sx;
    s.y1 = sy;
    s.x2 = ex;
    s.y2 = ey;
    s.x3 = edge.x1;
    s.y3 = edge.y1;
    s.x4 = edge.x2;
    s.y4 = edge.y2;
    const int met = SegmentIntersect(s);
    if (met == kSegmentsApart) continue;
    const std::int32_t mx = met == kSegmentsCollinear ? sx : s.meet_x;
    const std::int32_t my = met == kSegmentsCollinear ? sy : s.meet_y;
    std::uint16_t h = 0;
    HeadingTo(h, mx, my, ex, ey);
    const std::int32_t e = AngleDelta(h, edge.heading);
    if (e < 0) continue;
    SetPosition(ToFixed(mx * 2) + edge.push_x, ToFixed(my * 2 + net_line) + edge.push_y, z);
    // He slides along the edge the way his step went. Always turned to the edge's own
    // heading, one going round the net against it (a step more than a quarter turn
    // from that heading) was sent back where he came from each time he grazed it; a
    // step square to the edge, give or take a little, keeps the edge's heading.
    if (e > 0) {
      heading = e > kAgainstTheEdge ? MaskHeading(edge.heading + 512) : edge.heading;
      Step();
    }
    return;
  }
  if (!InsideNetOutline(wx, wy)) return;
  // Depths behind each edge in 16.16 units (every push is 4 units long).
  constexpr std::int64_t kPushLength = ToFixed(4);
  const std::int64_t px = x, py = std::int64_t{y} - ToFixed(net_line);
  const NetOutlineEdge* nearest = nullptr;
  std::int64_t nearest_depth = 0;
  for (int k = 0; k < kNetOutlineEdges; ++k) {
    const NetOutlineEdge& edge = outline[static_cast<std::size_t>(k)];
    const std::int64_t depth =
        -((px - ToFixed(2 * edge.x1)) * edge.push_x + (py - ToFixed(2 * edge.y1)) * edge.push_y) / kPushLength;
    if (nearest == nullptr || depth < nearest_depth) {
      nearest = &edge;
      nearest_depth = depth;
    }
  }
  const std::int64_t move = std::max<std::int64_t>(nearest_depth, 0) + kPushLength;
  SetPosition(static_cast<std::int32_t>(x + nearest->push_x * move / kPushLength),
              static_cast<std::int32_t>(y + nearest->push_y * move / kPushLength), z);
}

void Player::SkirtGoalie() {
  if (IsGoalie() || team == nullptr) return;
  const bool in_opponent_half = team->end_flag == 0 ? y >= kFixedOne : y < 0;
  const Team* owner = in_opponent_half ? team->opponent : team;
  const Player* goalie = owner != nullptr ? owner->on_ice[kGoalieSlot] : nullptr;
  if (goalie == nullptr) return;
  if (PairDistance(*this, goalie) >= ToFixed(500)) return;
  const RegistryPair* pair = PairTo(*this, goalie);
  if (Abs(AngleDelta(desired_heading, pair->heading)) >= 170) return;
  const bool in_front = y < -ToFixed(8600) || (y > 0 && y < ToFixed(8600));
  const bool toward_minus_x = MaskHeading(desired_heading + 256) >= 512;
  const bool turn_up = toward_minus_x ? in_front : !in_front;
  desired_heading = MaskHeading(desired_heading + (turn_up ? 206 : -206));
}

void Player::BurstOn() {
  const bool carrier = g_Puck != nullptr && g_Puck->carrier == this;
  const std::int32_t most = carrier ? burst_max_puck : burst_max;
  ++burst_frames;
  if (burst_frames > kBurstFrames) {
    burst_frames = kBurstFrames;
    burst_speed = most / 2;
    return;
  }
  burst_speed += kBurstStep;
  if (burst_speed > most) burst_speed = most;
}

void Player::BurstOff() {
  if (burst_frames >= kBurstFrames || burst_speed <= kBurstDecay)
    burst_speed = 0;
  else
    burst_speed -= kBurstDecay;
  burst_frames = 0;
}

std::int32_t Player::FaceUpIce() {
  const bool end1 = team != nullptr && team->end_flag != 0;
  std::int32_t f = MaskHeading(heading - 512);
  const std::int32_t low = end1 ? 640 : 128, high = end1 ? 896 : 384;
  if (f < low) f = low;
  if (f > high) f = high;
  target_facing = static_cast<std::uint16_t>(f);
  return Abs(AngleDelta(heading, end1 ? 256 : 768));
}

void Player::TurnToBackwards() {
  if (skating_backwards != 0) return;
  skating_backwards = 1;
  if (AngleDelta(facing, desired_heading + 512) < 0) {
    SetAnimState(AC_SKATE_180_LEFT, 0, 1, 1.0f);
    motion_class = 16;
  } else {
    SetAnimState(AC_SKATE_180_RIGHT, 0, 1, 1.0f);
    motion_class = 17;
  }
}

void Player::MaybeSkateBackwards() {
  if (skating_backwards != 0 || requests >= kRequestLeaveIce || team == nullptr) return;
  const bool end1 = team->end_flag != 0;
  const std::int32_t low = end1 ? -ToFixed(1500) : -ToFixed(4800);
  const std::int32_t high = end1 ? ToFixed(4800) : ToFixed(1500);
  if (y <= low || y >= high) return;
  const std::int32_t back = end1 ? 256 : 768;
  const std::int32_t up = end1 ? 768 : 256;
  if (Abs(AngleDelta(heading, back)) > 128 || Abs(AngleDelta(desired_heading, back)) > 128) return;
  const RegistryPair* pair = PairTo(*this, g_Puck);
  if (pair == nullptr || Abs(AngleDelta(pair->heading, up)) > 128) return;
  TurnToBackwards();
}

std::int32_t Player::StopAndFace() {
  if (g_Puck != nullptr && g_Puck->carrier == this) {
    const Actor* net = team != nullptr ? team->GetOpponentNet() : nullptr;
    if (const RegistryPair* pair = PairTo(*this, net)) target_facing = MaskHeading(pair->heading);
    return 1;
  }
  if (speed < speed_limit / 4) {
    if (const RegistryPair* pair = PairTo(*this, g_Puck)) target_facing = MaskHeading(pair->heading);
    desired_heading = heading;
    base_speed = 0;
    SetAnimState(AC_STAND_READY, 0, 1, 1.0f);
    return 1;
  }
  if (skating_backwards != 0) {
    base_speed = 0;
    if (!InTurnToBackwards(current_action)) SetAnimState(AC_STOP_BACKWARDS, 0, 1, 1.0f);
    return 1;
  }
  desired_heading = MaskHeading(heading - 512);
  SetAnimState(AC_STOP_RIGHT, 0, 1, 1.0f);
  return 1;
}

void Player::ChooseDodge() {
  if (team == nullptr || team->opponent == nullptr || g_ObjectRegistry == nullptr) return;
  const Player* nearest = nullptr;
  const RegistryPair* nearest_pair = nullptr;
  for (const Player* o : team->opponent->on_ice) {
    if (PairDistance(*this, o) >= ToFixed(1800)) continue;
    const RegistryPair* pair = PairTo(*this, o);
    if (Abs(AngleDelta(heading, pair->heading)) > 128) continue;
    if (nearest_pair == nullptr || pair->distance < nearest_pair->distance) {
      nearest = o;
      nearest_pair = pair;
    }
  }
  if (nearest == nullptr) return;
  const std::int32_t delta = AngleDelta(heading, nearest_pair->heading);
  if (nearest_pair->distance < ToFixed(900)) {
    dodge_heading = MaskHeading(delta < 0 ? heading + 256 : heading - 256);
  } else {
    const std::int32_t e = AngleDelta(nearest_pair->heading - 512, nearest->heading);
    if (Abs(e) < 256) dodge_heading = MaskHeading(e > delta ? heading + 256 : heading - 256);
  }
  const std::int32_t rating =
      skater_record != nullptr ? static_cast<std::int32_t>(entry->record.Raw(GamePlayerRecord::R3)) + 40 : 40;
  const std::int32_t k = (RandomNext() & 31) + 50;
  dodge_timer = static_cast<std::int16_t>(k <= rating ? 8 : 2);
}

std::int32_t Player::DodgeStillUseful() {
  const auto end = static_cast<std::int16_t>(team != nullptr ? team->end_flag : 0);
  if (!BeyondLine(y, ToFixed(2800), end) || BeyondLine(y, ToFixed(3600), end)) return 1;
  const std::int32_t next = y + SinTimes(static_cast<std::int16_t>(dodge_heading), 1000);
  return end == 0 ? (next >= ToFixed(2800) ? 1 : 0) : (next <= -ToFixed(2800) ? 1 : 0);
}

void HermiteStep(std::int32_t& value, std::int32_t& rate, std::int32_t target, std::int32_t target_rate,
                 std::int32_t t) {
  const std::int64_t s = t >> 8;
  const std::int64_t p = value, v = rate, q = target, w = target_rate;
  const std::int64_t a = 3 * (q - p) - 2 * v - w;
  const std::int64_t b = w + 2 * (p - q) + v;
  value = static_cast<std::int32_t>(((((((b >> 8) * s + a) >> 8) * s + v) >> 8) * s) + p);
  rate = static_cast<std::int32_t>(((((3 * b >> 8) * s + 2 * a) >> 8) * s) + v);
}

// A lean at rest (no rate) is already settled: the step towards itself would leave
// both as they are, so its multiplications are skipped.
void Player::SettleLean() {
  if (lean_rate == 0) return;
  HermiteStep(lean_value, lean_rate, lean_value, 0, kLeanSettle);
}

void Player::PlaceAtBoards(std::int32_t offset) {
  const bool climbing_off = current_action == AC_CLIMB_OFF_ICE;
  const std::int32_t height = climbing_off ? z : 0;
  if (x > ToFixed(3500)) {
    SetPosition(ToFixed(4900) + offset, y, height);
    SetHeading(0);
  } else if (x < -ToFixed(3500)) {
    SetPosition(-ToFixed(4900) - offset, y, height);
    SetHeading(512);
  } else if (y > ToFixed(8500)) {
    SetPosition(x, ToFixed(10000) + offset, height);
    SetHeading(256);
  } else {
    SetPosition(x, -ToFixed(10000) - offset, height);
    SetHeading(768);
  }
  if (climbing_off) SetHeading(facing ^ 512);
}

}  // namespace game
