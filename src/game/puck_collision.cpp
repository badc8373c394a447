// The puck's encounters: a shot or pass leaving a stick, a deflection off a player,
// a bounce off the boards and the goal nets, where goals are found. Also the shot
// event that statistics, commentary and the presentation read.
#include <algorithm>
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/net_surfaces.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"

namespace game {

std::int32_t g_LastShotSpeed = 0;
std::uint8_t g_LastShotOneTimer = 0;

namespace {

constexpr std::int16_t kCountdownStart = 3072;
constexpr std::int32_t kPushSpeed = ToFixed(15);
constexpr std::int32_t kMouthHalfWidthInside = 501 - 50;  // a crossing wider than this hits a post
constexpr std::uint32_t kGoalieScreenRequest = 0x400000;
constexpr std::uint32_t kShooterSeesRequest = 0x200;
constexpr std::uint32_t kDeflectTumbleRequests = 0x2000800;
constexpr std::int32_t kGoalieResetMove = 55;

// Where a travel segment (net-relative whole units) meets a surface; a collinear
// touch counts as met at the travel's start.
bool Crosses(const NetSurface& s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             std::int32_t& mx, std::int32_t& my) {
  SegmentPair pair;
  pair.x1 = x1;
  pair.y1 = y1;
  pair.x2 = x2;
  pair.y2 = y2;
  pair.x3 = s.from_x;
  pair.y3 = s.from_y;
  pair.x4 = s.to_x;
  pair.y4 = s.to_y;
  switch (SegmentIntersect(pair)) {
    case kSegmentsMeet:
      mx = pair.meet_x;
      my = pair.meet_y;
      return true;
    case kSegmentsCollinear:
      mx = x1;
      my = y1;
      return true;
    default:
      return false;
  }
}

GoalNet* NetOfHalf(std::int32_t puck_y) {
  if (g_GoalNets == nullptr) return nullptr;
  return g_GoalNets->nets[puck_y < 0 ? 0 : 1];
}

}  // namespace

void Puck::StartTumble(std::int32_t axis) {
  const std::int32_t a = Abs((heading & 511) - 256);
  if (a >= 42 && a < 170) {
    tumble_mode = kTumbling;
    tumble_axis = 1;
  } else {
    tumble_mode = kSpinning;
    tumble_axis = 2;
  }
  if (axis != 0) {
    tumble_axis = static_cast<std::int16_t>(axis);
    tumble_mode = kTumbling;
  }
  parity = static_cast<std::uint8_t>(g_GameController != nullptr ? g_GameController->frame_counter & 1 : 0);
  state = static_cast<std::uint16_t>(state & ~kHidden);
}

// ---------------------------------------------------------------------------
// Shots and deflections

void Puck::Shoot(std::int32_t target_x, std::int32_t target_y, std::int32_t lift, std::int32_t shot_speed,
                 std::int32_t accuracy, std::int32_t shooter_facing, std::int32_t aim_offset) {
  // 1.
  shot_countdown = kCountdownStart;
  shot_reported = false;
  const std::int32_t side = carrier != nullptr ? carrier->side : 0;
  // 2. The spread: worse aim and harder shots scatter more; a goalie screened from
  // a shooter who does not see him scatters more again.
  std::int32_t p = accuracy >= 90 ? 5 : ((96 - accuracy) >> 2) + 4;
  const std::int32_t shift = std::clamp(23 - (p >> 3), 0, 31);
  p += shot_speed >> shift;
  const Player* goalie = DefendingGoalie();
  const bool shooter_sees = carrier != nullptr && (carrier->requests & kShooterSeesRequest) != 0;
  if (goalie != nullptr && (goalie->requests & kGoalieScreenRequest) != 0 && !shooter_sees) p += p >> 2;
  if (p < 1) p = 1;
  // 3. A wild draw moves the target outward.
  const std::int32_t r = RandomRemainder(p);
  if (r > 7) {
    const auto outward = static_cast<std::int32_t>(static_cast<std::int64_t>(r) * r * 4 * kFixedOne);
    target_x += target_x >= 0 ? outward : -outward;
  }
  // 4.
  RinkPolar aim;
  PolarFromTo(aim, x, y, target_x, target_y);
  heading = aim.heading;
  if ((heading & 511) > 480 || (heading & 511) < 32) p += 40;
  // 5. Vertical speed: a lifted shot reaches about the lift height at the target.
  std::int32_t vz;
  if (lift > ToFixed(100)) {
    const std::int32_t whole_speed = std::max(shot_speed >> 16, 1);
    std::int32_t flight = (aim.length >> 16) / whole_speed;
    if (flight == 0) flight = 1;
    const std::int32_t jitter = (((RandomNext() & 15) * 53) << 16) / 100;
    vz = jitter + lift / flight + 29189 * flight - ToFixed(3);
  } else {
    vz = ((RandomNext() & 7) + 2) * kFixedOne;
  }
  // 6.
  const std::int32_t e = RandomRemainder(p);
  std::int32_t g = 0;
  if (aim.length > ToFixed(8000) && (RandomNext() & 7) != 0) g = (RandomNext() & 15) + 8;
  // 7.
  const bool odd_frame = g_GameController != nullptr && (g_GameController->frame_counter & 1) != 0;
  heading = MaskHeading(odd_frame ? heading + g + e : heading - (g + e));
  std::int32_t value = g + e < 15 ? 100 : 75;
  // 8. Never more than a quarter turn from where the shooter aims.
  const std::int32_t aimed = shooter_facing - aim_offset;
  const std::int32_t d = AngleDelta(aimed, heading);
  if (d > 256) heading = MaskHeading(aimed + 256);
  else if (d < -256) heading = MaskHeading(aimed - 256);
  // 9.
  speed = shot_speed;
  if (shot_speed > ToFixed(100)) value += 26;
  if (vz >= ToFixed(37)) vz = ((RandomNext() & 7) + 30) * kFixedOne;
  vertical_speed = vz;
  // 10.
  g_LastShotSpeed = ((shot_speed >> 16) * 100) / 190;
  // 11.
  SetEventSide(PostGameEvent(core::kEvtPuckAction, 0, nullptr, static_cast<std::uint16_t>(value)), side);
  // 12.
  shot_origin_x = x;
  shot_origin_y = y;
}

void Puck::DeflectOffPlayer(Player* player) {
  if (player == nullptr) return;
  // 1.
  const std::int32_t j = (RandomNext() & 127) - 63;
  const Team* defending = DefendingTeam();
  if (shot_countdown > 0 && player->team == defending) {
    // 2. A blocked shot: it leaves the blocker's body at a quarter of its speed.
    const RegistryPair* pair =
        g_ObjectRegistry != nullptr ? g_ObjectRegistry->GetPair(player->registry_slot, registry_slot) : nullptr;
    heading = MaskHeading((pair != nullptr ? pair->heading : heading) + j);
    speed /= 4;
    base_speed = speed;
    SetPassTarget(nullptr);
  } else {
    // 3.
    if (player->team != nullptr) player->team->NoteTouch(player);
    heading = MaskHeading(heading + j);
    if (RandomRemainder(2) == 1) {
      vertical_speed = speed / 4;
    } else {
      vertical_speed = -vertical_speed;
    }
    if (RandomRemainder(2) == 1) {
      speed -= Abs(j) * ToFixed(2);
    } else {
      speed /= 2;
    }
    base_speed = speed;
  }
  // 4. Off a stick raised for a deflection or a shot block the puck flips up.
  if ((player->requests & kDeflectTumbleRequests) != 0) {
    StartTumble(0);
    vertical_speed = ((((RandomNext() & 15) + 12) * 53) / 100) * kFixedOne;
    if (z > ToFixed(300)) {
      speed += speed / 2;
      if (speed > ToFixed(15)) vertical_speed *= 5;
    }
  }
  // 5.
  deflection_countdown = kCountdownStart;
  if (g_GameController != nullptr) {
    g_GameController->out_of_play_y = y;
    g_GameController->out_of_play_team = player->side;
  }
  player->puck_lockout_timer = 819;
  shot_countdown = static_cast<std::int16_t>(shot_countdown >> 1);
  // 6.
  CheckNet();
}

// ---------------------------------------------------------------------------
// The boards

std::int32_t Puck::OnCollision() {
  // 1. Mirror the heading about the board.
  x = ToFixed(contact_x);
  y = ToFixed(contact_y);
  const std::int32_t old_heading = heading;
  const std::int32_t d = AngleDelta(old_heading, board_tangent);
  const std::int32_t ad = Abs(d);
  heading = MaskHeading(d + board_tangent);
  // 2. The speed lost grows with the angle of incidence.
  const std::int32_t n = SinTimes(static_cast<std::int16_t>(ad), static_cast<std::int16_t>(speed >> 16));
  const std::int64_t k = ad <= 95 ? std::int64_t{58982} * ad / 95 : 58982;
  speed -= static_cast<std::int32_t>((k * n) >> 16);
  // 3. The sound's loudness.
  auto value = static_cast<std::uint16_t>(n >> 15);
  if (value > 240) value = 240;
  else if (value > 32 && value < 96) value = static_cast<std::uint16_t>(96 + (RandomNext() & 31));
  // 4.
  const std::int32_t e = AngleDelta(heading, old_heading);
  const auto post_board_event = [this, value]() {
    const std::uint32_t type = z >= ToFixed(400)  ? core::kEvtPuckBoardsHigh
                               : z > ToFixed(100) ? core::kEvtPuckBoardsMiddle
                                                  : core::kEvtPuckBoardsLow;
    PostGameEvent(static_cast<std::int32_t>(type), 0, this, value);
  };
  if (Abs(e) > 256) {
    // 5. A hard bounce.
    if (IsCarried()) return 1;
    post_board_event();
    if (speed > ToFixed(74)) {
      StartTumble(0);
      vertical_speed = vertical_speed >= 0 && vertical_speed < ToFixed(5) ? vertical_speed - 858500 : 3;
      if (shot_countdown > 0) {
        shot_countdown = static_cast<std::int16_t>(shot_countdown >> 1);
        // A shot from this half wide of the net into the end boards.
        const std::int32_t touch_y = g_GameController != nullptr ? g_GameController->last_touch_y : 0;
        const bool same_half = (touch_y < 0) == (y < 0);
        if (Abs(x) < ToFixed(2500) && same_half && Abs(touch_y) < ToFixed(8600)) {
          PostShotEvent(0);
          ResetGoalieMove();
        }
      }
    }
    pass_countdown = static_cast<std::int16_t>(pass_countdown >> 1);
    return 1;
  }
  // 6. A glancing contact keeps part of the puck's course.
  if (Abs(e) < 85) {
    heading = MaskHeading(heading + e / 2);
    return 1;
  }
  heading = MaskHeading(heading + e / 4);
  if (IsFree()) {
    blue_line_code = 0;
    post_board_event();
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The goal nets

void Puck::CheckNet() {
  if (net_flag != 0) {
    InNetBounce();
    return;
  }
  MeetNet();
  own_net_guard = 0;
}

void Puck::ResetGoalieMove() {
  Player* goalie = DefendingGoalie();
  if (goalie != nullptr && goalie->move_kind == kGoalieResetMove) goalie->move_kind = 0;
}

// The surface the travel met, where, the travel's heading to that point and the
// heading relative to the surface's tangent.
struct NetCrossing {
  int surface = -1;
  std::int32_t x = 0, y = 0;
  std::uint16_t heading = 0;
  std::int32_t rel = 0;
};

// A puck's travel near a net, in whole units relative to the net's centre: from the
// carrier (or from where the free puck was) to the puck, and the first outer surface
// that travel crosses facing it.
struct NetTravel {
  bool carried = false;
  std::int32_t cx = 0, cy = 0;    // the net's centre
  std::int32_t dx = 0, dy = 0;    // the puck
  std::int32_t pdx = 0, pdy = 0;  // the travel's start
  const OuterNetSurfaces* outer = nullptr;
  NetCrossing hit;
};

namespace {

// Steps 4 and 5: the outer surfaces that face the travel's start, and the first one
// crossed; a crossing against a surface's tangent gives way to a later one with it.
NetCrossing FirstOuterCrossing(const NetTravel& t, bool high) {
  const OuterNetSurfaces& outer = *t.outer;
  const bool in_front = high ? t.pdy <= 0 : t.pdy > 0;
  int first, last;
  if (in_front) {
    first = t.pdx > 0 ? 8 : 1;
    last = first + 1;
  } else {
    first = t.pdx > 0 ? 5 : 1;
    last = first + 4;
  }
  NetCrossing hit;
  for (int i = first; i <= last; ++i) {
    std::int32_t mx = 0, my = 0;
    if (!Crosses(outer[i], t.pdx, t.pdy, t.dx, t.dy, mx, my)) continue;
    hit.surface = i;
    hit.x = mx;
    hit.y = my;
    HeadingTo(hit.heading, t.pdx, t.pdy, mx, my);
    hit.rel = AngleDelta(hit.heading, outer[i].tangent);
    if (hit.rel >= 0) break;
  }
  return hit;
}

}  // namespace

bool Puck::NetTravelOf(NetTravel& t) const {
  // 2. Only near a net and below its roof.
  if (z >= ToFixed(550)) return false;
  const GoalNet* net = NetOfHalf(y);
  if (net == nullptr) return false;
  const bool high = net->y > 0;
  t.cx = QuarterUpToWholeUnits(net->x);
  t.cy = QuarterUpToWholeUnits(net->y);
  t.dx = FloorToWholeUnits(x) - t.cx;
  t.dy = FloorToWholeUnits(y) - t.cy;
  if (Abs(t.dy) >= 1500 || Abs(t.dx) >= 1100) return false;
  // 3. The travel: from the carrier to his puck, or from where the free puck was.
  t.carried = IsCarried();
  t.pdx = FloorToWholeUnits(t.carried ? carrier->x : prev_x) - t.cx;
  t.pdy = FloorToWholeUnits(t.carried ? carrier->y : prev_y) - t.cy;
  t.outer = high ? &kOuterSurfacesHigh : &kOuterSurfacesLow;
  t.hit = FirstOuterCrossing(t, high);
  return true;
}

void Puck::PlaceAtNet(const NetTravel& t, std::int32_t mx, std::int32_t my, const NetSurface& surface) {
  x = ToFixed(t.cx + mx) + surface.offset_x;
  y = ToFixed(t.cy + my) + surface.offset_y;
}

void Puck::MirrorOffGoalLine(const NetTravel& t, std::int32_t mx, std::int32_t my) {
  const std::int32_t old_speed = speed;
  x = ToFixed(t.cx + mx);
  y = ToFixed(t.cy + my);
  heading = MaskHeading(-heading);
  speed = kPushSpeed;
  Step();
  speed = old_speed / 4;
}

void Puck::MeetNet() {
  NetTravel travel;
  if (!NetTravelOf(travel)) return;
  // 6. The mouth.
  std::int32_t mx = 0, my = 0;
  if (!Crosses((*travel.outer)[0], travel.pdx, travel.pdy, travel.dx, travel.dy, mx, my)) {
    MissTheMouth(travel);
    return;
  }
  ThroughTheMouth(travel, mx, my);
}

void Puck::MissTheMouth(const NetTravel& t) {
  const NetCrossing& hit = t.hit;
  const OuterNetSurfaces& outer = *t.outer;
  if (hit.surface < 0) {
    if (t.carried) carrier->net_block = 0;
  } else if (t.carried && hit.rel >= 0) {
    // The carrier's stick does not pull the puck through the netting.
    PlaceAtNet(t, hit.x, hit.y, outer[hit.surface]);
    carrier->net_block = 1;
    shot_countdown = 0;
  } else {
    std::int32_t distance = 0;
    DistanceTo(distance, prev_x, prev_y, x, y);
    const std::int32_t travel_speed = distance / std::max(g_FrameTicks, 1);
    speed = travel_speed;
    heading = hit.heading;
    if (hit.rel > 0) {
      heading = MaskHeading(hit.rel + outer[hit.surface].tangent);
      speed = kPushSpeed;
      Step();
      const std::int32_t half = travel_speed / 2;
      speed = half >= ToFixed(106) ? ToFixed(90) : half;
      if (shot_countdown > 0) {
        PostShotEvent(Abs(hit.y) <= 100 ? 3 : 1);
        ResetGoalieMove();
      }
    }
    shot_countdown = 0;
  }
}

void Puck::ThroughTheMouth(const NetTravel& t, std::int32_t mx, std::int32_t my) {
  // 7. Through the mouth.
  const OuterNetSurfaces& outer = *t.outer;
  if (g_GameController != nullptr) g_GameController->ClearIcing();
  if (Abs(y) <= ToFixed(8600)) return;  // coming out
  if (z > ToFixed(500)) {
    // The crossbar: the shot goes on.
    x = ToFixed(t.cx + mx);
    y = ToFixed(t.cy + my);
    speed = kPushSpeed;
    Step();
    vertical_speed = ToFixed(10);
    if (shot_countdown > 0) {
      PostShotEvent(2);
      ResetGoalieMove();
    }
    return;
  }
  if (Abs(mx) > kMouthHalfWidthInside) {
    MirrorOffGoalLine(t, mx, my);
    if (shot_countdown > 0) {
      PostShotEvent(3);
      ResetGoalieMove();
    }
    shot_countdown = 0;
    return;
  }
  if (own_net_guard != 0) {
    // A team never carries the puck into its own net.
    MirrorOffGoalLine(t, mx, my);
    return;
  }
  if (t.carried) {
    NetCrossing hit = t.hit;
    if (carrier->net_block == 0 && Abs(carrier->y) < ToFixed(8600)) {
      const int side_surface = t.pdx > 0 ? 9 : 1;
      std::int32_t sx = 0, sy = 0;
      if (Crosses(outer[side_surface], t.pdx, t.pdy, t.dx, t.dy, sx, sy)) {
        carrier->net_block = 1;
        if (hit.surface < 0) {
          hit.surface = side_surface;
          hit.x = sx;
          hit.y = sy;
          HeadingTo(hit.heading, t.pdx, t.pdy, sx, sy);
          hit.rel = AngleDelta(hit.heading, outer[side_surface].tangent);
        }
      }
    }
    if (carrier->net_block != 0) {
      // Reaching round the post: the puck stays out.
      if (hit.surface < 0)
        PlaceAtNet(t, mx, my, outer[0]);
      else if (hit.rel >= 0)
        PlaceAtNet(t, hit.x, hit.y, outer[hit.surface]);
      else
        PlaceAtNet(t, mx, my, outer[hit.surface]);
      return;
    }
  }
  // A goal.
  if (g_GameController != nullptr) g_GameController->SetGoalFlag(y);
  if (vertical_speed > 0) {
    vertical_speed = 0;
    if (z > ToFixed(300)) shot_flags |= kShotHighGoal;
  }
  net_flag = kNetEntered;
  InNetBounce();
}

void Puck::InNetBounce() {
  const GoalNet* net = NetOfHalf(y);
  if (net == nullptr) return;
  const InnerNetSurfaces& inner = net->y > 0 ? kInnerSurfacesHigh : kInnerSurfacesLow;
  const std::int32_t cx = QuarterUpToWholeUnits(net->x);
  const std::int32_t cy = QuarterUpToWholeUnits(net->y);
  const std::int32_t x1 = FloorToWholeUnits(prev_x) - cx, y1 = FloorToWholeUnits(prev_y) - cy;
  const std::int32_t x2 = FloorToWholeUnits(x) - cx, y2 = FloorToWholeUnits(y) - cy;
  for (const NetSurface& s : inner) {
    std::int32_t mx = 0, my = 0;
    if (!Crosses(s, x1, y1, x2, y2, mx, my)) continue;
    if (IsCarried()) {
      Player* const holder = carrier;
      RinkPolar travel;
      PolarFromTo(travel, prev_x, prev_y, x, y);
      heading = travel.heading;
      speed = std::min(travel.length, ToFixed(10));
      holder->puck_lockout_timer = 675;
      SetCarrier(nullptr, nullptr);
    }
    x = ToFixed(cx + mx) + s.offset_x;
    y = ToFixed(cy + my) + s.offset_y;
    heading = MaskHeading(AngleDelta(heading, s.tangent) + s.tangent);
    // A fifth of the speed, truncated.
    speed = std::max(speed, 0) / 5;
  }
}

// ---------------------------------------------------------------------------
// The shot event

void Puck::PostShotEvent(std::int32_t shot_kind, bool other_side_gained) {
  using Shot = core::ShotEndedEvent;
  // 1.
  std::int32_t f = shot_kind;
  if (speed > ToFixed(132)) f += 8;
  if ((shot_flags & kShotAfterBlueLine) != 0) f += 16;
  if ((shot_flags & kShotTaken) != 0) f += 32;
  if ((shot_flags & kShotSlap) != 0) f += 64;
  if ((shot_flags & kShotOpenNet) != 0) f += 128;
  // 2.
  GameEvent* event = PostGameEvent(Shot::kType, static_cast<std::uint16_t>(f), this, 0);
  shot_reported = true;
  // 3.
  core::EventPayload<Shot> payload;
  payload.Set(Shot::kFlags, f | ((shot_flags & kShotNone) != 0 ? 0x200 : 0));
  payload.Set(Shot::kOtherSideGained, other_side_gained ? 1 : 0);
  payload.Set(Shot::kPeriod, g_PeriodNumber);
  payload.Set(Shot::kClockMinutes, g_ClockMinutes);
  payload.Set(Shot::kClockSeconds, g_ClockSeconds);
  // 4.
  const Player* shooter = LastCarrier();
  if (shooter == nullptr) {
    event->slots[0] = 255;
    SetEventSide(event, 0);
    payload.Set(Shot::kShooterId, -1);
    SetEventPayload(*event, payload.data(), payload.size());
    return;
  }
  // 5.
  event->slots[0] = shooter->roster_index;
  SetEventSide(event, shooter->side);
  payload.Set(Shot::kShooterHomeFlag, static_cast<std::int32_t>(core::HomeFlag(shooter->side)));
  payload.Set(Shot::kShooterId, shooter->PlayerId());
  payload.Set(Shot::kShooterIsGoalie, shooter->IsGoalie() ? 1 : 0);
  payload.Set(Shot::kController,
              shooter->controller != nullptr ? static_cast<std::int32_t>(shooter->controller->settings_slot) : 0);
  if (const Team* other = g_Teams[shooter->side != 0 ? 0 : 1]) {
    for (const Player* p : other->on_ice) {
      if (p != nullptr && p->IsGoalie()) {
        payload.Set(Shot::kOpposingGoalieId, p->PlayerId());
        break;
      }
    }
  }
  payload.Set(Shot::kManpower, g_GameController != nullptr ? g_GameController->manpower : 0);
  payload.Set(Shot::kSpeed, speed);
  payload.Set(Shot::kShotFlag, (shot_flags & kShotTaken) != 0 ? 1 : 0);
  payload.Set(Shot::kCounted, 1);
  payload.Set(Shot::kReserved, 0);
  payload.Set(Shot::kHitFrame, shot_kind == 2 || shot_kind == 3 ? 1 : 0);
  // The payload is complete before the next event is posted: a full frame's pools
  // deliver and recycle the queued events at that post.
  SetEventPayload(*event, payload.data(), payload.size());
  SetEventSide(PostGameEvent(core::kEvtPuckAction, 0, nullptr, 0), shooter->side);
}

}  // namespace game
