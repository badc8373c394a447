// Passing: the person's pass in the stick's direction, the computer's search for the
// best receiver under a score rule, the play script's pass to the roles it names,
// flat or lifted passes, where puck and receiver meet, the pass speed and the pass
// event with its class. The receiver's side: the receiving action, the pick-up of
// a loose puck and the heading a receiver holds his stick at.
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "input/controller.h"

namespace game {

using play::Carries;
using play::EndOf;
using play::HeadingOf;
using play::Within;

namespace {

// IsContact keeps opposing skaters off the puck altogether while the countdown is above 3830.
constexpr std::int16_t kPassCountdown = 4096;
// While a lockout is above zero, TryPickUpLoosePuck refuses the player, so a passer does not
// collect his own pass at once.
constexpr std::int16_t kPassLockout = 675;
// ReceivePassAction compares only distances below 1800 with this, so its first comparison cannot
// take the puck for one moving away.
constexpr std::uint16_t kReceiverFresh = 32767;  // a receiver's closing distance when the pass is made
constexpr std::int32_t kLeadSlowdown = 0x106E0;  // 1.0269 a frame
constexpr std::int32_t kLeadFrames = 60;

// These are the clips StartPassAnimation picks from. A clip added there must be listed here too,
// or AfterPassAction drops the request while it still plays.
bool InPassClip(std::int32_t clip) {
  switch (clip) {
    case AC_PASS_BACKHAND:
    case AC_PASS_FOREHAND_SIDE:
    case AC_PASS_FOREHAND_UP:
    case AC_PASS_BACKHAND_GOALIE:
    case AC_PASS_FOREHAND_GOALIE:
      return true;
    default:
      return false;
  }
}

// The pass classes by the zone the pass lands in and the zone it leaves.
struct PassClassRow {
  // Bit n stands for zone n, so a row can name several zones and only 0 to 31 fit.
  std::uint32_t to_zones;
  std::uint32_t from_zones;
  std::uint8_t pass_class;
};
constexpr std::uint32_t Zones(std::initializer_list<int> zones) {
  std::uint32_t mask = 0;
  for (int z : zones) mask |= 1u << z;
  return mask;
}
constexpr std::uint32_t kBackZones = Zones({15, 16, 17});
constexpr std::uint32_t kNeutralZones = Zones({6, 7, 8});
constexpr std::uint32_t kDeepZones = Zones({21, 22, 23});
// No two rows share both a landing and a leaving zone, so the order of rows does not matter. A
// pass from zone 3 to zone 11 gives class 5.
constexpr PassClassRow kPassClasses[] = {
    {Zones({9}), Zones({0, 3}), 13},    {Zones({9}), Zones({2, 5}), 4},
    {Zones({9}), kNeutralZones, 15},    {Zones({9}), kBackZones, 16},
    {Zones({10}), Zones({0, 1, 2}), 7}, {Zones({10}), kNeutralZones, 15},
    {Zones({10}), kBackZones, 16},      {Zones({11}), Zones({2, 5}), 14},
    {Zones({11}), Zones({3}), 5},       {Zones({11}), kNeutralZones, 15},
    {Zones({11}), kBackZones, 16},      {Zones({12}), Zones({0, 3}), 11},
    {Zones({12}), Zones({2, 5}), 2},    {Zones({12}), kBackZones, 16},
    {Zones({13}), Zones({0, 1, 2}), 6}, {Zones({13}), kBackZones, 16},
    {Zones({14}), Zones({0, 3}), 3},    {Zones({14}), Zones({2, 5}), 12},
    {Zones({14}), kBackZones, 16},      {Zones({15}), Zones({17}), 0},
    {Zones({15}), kDeepZones, 9},       {Zones({17}), Zones({15}), 0},
    {Zones({17}), kDeepZones, 9},       {Zones({19}), Zones({18, 20, 21, 22, 23}), 8},
    {kDeepZones, Zones({15, 17}), 10},
};
constexpr std::int32_t kUnlistedPass = 17;

// The first opponent nearer than the pass's length whose heading lies within the lane
// blocks it; once in twenty it lets the pass through and cannot touch the puck for a
// while. The attacked net in the lane blocks it whatever the chance said. True when
// the pass may go.
bool LaneOpen(const Player& passer, std::int32_t h, std::int32_t d, std::int16_t let_through_lockout) {
  // Scoring through this function has side effects: a blocker in the lane costs a random draw, and
  // the lockout he may get stays even if the pass is refused afterwards.
  bool blocked = false;
  if (Team* other = play::Opponents(passer)) {
    for (Player* o : other->on_ice) {
      if (o == nullptr) continue;
      const RegistryPair* pair = play::PairWithin(passer, o, d);
      if (pair == nullptr || !Within(pair->heading, h, 32)) continue;
      blocked = true;
      if (RandomRemainder(20) == 1) {
        blocked = false;
        o->puck_lockout_timer = let_through_lockout;
      }
      // Only the first opponent found in the lane counts. Once he is let through, those later in
      // on_ice are not looked at.
      break;
    }
  }
  if (const Actor* net = play::AttackedNet(passer)) {
    const RegistryPair* pair = play::PairOf(passer, net);
    if (pair != nullptr && pair->distance < d && Within(pair->heading, h, 32)) return false;
  }
  return !blocked;
}

// The y where a pass along h over d lands (d rounded to whole units).
std::int32_t LandingY(std::int32_t h, std::int32_t d) {
  // Measured from the puck, not from the passer. The quarter added before the shift rounds up only
  // from a fraction of 0.75: a length of 100.5 counts as 100, one of 100.75 as 101.
  const std::int32_t py = g_Puck != nullptr ? g_Puck->y : 0;
  return py + SinTimes(static_cast<std::int16_t>(MaskHeading(h)), static_cast<std::int16_t>((d + 0x4000) >> 16));
}

void OnsideRangeFor(const Player& p, std::int32_t& low, std::int32_t& high) {
  // Without a controller or a team the range stays this wide, and the onside tests let the pass
  // through.
  low = -ToFixed(10000);
  high = ToFixed(10000);
  if (g_GameController != nullptr && p.team != nullptr) g_GameController->OnsideRange(low, high, *p.team);
}

// Never from the band just beyond the attacking blue line.
bool InNoPassBand(const Player& p) {
  // The band covers 2300 to 2900 toward the attacked end, so it starts short of the blue line at
  // 2800 and ends just past it.
  return BeyondLine(p.y, ToFixed(2300), EndOf(p)) && !BeyondLine(p.y, ToFixed(2900), EndOf(p));
}

// Sends the puck off to a receiver: released, along the lead heading at speed s.
void LaunchPass(Player* receiver, std::int32_t heading, std::int32_t s) {
  // g_Puck is used without a test here; each caller has passed the Carries check first. The
  // receiver may be null, for a puck sent into space.
  Puck& puck = *g_Puck;
  play::ReleasePuck();
  puck.SetPassTarget(receiver);
  play::SetPuckCourse(puck, heading, s);
  puck.pass_countdown = kPassCountdown;
}

}  // namespace

std::int32_t ClassifyPass(std::int32_t from_zone, std::int32_t to_zone) {
  // Keeps the shifts below within 32 bits. PostPassEvent's mirrored zones (23 minus the zone) can
  // fall below zero and then count as unlisted.
  if (from_zone < 0 || from_zone > 31 || to_zone < 0 || to_zone > 31) return kUnlistedPass;
  for (const PassClassRow& row : kPassClasses) {
    if ((row.to_zones >> to_zone & 1u) != 0 && (row.from_zones >> from_zone & 1u) != 0) return row.pass_class;
  }
  return kUnlistedPass;
}

// Short passes are slowed by 5. From 4608 on, each further 256 units add 5: at 5120 the shift
// gives 20, k is 3 and the speed rises by 15.
std::int32_t Player::PassSpeedFor(std::int32_t d) const {
  if (d < ToFixed(1500)) return pass_speed - ToFixed(5);
  const std::int32_t k = (d >> 24) - 17;
  return k < 1 ? pass_speed : pass_speed + k * ToFixed(5);
}

void Player::StartPassAnimation(std::int32_t h) {
  // The signed angle from his facing to the pass, turned over for handedness 1 so that one set of
  // limits serves both hands. The limit of 128 is an eighth of a full turn; a goalie has only two
  // clips to choose from.
  std::int32_t a = AngleDelta(h, facing);
  if (play::Handedness(*this) == 1) a = -a;
  if (IsGoalie())
    SetAnimState(a > 128 ? AC_PASS_BACKHAND_GOALIE : AC_PASS_FOREHAND_GOALIE, 0, 1, 1.0f);
  else if (a > 128)
    SetAnimState(AC_PASS_BACKHAND, 0, 1, 1.0f);
  else if (a < -128)
    SetAnimState(AC_PASS_FOREHAND_SIDE, 0, 1, 1.0f);
  else
    SetAnimState(AC_PASS_FOREHAND_UP, 0, 1, 1.0f);
  // AfterPassAction drops this request once he is no longer in one of the pass clips.
  requests |= kRequestAfterPass;
}

std::int32_t Player::HumanPassScore(const Player& m, std::int32_t h) const {
  if (m.IsGoalie() || &m == this) return 0;
  const RegistryPair* pair = play::PairOf(*this, &m);
  if (pair == nullptr) return 0;
  const std::int32_t a = Abs(AngleDelta(h, pair->heading));
  const std::int32_t d = pair->distance;
  if (a >= 150 || d >= ToFixed(9000)) return 0;
  // One heading step off the aim costs as much as 32 units away from the ideal 3500. At 50 steps
  // and 3500 the score is 100 + 125 = 225; at 50 steps and 6700 it is 125. Far, badly aligned
  // team-mates can score below zero and are then never chosen.
  return ((150 - a) << 16) + ToFixed(125) - (Abs(d - ToFixed(3500)) >> 5);
}

// Equal scores keep the team-mate who comes first in on_ice. Null means nobody scored above zero.
Player* Player::BestHumanPassReceiver(std::int32_t heading) const {
  if (team == nullptr) return nullptr;
  Player* best = nullptr;
  std::int32_t best_score = 0;
  for (Player* m : team->on_ice) {
    if (m == nullptr || m == this || (m->requests & (kRequestKnockedDown | kRequestInjured)) != 0) continue;
    const std::int32_t score = HumanPassScore(*m, heading);
    if (score > best_score) {
      best_score = score;
      best = m;
    }
  }
  return best;
}

std::int32_t Player::HumanPass(std::int32_t kind) {
  if (!Carries(*this)) return 1;
  pass_aim_heading = desired_heading;
  Player* best = BestHumanPassReceiver(pass_aim_heading);
  // PassTo can still refuse, for instance when no meeting point is found. It has not released the
  // puck in that case, so the pass into space below can follow.
  if (best != nullptr && PassTo(*best, kind) != 0) return 1;
  // Into space, along where he wants to go.
  LaunchPass(nullptr, desired_heading, pass_speed);
  // Undoes the countdown LaunchPass has just set, so it must come after it. With no receiver,
  // opponents within 200 may touch the puck at once.
  g_Puck->pass_countdown = 0;
  if (kind != kPassLiftedQuiet) StartPassAnimation(desired_heading);
  PostPassEvent(core::kEvtPass, RinkPolar{}, 128);
  puck_lockout_timer = kPassLockout;
  return 1;
}

// Returns 0 with the puck still on the passer's stick when there is no usable lead; from
// LaunchPass on, the pass is made and it returns 1.
std::int32_t Player::PassTo(Player& m, std::int32_t kind) {
  if (!Carries(*this) || &m == this) return 0;
  const RegistryPair* pair = play::PairOf(*this, &m);
  if (pair == nullptr) return 0;
  const std::int32_t d = pair->distance;
  const std::int32_t a = pair->heading;
  std::int32_t s = PassSpeedFor(d);
  if (kind == kPassByLane) {
    if (d < ToFixed(800)) {
      kind = kPassFlat;
    } else {
      bool blocked = false;
      if (const Team* other = play::Opponents(*this)) {
        for (int slot = kOnIceSlots - 1; slot >= 0 && !blocked; --slot) {
          const Player* o = other->on_ice[slot];
          const RegistryPair* op = play::PairWithin(*this, o, d);
          if (op == nullptr) continue;
          // The lane is twice as wide for opponents within 1500, where a small sideways step
          // already reaches the puck's path.
          blocked = Within(op->heading, a, op->distance <= ToFixed(1500) ? 85 : 42);
        }
      }
      kind = blocked ? kPassLifted : kPassFlat;
    }
  }
  // Must come before LeadPoint, because the meeting point depends on the speed the puck will
  // really have.
  if (kind != kPassFlat) s /= 2;
  RinkPolar lead;
  m.LeadPoint(lead, s, kind);
  // LeadPoint leaves the length at zero when puck and receiver do not meet, so this refuses that
  // case as well as very short passes.
  if (lead.length <= ToFixed(100)) return 0;
  LaunchPass(&m, lead.heading, s);
  if (kind != kPassLiftedQuiet) StartPassAnimation(lead.heading);
  PostPassEvent(core::kEvtPass, lead, 128);
  m.action_word = kReceiverFresh;
  puck_lockout_timer = 512;
  if (kind != kPassFlat) {
    // Lifted: high enough to clear a stick, landing near the receiver.
    const std::int32_t span = lead.length < ToFixed(4000) ? lead.length : ToFixed(4000);
    const std::int32_t base = lead.length > ToFixed(4000) ? 200 : (lead.length <= ToFixed(2000) ? 80 : 130);
    const std::int32_t whole_speed = (s >> 16) > 0 ? (s >> 16) : 1;
    // The span is halved by the extra bit of the shift, matching the two speeds per frame that
    // LeadPoint counts. A lead of 3000 at speed 50 gives 1500 / 50 = 30.
    std::int32_t t = (span >> 17) / whole_speed;
    if (t < 1) t = 1;
    // With t = 30 and a base of 130 this is 130 / 30 plus about 0.445 * 30, roughly 17.7. The
    // first term shrinks with flight time and the second grows; t is at least 1, so the division
    // holds.
    g_Puck->vertical_speed = (base * kFixedOne) / t + 29189 * t;
  }
  return 1;
}

// Called on the receiver. Steps his aim point and the puck's travel forward together until they
// are less than 300 apart, then returns the lead from the puck to that point. A zero length means
// no meeting. It also sets his target_facing, even if the caller then picks someone else.
void Player::LeadPoint(RinkPolar& out, std::int32_t s, std::int32_t /*kind*/) {
  out = RinkPolar{};
  if (g_Puck == nullptr) return;
  const Puck& puck = *g_Puck;
  target_facing = ReceptionHeading();
  RinkVector ahead;
  // The meeting is sought 400 in front of him, on the side he will face, not at his body.
  PolarToVector(ahead, target_facing, ToFixed(400));
  std::int32_t ax = x + ahead.x, ay = y + ahead.y;
  RinkVector step;
  PolarToVector(step, heading, 2 * speed);
  std::int32_t travelled = 0;
  // Puck and receiver both cover twice their speed per step. At s = 50 the puck moves 100 in the
  // first step and about 98.97 in the second.
  std::int32_t v = 2 * s;
  bool met = false;
  for (int frame = 0; frame < kLeadFrames; ++frame) {
    std::int32_t d = 0;
    DistanceTo(d, puck.x, puck.y, ax, ay);
    if (d - travelled < ToFixed(300)) {
      met = true;
      break;
    }
    ax += step.x;
    ay += step.y;
    travelled += v;
    v -= kLeadSlowdown;
    if (v < 0) return;  // the puck stops first: no meeting, the aim point stays
  }
  if (!met) {
    if (g_GameController != nullptr) g_GameController->pass_aim_x = g_GameController->pass_aim_y = 0;
    return;
  }
  PolarFromTo(out, puck.x, puck.y, ax, ay);
  if (const Team* other = play::Opponents(*this)) {
    // Around the goalie: the lead turns 40 away from him.
    if (const Player* g = other->PlayerAtPosition(kGoalieRole)) {
      RinkPolar to_goalie;
      PolarFromTo(to_goalie, puck.x, puck.y, g->x, g->y);
      if (to_goalie.length <= out.length && Within(to_goalie.heading, out.heading, 40)) {
        const std::int32_t turn = puck.x <= g->x ? (g->y >= 0 ? -40 : 40) : (g->y >= 0 ? 40 : -40);
        // Only the heading turns. The length and the aim point stored below still belong to the
        // straight line.
        out.heading = MaskHeading(out.heading + turn);
      }
    }
  }
  if (g_GameController != nullptr) {
    g_GameController->pass_aim_x = ax;
    g_GameController->pass_aim_y = ay;
  }
}

// Leads every eligible team-mate, rates each lead with the given score rule and sends the puck to
// the best. Returns 0 and keeps the puck when nobody rates above zero.
std::int32_t Player::SearchPass(PassScore score) {
  if (!Carries(*this) || score == nullptr || team == nullptr) return 0;
  const std::uint8_t code = g_Puck->blue_line_code;
  if (code == 1 || code == 3 || InNoPassBand(*this)) return 0;
  std::int32_t low = 0, high = 0;
  OnsideRangeFor(*this, low, high);
  Player* best = nullptr;
  std::int32_t best_score = 0, best_speed = 0;
  RinkPolar best_lead;
  for (Player* m : team->on_ice) {
    // requests is a set of bits, so this comparison rejects a team-mate with the leave-ice bit or
    // any higher one.
    if (m == nullptr || m == this || m->IsGoalie() || m->requests >= kRequestLeaveIce) continue;
    const std::int32_t d = play::DistanceOf(*this, m);
    if (d > ToFixed(9500)) continue;
    const std::int32_t s = PassSpeedFor(d);
    RinkPolar lead;
    m->LeadPoint(lead, s, kPassByLane);
    if (lead.length <= ToFixed(100)) continue;
    const std::int32_t value = (this->*score)(lead.heading, lead.length, low, high);
    if (value > best_score) {
      best_score = value;
      best = m;
      best_speed = s;
      best_lead = lead;
    }
  }
  // The score rules test where the pass lands; this also requires the receiver himself to stand in
  // the onside range now.
  if (best == nullptr || best->y < low || best->y > high) return 0;
  LaunchPass(best, best_lead.heading, best_speed);
  puck_lockout_timer = kPassLockout;
  // A player with this or a higher request pending keeps the clip he has.
  if (requests < kRequestAfterPass) StartPassAnimation(best_lead.heading);
  PostPassEvent(core::kEvtPass, best_lead, 128);
  best->action_word = kReceiverFresh;
  return 1;
}

std::int32_t Player::AttackPassScore(std::int32_t h, std::int32_t d, std::int32_t low, std::int32_t high) {
  if (d >= ToFixed(5000)) return 0;
  // Kept behind the cheap length test because it may draw a random number and lock out an
  // opponent.
  if (!LaneOpen(*this, h, d, kPassLockout)) return 0;
  const std::int16_t end = EndOf(*this);
  std::int32_t score = (512 - Abs(AngleDelta(heading, h))) << 16;
  // Headings below 512 run toward +y and those above it toward -y, so this rewards passes toward
  // the attacked end.
  if ((end == 1 && h >= 513) || (end == 0 && h < 512)) score += ToFixed(60);
  // Best at 2000: a pass of 3000 loses 1000 / 32 and earns 93.75 of the 125.
  score += ToFixed(125) - (Abs(d - ToFixed(2000)) >> 5);
  const std::int32_t landing_y = LandingY(h, d);
  if (landing_y < low || landing_y > high) return 0;
  // The slot band in front of the net pays more, more again from across the ice.
  if (BeyondLine(landing_y, ToFixed(6300), end) && !BeyondLine(landing_y, ToFixed(8100), end)) {
    // These terms outweigh the rest, which come to at most 697. Landing at 7200 pays 1800, plus
    // 3600 within 1200 of the middle, or plus 1800 when a wider pass crosses to the other side.
    const std::int32_t ay = Abs(landing_y);
    score += ay / 4;
    const std::int32_t px = g_Puck != nullptr ? g_Puck->x : x;
    // A quarter turn added to the heading makes the sine a cosine, which gives the x part of the
    // pass.
    const std::int32_t landing_x =
        px + SinTimes(static_cast<std::int16_t>(MaskHeading(h + 256)), static_cast<std::int16_t>((d + 0x4000) >> 16));
    if (Abs(landing_x) >= ToFixed(1200)) {
      if ((landing_x < 0 && px > 0) || (landing_x > 0 && px < 0)) score += ay / 4;
    } else {
      score += ay / 2;
    }
  }
  return score;
}

std::int32_t Player::ForwardPassScore(std::int32_t h, std::int32_t d, std::int32_t low, std::int32_t high) {
  const std::int16_t end = EndOf(*this);
  RinkVector v;
  PolarToVector(v, h, d);
  const bool forward = end == 0 ? v.y > 0 : v.y < 0;
  // From behind the goal line he attacks, a pass in either direction is allowed, since play has to
  // come back out.
  const bool behind_goal = end == 0 ? y >= ToFixed(8601) : y < -ToFixed(8600);
  if (!forward && !behind_goal) return 0;
  if (d >= ToFixed(5000)) return 0;
  // An opponent let through by a goalie's pass is kept off the puck twice as long.
  if (!LaneOpen(*this, h, d, IsGoalie() ? 1350 : kPassLockout)) return 0;
  const std::int32_t py = g_Puck != nullptr ? g_Puck->y : y;
  const std::int32_t landing_y = py + v.y;
  if (landing_y < low || landing_y > high) return 0;
  // The score is the ground covered along the rink, so the longest pass up the ice wins and the
  // sideways part counts for nothing.
  return Abs(v.y);
}

// A plain yes or no without a random draw or lockout. A width of 0 skips the opponents and leaves
// only the length and onside tests.
std::int32_t Player::PassLaneClear(std::int32_t h, std::int32_t d, std::int32_t low, std::int32_t high,
                                   std::int32_t w) const {
  if (d >= ToFixed(6000)) return 0;
  if (w != 0) {
    if (const Team* other = play::Opponents(*this)) {
      for (const Player* o : other->on_ice) {
        const RegistryPair* pair = play::PairWithin(*this, o, d);
        if (pair != nullptr && Within(pair->heading, h, w)) return 0;
      }
    }
  }
  const std::int32_t landing_y = LandingY(h, d);
  return landing_y >= low && landing_y <= high ? 1 : 0;
}

std::int32_t Player::ScriptedPass() {
  if (!Carries(*this) || team == nullptr || g_GameController == nullptr || InNoPassBand(*this)) return 0;
  std::int32_t low = 0, high = 0;
  OnsideRangeFor(*this, low, high);
  const GameController& gc = *g_GameController;
  // At most two roles, from the play script's bytes.
  std::uint8_t roles[2];
  int count = 0;
  // Modes below 1 name no role; the loop then finds nobody and the pass is refused.
  if (gc.pass_mode >= 1) roles[count++] = gc.pass_first_role;
  if (gc.pass_mode == 2) roles[count++] = gc.pass_second_role;
  const bool to_partner = move_param == kShotToPartner;
  Player* chosen = nullptr;
  std::int32_t chosen_speed = 0;
  RinkPolar lead;
  // Takes the first role that works, not the better of two. Stopping there also keeps lead and the
  // chosen speed belonging to the same player.
  for (int i = 0; i < count && chosen == nullptr; ++i) {
    if (roles[i] >= kOnIceSlots) continue;
    Player* m = team->PlayerAtPosition(roles[i]);
    if (m == nullptr || m == this || m->requests >= kRequestHumanControl) continue;
    const std::int32_t d = play::DistanceOf(*this, m);
    if (d > ToFixed(8000)) continue;
    std::int32_t s = PassSpeedFor(d);
    std::int32_t width = 32;
    if (to_partner) {
      s += s / 2;
      // IsContact's fresh-shot rule needs more than 2765, so this value does not trigger it.
      g_Puck->shot_countdown = 2765;
      width = 0;
    }
    m->LeadPoint(lead, s, move_param);
    if (lead.length > ToFixed(500) && PassLaneClear(lead.heading, lead.length, low, high, width) != 0) {
      chosen = m;
      chosen_speed = s;
    }
  }
  if (chosen == nullptr) return 0;
  LaunchPass(chosen, lead.heading, chosen_speed);
  puck_lockout_timer = kPassLockout;
  chosen->action_word = kReceiverFresh;
  // The partner shoots at once, so this branch leaves out the passer's clip, his after-pass
  // request and the pass event.
  if (to_partner) {
    chosen->PrepareOneTimer(1);
    return 1;
  }
  StartPassAnimation(lead.heading);
  PostPassEvent(core::kEvtPass, lead, 160);
  return 1;
}

void Player::PostPassEvent(std::int32_t type, const RinkPolar& lead, std::int32_t kind) {
  using W = core::PassEvent;
  GameEvent* e = PostGameEvent(type, 0, g_Puck, 128);
  if (e == nullptr) return;
  e->slots[0] = roster_index;
  SetEventSide(e, side);
  SetEventControllers(e, this, nullptr);
  const bool end1 = EndOf(*this) != 0;
  std::int32_t from = 0, to = 0;
  // Without rink geometry both zones stay 0, and ClassifyPass reports the pass as unlisted.
  if (g_RinkGeometry != nullptr && g_Puck != nullptr) {
    RinkVector v;
    PolarToVector(v, lead.heading, lead.length);
    from = g_RinkGeometry->Classify(g_Puck->x, g_Puck->y);
    to = g_RinkGeometry->Classify(g_Puck->x + v.x, g_Puck->y + v.y);
    if (end1) {
      // Turns the zones round for the team attacking -y, so that one class table serves both ends.
      from = 23 - from;
      to = 23 - to;
    }
  }
  const std::int32_t up = end1 ? 768 : 256;
  // 0 is up the ice, 1 back, 2 across. For end 0, heading 300 is near 256 and gives 0, 800 is near
  // 768 and gives 1, and heading 0 gives 2.
  const std::int32_t direction = Within(lead.heading, up, 128) ? 0 : (Within(lead.heading, up + 512, 128) ? 1 : 2);
  SetPayloadWord(*e, W::kKind, static_cast<std::uint32_t>(kind));
  SetPayloadWord(*e, W::kClass, static_cast<std::uint32_t>(ClassifyPass(from, to)));
  SetPayloadWord(*e, W::kDirection, static_cast<std::uint32_t>(direction));
  SetPayloadWord(*e, W::kPasserHomeFlag, core::HomeFlag(side));
  SetPayloadWord(*e, W::kPasserId, PlayerId() & 0xFFFu);
}

std::uint16_t Player::ReceptionHeading() const {
  // Above this speed he keeps his heading rather than turning to receive.
  if (speed > ToFixed(53) || g_Puck == nullptr) return heading;
  const std::int32_t dx = g_Puck->x - x, dy = g_Puck->y - y;
  // A puck far up or down the rink, or more along it than across, makes him face straight across
  // toward its side.
  if (Abs(dy) > ToFixed(2000) || Abs(dy) > Abs(dx)) return dx > 0 ? 0 : 512;
  const bool h = play::Handedness(*this) != 0;
  const bool end1 = EndOf(*this) != 0;
  // Handedness picks between facing the puck's side and facing the attacked end. At end 0 with the
  // puck at higher x, that is 256 (up the ice) for handedness 1 and 0 (toward the puck) for 0.
  if (dx >= 0) return end1 ? (h ? 0 : 768) : (h ? 256 : 0);
  return end1 ? (h ? 768 : 512) : (h ? 512 : 256);
}

void Player::SetPassReception() { action = &Player::ReceivePassAction; }

// Glides on at his present speed and acts by distance: between 600 and 1800 he steers for the
// puck's predicted place, at 600 or less he tries to take it, and farther out he keeps his
// heading. The second half may ready a one-timer.
std::int32_t Player::ReceivePassAction() {
  base_speed = speed;
  desired_heading = heading;
  TurnFacing(2);
  if (g_Puck == nullptr) return 1;
  Puck& puck = *g_Puck;
  const std::int32_t d = play::DistanceOf(*this, &puck);
  if (d < ToFixed(1800)) {
    if (d > ToFixed(600)) {
      RinkVector ahead;
      puck.PredictPosition(ahead, 10);
      target_x = ahead.x;
      target_y = ahead.y;
      std::uint16_t h = 0;
      HeadingTo(h, x, y, ahead.x, ahead.y);
      target_facing = desired_heading = h;
      // Once the puck stops closing in, he is no longer its target.
      const std::uint16_t closing = static_cast<std::uint16_t>(d >> 16);
      // Compared in whole units with the last stored distance: 1200, then 1150, then 1160 releases
      // him at the third. The old value must be read before it is overwritten below.
      if (closing > action_word && puck.pass_target == this) puck.SetPassTarget(nullptr);
      action_word = closing;
    } else if (TryPickUpLoosePuck() != 0) {
      return 1;
    }
  }
  if (d >= ToFixed(2200)) return 1;
  if (team != nullptr) {
    for (const TeamController* c : team->controllers) {
      // With an active controller on the team, the one-timer is not prepared automatically.
      if (c != nullptr && c->active != 0) return 1;
    }
  }
  if (g_GameController != nullptr && (g_GameController->frame_counter & 1) != 0) return 1;
  std::int32_t to_slot = 0;
  // Measured to a point 6600 up the middle toward the attacked end; he must be within 2400 of it
  // and short of 8400.
  DistanceTo(to_slot, x, y, 0, EndOf(*this) == 0 ? ToFixed(6600) : -ToFixed(6600));
  if (to_slot < ToFixed(2400) && Abs(y) < ToFixed(8400)) PrepareOneTimer(0);
  return 1;
}

std::int32_t Player::TryPickUpLoosePuck() {
  if (g_Puck == nullptr) return 0;
  const Puck& puck = *g_Puck;
  if (puck.carrier != nullptr || puck.z >= ToFixed(200) || puck_lockout_timer > 0) return 0;
  std::int32_t reach = 0;
  if (team != nullptr && puck.controlling_team == team) {
    // The reach is longest when his own team controls the puck. Otherwise it alternates every four
    // frames: 200 for frames 0 to 3, 500 for frames 4 to 7.
    reach = 700;
  } else {
    const std::uint16_t frame = g_GameController != nullptr ? g_GameController->frame_counter : 0;
    reach = (frame & 4) != 0 ? 500 : 200;
  }
  const RegistryPair* pair = play::PairOf(*this, &puck);
  if (pair == nullptr || pair->distance >= ToFixed(reach)) return 0;
  std::int32_t stick = facing;
  // During a one-timer the stick is turned away from his facing, so the arc is centred on the
  // stick instead.
  if ((requests & kRequestOneTimer) != 0) stick += aim_offset;
  if (!Within(pair->heading, stick, 127)) return 0;
  TakePuck();
  return 1;
}

std::int32_t Player::AfterPassAction() {
  // The request lasts as long as his pass clip, whose end clears it. A clip that was
  // replaced before its end (the skating of the same frame picks its own) never ends:
  // he would glide on without deciding again, and never answer a line change.
  if (!InPassClip(current_action)) {
    requests &= ~kRequestAfterPass;
    return 1;
  }
  if (controller == nullptr) {
    if (IsGoalie()) base_speed = 0;
    return 1;
  }
  const input::Controller* device = controller->device;
  const bool slap = input::ButtonPressed(input::kButtonSlapShot, device, 1) != 0;
  // Only the player who made the pass can call for the receiver's one-timer, and only while the
  // pass is under way.
  if (slap && play::PassInFlight() && g_Puck->WasLastCarrier(this)) {
    Player* target = g_Puck->pass_target;
    // Leaves a receiver alone when the human-control bit or a higher one is set.
    if (target->requests < kRequestHumanControl) {
      target->PrepareOneTimer(0);
      return 23;
    }
  }
  if (IsGoalie() && !slap) return 22;
  BurstOff();
  return 1;
}

}  // namespace game
