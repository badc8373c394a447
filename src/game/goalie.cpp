// The goalie's play outside the save itself: where he stands in the crease, lateral
// moves across it, poke checks, pushing out towards a nearby opponent, playing,
// clearing or covering the puck he holds, going behind the net for a puck sent round
// the boards, his reactions at stoppages and icings, the action of a goalie a person
// steers, knocking him down, and his own movement. Values are written for the goal at
// -y; GoalieY and GoalieHeading turn them for a goalie defending +y.
#include <cstdint>

#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/goalie.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"

namespace game {

namespace {

// GoalieThink stores this in move_kind whenever GoalieChoosePosition returns nonzero, which also
// happens for a puck that is merely near. GoalieOnSaveAnim and the behind-the-net branch of
// GoalieChoosePosition set it back to 0.
constexpr std::int32_t kChallengeMove = 55;
constexpr std::int32_t kPushOutMove = 54;
// While one of these bits is set GoalieThink leaves his movement alone. The check bit also marks a
// lateral move and the shot windup bit a push out. The animation handlers at the end of the file
// clear them, so a new move needs both its bit here and a handler that drops it.
constexpr std::uint32_t kBusyRequests =
    kRequestPoke | kRequestGoalieCover | kRequestCheck | kRequestShotWindup | kRequestGoalieSave;

std::uint32_t Word() { return static_cast<std::uint32_t>(RandomNext()); }

bool Carries(const Player& g) { return g_Puck != nullptr && g_Puck->carrier == &g; }

bool Live() { return g_GameController != nullptr && g_GameController->situation == kSituationLivePlay; }

Team* Opponents(const Player& g) { return g.team != nullptr ? g_Teams[g.team->side ^ 1] : nullptr; }

// The limits come in the order x_min, y_max, x_max, y_min, and a position exactly on an edge
// counts as inside. CountPlayersInRect takes the same order.
bool Inside(const Actor& a, std::int32_t x_min, std::int32_t y_max, std::int32_t x_max, std::int32_t y_min) {
  return a.x >= x_min && a.x <= x_max && a.y >= y_min && a.y <= y_max;
}

// The person's stick or pad as a heading, -1 for none.
std::int32_t PadDirection(const Player& g) {
  DirectionInput dir;
  ReadControllerDirection(g.controller != nullptr ? g.controller->device : nullptr, dir, 0);
  return dir.heading < 0 ? -1 : MaskHeading(dir.heading);
}

bool ButtonDown(const Player& g, std::uint32_t button) {
  return g.controller != nullptr && input::ButtonPressed(button, g.controller->device, 1) != 0;
}

// A heading turned into the view from the goal at -y, for comparisons written there.
std::int32_t OwnEndDelta(const Player& g, std::int32_t from, std::int32_t to) {
  return AngleDelta(GoalieHeading(g, from), GoalieHeading(g, to));
}

}  // namespace

// A null team counts as 0, which the callers read as an empty area. All on-ice slots are looked
// at, the goalie's included.
std::int32_t CountPlayersInRect(std::int32_t x_min, std::int32_t y_max, std::int32_t x_max, std::int32_t y_min,
                                const Team* team) {
  if (team == nullptr) return 0;
  std::int32_t n = 0;
  for (const Player* p : team->on_ice) {
    if (p != nullptr && Inside(*p, x_min, y_max, x_max, y_min)) ++n;
  }
  return n;
}

// Without the puck he first tries to start a save and picks a position only if none began. With it
// he plays, covers or holds it. Movement comes last, and a busy request skips it.
std::int32_t Player::GoalieThink() {
  Puck* puck = g_Puck;
  if (puck == nullptr) return 1;
  std::int32_t challenge = 0;
  if (!Carries(*this)) {
    const std::int32_t started = timer0 > 0 ? 0 : GoalieTryStartSave(0);
    if (started == 0) {
      challenge = GoalieChoosePosition();
      if (challenge != 0) move_kind = kChallengeMove;
    }
  } else {
    // A pass made here ends the call, so a puck that has just left him is neither covered nor
    // held. When GoaliePlayPuck covers the puck it returns 0 instead, so the holding below still
    // runs and the cover request then stops the movement.
    if (possession_timer == 0 && GoaliePlayPuck() != 0) return 1;
    GoalieDecideCover();
    target_x = 0;
    target_y = GoalieY(*this, -ToFixed(8340));
    target_facing = GoalieHeading(*this, 256);
    if (g_GameController != nullptr) g_GameController->GoalieHoldsPuck();
  }
  GoalieHandleLoosePuck();
  if ((requests & kBusyRequests) == 0) {
    const std::int32_t saved_limit = speed_limit;
    // The limit is lowered only for this call and restored below, since other actions read it too.
    // The shift drops the fraction: a base top speed of 32.5 counts as 32 and gives a limit of 31.
    if (challenge != 0) speed_limit = ToFixed(base_top_speed >> 16) / 32 * 31;
    if (current_action == AC_SKATE_CASUAL_GOALIE) {
      if (NearTargetWide()) {
        // He has arrived: both the actual and the wanted speed go to zero, or the skating would
        // carry on under the crouch clip.
        speed = base_speed = 0;
        SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
        move_kind = 0;
      } else {
        SteerToTarget();
        GoalieMoveToTarget(1, 0);
      }
    } else {
      GoalieMoveToTarget(0, challenge);
    }
    speed_limit = saved_limit;
  }
  return 1;
}

// Sets the target point, the second target and the facing from where the puck is and will be. The
// result is 1 for a challenge or a puck nearer than 1600, else 0, and GoalieThink turns a 1 into
// the challenge move and faster skating.
std::int32_t Player::GoalieChoosePosition() {
  Puck* puck = g_Puck;
  GameController* gc = g_GameController;
  if (puck == nullptr || team == nullptr) return 0;
  // His end, read once: the values below are written for the goal at -y.
  const bool end1 = team->end_flag != 0;
  const RinkPolar to_puck = PolarBetween(*this, *puck);
  const std::int32_t h = to_puck.heading;
  const std::int32_t d = to_puck.length;
  RinkVector ahead;
  // The look-ahead shrinks as the difficulty rises: 13 at difficulty 0, 9 at difficulty 2. Across
  // the ice the full prediction is used, but m lies halfway between the present and the predicted
  // y.
  puck->PredictPosition(ahead, 13 - 2 * SimDifficulty());
  const std::int32_t px = ahead.x;
  const std::int32_t m = (puck->y + ahead.y) / 2;
  if (gc != nullptr) gc->goalie_post_flag = 0;
  // The play is up ice: back to the home point, watching it.
  if (EndY(end1, puck->y) > 0 &&
      (puck->carrier != nullptr || puck->LastCarrierSideIs(team) || Abs(AngleDelta(puck->heading, h - 512)) > 16)) {
    second_target_x = target_x = 0;
    second_target_y = target_y = EndY(end1, -ToFixed(7600));
    target_facing = MaskHeading(h);
    return 0;
  }
  // The angle a is signed and 0 when the puck is straight up ice. The depth is measured from 8400
  // and is negative behind that line: for the goal at -y, m = -8000 gives 400 and m = -9100 gives
  // -700.
  const std::int32_t a = AngleDelta(EndHeading(end1, 256), h);
  const std::int32_t depth = EndY(end1, m) + ToFixed(8400);
  // Challenge a carrier coming round the net.
  std::int32_t challenge = 0;
  const Player* carrier = puck->carrier;
  if (carrier != nullptr && puck->controlling_team != team) {
    const std::int32_t apx = Abs(px), am = Abs(m);
    const std::int32_t ch = carrier->heading;
    // Heading 0 points to +x and 512 to -x, so this asks whether the carrier is skating outwards
    // on the side where the puck is. A heading of exactly 256 or 768 counts as neither.
    const bool around = (puck->x < 0 && ch > 256 && ch < 768) || (puck->x > 0 && (ch < 256 || ch > 768));
    if (apx > ToFixed(400) && apx < ToFixed(1500) && am > ToFixed(8000) && am < ToFixed(9200) && around) {
      challenge = 1;
      if (apx > ToFixed(500) && am > ToFixed(8100) && gc != nullptr) gc->goalie_post_flag = 1;
    }
  }
  // Depth: on the goal line for a puck at it, else out by an eighth of its depth.
  const std::int32_t home_y = depth < ToFixed(200) ? -ToFixed(8430) : -(ToFixed(8400) - depth / 8);
  second_target_y = target_y = EndY(end1, home_y);
  // How far across the crease he may go.
  std::int32_t bound = ToFixed(450);
  // Narrows the reach in proportion to the angle, and only until move_kind has become the
  // challenge. At a = 128 the first term is 450 * 128 / 256 = 225, while the second adds just a
  // sixteenth of px / d. The products need 64 bits, as 450 in 16.16 times 255 no longer fits in
  // 32, and the divisor guards against a distance of 0.
  if (challenge != 0 && move_kind != kChallengeMove && Abs(a) < 256 && Abs(puck->x) < ToFixed(2400)) {
    const std::int64_t divisor = d != 0 ? std::int64_t{16} * d : 1;
    const std::int64_t narrow = std::int64_t{ToFixed(450)} * Abs(a) / 256 + (std::int64_t{Abs(px)} << 16) / divisor;
    if (narrow < bound) bound = static_cast<std::int32_t>(narrow);
  }
  const bool saving = (requests & kRequestGoalieSave) != 0;
  // The poke check is tried only within 800 and outside a save. If it starts, it has already set
  // its own target, so the lateral target must not overwrite it.
  const auto fast_puck = [&] {
    if (saving || d >= ToFixed(800) || GoalieTryPokeCheck(d, px, ahead.y) == 0)
      GoalieSetLateralTarget(bound, px, depth);
  };
  if (carrier == nullptr && Live()) {
    if (puck->speed < ToFixed(10)) {
      // A slow loose puck nearer than 600 and not far behind the line is fetched: he goes to the
      // puck itself rather than to a place in the crease.
      if (depth <= -ToFixed(400) || d >= ToFixed(600)) {
        GoalieSetLateralTarget(bound, px, depth);
      } else {
        target_x = px;
        target_y = m;
      }
    } else {
      fast_puck();
    }
  } else if (puck->controlling_team != team) {
    fast_puck();
  } else {
    GoalieSetLateralTarget(bound, px, depth);
  }
  // Facing.
  const GoalNet* net = team->GetOwnNet();
  // This far from his net he faces the way he skates, and the puck no longer decides his facing.
  if (net != nullptr && DistanceBetween(*this, *net) >= ToFixed(1900)) {
    target_facing = desired_heading;
    return challenge;
  }
  if (puck->shot_countdown > 0) {
    if (!puck->LastCarrierSideIs(team)) {
      // He looks back along the puck's path, and only if that direction points up ice from his
      // goal. Otherwise, and for a puck last carried by his own side, target_facing keeps its
      // earlier value.
      const std::int32_t u = MaskHeading(puck->heading - 512);
      if (end1 ? u > 512 : u < 512) target_facing = static_cast<std::uint16_t>(u);
    }
  } else if (depth < -ToFixed(600)) {
    target_facing = EndHeading(end1, puck->x < 0 ? 496 : 16);
    if (move_kind == kChallengeMove) move_kind = 0;
  } else {
    const std::int32_t own = EndHeading(end1, h);
    // Above 512 the puck is behind him. He then looks almost along the goal line, 16 units to the
    // up-ice side of it, instead of turning into his net.
    if (own > 512) {
      target_facing = EndHeading(end1, own <= 768 ? 496 : 16);
    } else {
      // Close in he turns only half of the way from straight up ice to the puck. For the goal at
      // -y, h = 356 gives a = 100 and a facing of 306.
      target_facing = MaskHeading(d < ToFixed(600) ? h - a / 2 : h);
    }
  }
  if (challenge != 0) return 1;
  return d < ToFixed(1600) ? 1 : 0;
}

// Turns the predicted x into a place across the crease, with bound as the furthest he goes to
// either side. GoalieChoosePosition must have set target_y before, because the level test compares
// against it.
void Player::GoalieSetLateralTarget(std::int32_t bound, std::int32_t px, std::int32_t depth) {
  const Puck* puck = g_Puck;
  if (puck == nullptr) return;
  if (depth < -ToFixed(600)) {
    // The puck is behind the goal line: hug the post on its side.
    const bool level = Abs(y - target_y) < ToFixed(100);
    if (puck->x >= 0) {
      // The slide starts only from the far side of the crease: with bound at 450, when x is below
      // -250. He must also be within 100 of the target depth, since the move runs across the
      // crease.
      if (x < ToFixed(200) - bound && level) GoalieStartLateral(0);
      target_x = second_target_x = bound;
    } else {
      if (x > bound - ToFixed(200) && level) GoalieStartLateral(512);
      target_x = -bound;
    }
  } else {
    // While hold is true a predicted crossing of the bound is not enough; the puck itself must be
    // past it. With a bound of 450, px = -500 and the puck at -300, the old target stays.
    const bool hold = puck->blue_line_code == 1 || move_kind == kChallengeMove;
    if (px < -bound) {
      if (!(hold && puck->x >= -bound)) target_x = second_target_x = -bound;
    } else if (px > bound) {
      if (!(hold && puck->x <= bound)) target_x = second_target_x = bound;
    } else {
      // Within the bound he covers half of the puck's offset, so a predicted x of 300 puts him at
      // 150.
      target_x = second_target_x = px / 2;
    }
  }
  if (NearTarget() && (requests & kRequestGoalieSave) == 0) GoalieFindPushOutTarget();
}

std::int32_t Player::GoalieTryPokeCheck(std::int32_t, std::int32_t px, std::int32_t py) {
  const Puck* puck = g_Puck;
  if (puck == nullptr) return 0;
  // Only a low, fairly slow puck off the middle is poked at. The predicted point must also be more
  // than 600 away and within 128 units, an eighth of a turn, of his facing.
  if (puck->z > ToFixed(100) || puck->speed > ToFixed(53) || Abs(puck->x) <= ToFixed(250)) return 0;
  RinkPolar to_point;
  PolarFromTo(to_point, x, y, px, py);
  if (to_point.length > ToFixed(600) && Abs(AngleDelta(facing, to_point.heading)) <= 128) {
    target_x = px;
    target_y = py;
    SetAnimState(AC_CHECK_POKE_GOALIE, 0, 1, 1.0f);
    requests |= kRequestPoke;
    return 1;
  }
  return 0;
}

// Takes 0 for a slide to +x and 512 for one to -x. The clip depends on the facing he had, so
// facing is squared up ice only after the choice. GoalieOnMoveAnim clears the check bit again.
void Player::GoalieStartLateral(std::int32_t side_heading) {
  const std::int32_t own = GoalieHeading(*this, facing);
  const bool left_right = (side_heading == 0 && own <= 256) || (side_heading == 512 && own >= 256);
  SetAnimState(left_right ? AC_LATERAL_LEFT_RIGHT_GOALIE : AC_LATERAL_RIGHT_LEFT_GOALIE, 0, 1, 1.0f);
  requests |= kRequestCheck;
  facing = GoalieHeading(*this, 256);
}

std::int32_t Player::GoalieLateralAction() {
  GoalieMoveToTarget(0, 0);
  if (team != nullptr) {
    // The heading runs from the net to him, so he keeps his back to the net all the way across.
    if (const GoalNet* net = team->GetOwnNet()) target_facing = PolarBetween(*net, *this).heading;
  }
  return 1;
}

std::int32_t Player::GoaliePokeCheckAction() {
  GoalieMoveToTarget(0, 0);
  if (g_Puck != nullptr) target_facing = PolarBetween(*this, *g_Puck).heading;
  PokeContact(1);
  return 1;
}

// Looks for an opponent to move away while his own team controls the puck more than 2000 from him.
// The first matching slot is taken, not the nearest opponent.
void Player::GoalieFindPushOutTarget() {
  const Puck* puck = g_Puck;
  const Team* opponents = Opponents(*this);
  if (puck == nullptr || opponents == nullptr || puck->controlling_team != team) return;
  if (DistanceBetween(*this, *puck) <= ToFixed(2000)) return;
  for (std::int32_t s = 0; s < kOnIceSlots; ++s) {
    Player* p = opponents->on_ice[s];
    if (p == nullptr) continue;
    // The heading only for those near enough: most pairs' headings are never needed.
    if (DistanceBetween(*this, *p) >= ToFixed(500)) continue;
    const std::int32_t delta = OwnEndDelta(*this, facing, PolarBetween(*this, *p).heading);
    // Only opponents on one side of his facing qualify. In the view from the goal at -y, with a
    // facing of 256, an opponent at heading 200 gives -56 and is taken, while one at 300 gives 44
    // and is not, nor is one dead ahead.
    if (delta >= -255 && delta <= -1) {
      GoalieStartPushOut(s, p);
      return;
    }
  }
}

void Player::GoalieStartPushOut(std::int32_t opponent_slot, Player* opponent) {
  push_out_slot = opponent_slot;
  push_out_player = opponent;
  const std::uint16_t to = PolarBetween(*this, *opponent).heading;
  target_facing = heading = desired_heading = to;
  SetAnimState(AC_PUSH_OUT_OF_CREASE_GOALIE, 0, 1, 1.0f);
  speed = speed_limit / 4;
  requests = (requests & ~(kRequestPoke | kRequestCheck)) | kRequestShotWindup;
  move_kind = kPushOutMove;
}

std::int32_t Player::GoaliePushOutAction() {
  const Team* opponents = Opponents(*this);
  Player* opponent = nullptr;
  if (opponents != nullptr && push_out_slot >= 0 && push_out_slot < kOnIceSlots) {
    // The slot is read anew on each call, so the move follows whoever stands in it now and ends
    // when it is empty.
    opponent = opponents->on_ice[push_out_slot];
  }
  std::int32_t d = 0;
  if (opponent != nullptr) d = DistanceBetween(*this, *opponent);
  if (move_kind != kPushOutMove || opponent == nullptr || d >= ToFixed(800) || d <= ToFixed(400)) {
    move_kind = 0;
    // The smallest speed above zero all but stops him, yet keeps the steering branch of
    // GoalieTurnAndMove active, which asks for base_speed > 0. The windup request stays until the
    // clip's handler drops it.
    base_speed = 1;
    return 1;
  }
  target_facing = heading = desired_heading = PolarBetween(*this, *opponent).heading;
  base_speed = speed_limit / 4;
  return 1;
}

// Sets only the wanted heading and speed, apart from the push-off and the way round the net;
// GoalieTurnAndMove does the moving. A nonzero face also updates the stance clip, and a nonzero
// fast doubles the wanted speed.
void Player::GoalieMoveToTarget(std::int32_t face, std::int32_t fast) {
  if (SteerAroundNet() == 1) {
    base_speed = speed_limit / 8 * 7;
    heading = desired_heading;
  } else {
    RinkVector ahead;
    PredictPosition(ahead, 8);
    RinkPolar to_target;
    PolarFromTo(to_target, ahead.x, ahead.y, target_x, target_y);
    desired_heading = to_target.heading;
    // The wanted speed falls with the distance, so he slows as he arrives: 160 units away it is
    // 10, or 20 when fast. It is measured from his predicted position, which makes him ease off
    // early.
    std::int32_t wanted = to_target.length / (fast != 0 ? 8 : 16);
    if (wanted > speed_limit || wanted < 0) {
      wanted = speed_limit;
      // Far across and slow: turn at once and push off.
      if (Abs(target_x - x) > ToFixed(200) && speed < speed_limit / 2) {
        heading = desired_heading;
        speed += speed_limit / 2;
      }
    }
    // A wish this small becomes a full stop, so he does not creep around the target.
    if (wanted < 2 * acceleration) wanted = 0;
    base_speed = wanted;
  }
  if (face != 0) GoalieUpdateStanceAnimation(0);
}

// Brings speed and heading towards base_speed and desired_heading, then turns the body and moves.
// Facing is separate from heading, which lets him slide sideways while watching the puck.
std::int32_t Player::GoalieTurnAndMove() {
  const std::int32_t ticks = g_FrameTicks;
  const std::int32_t diff = AngleDelta(heading, desired_heading);
  const std::int32_t e = Abs(diff);
  if ((e > 8 || base_speed != speed) && base_speed > 0) {
    if (e < 470) {
      RinkPolar motion;
      // The acceleration is added as a vector to his motion, so a sharp turn costs speed by
      // itself. If the sum is faster than wanted, a quarter is taken off.
      AddPolar(motion, heading, speed, desired_heading, acceleration * ticks);
      heading = motion.heading;
      speed = motion.length;
      if (speed > base_speed) speed = speed / 4 * 3;
    } else {
      // Turning back: brake, and turn a quarter once stopped.
      speed -= 2 * acceleration * ticks;
      if (speed <= 0) {
        speed = 0;
        // Near a half turn the vectors would mostly cancel, so he stops first and then turns a
        // quarter, to a side picked by the parity of the difference. A difference of 500 leaves
        // 268 and one of 501 leaves 245, both small enough for the branch above.
        heading = MaskHeading(heading + ((diff & 1) != 0 ? 256 : -256));
      }
    }
  }
  if (speed > speed_limit) {
    speed = speed_limit;
  } else if (speed > base_speed) {
    speed -= acceleration * ticks;
    if (speed < 0) speed = base_speed;
  }
  const std::int32_t turn = AngleDelta(facing, target_facing);
  // The body turns at most 42 units a call, whatever the tick count: a difference of 100 takes
  // steps of 42, 42 and 16.
  facing = MaskHeading(facing + (turn > 42 ? 42 : (turn < -42 ? -42 : turn)));
  Move(ticks);
  return 1;
}

// Returns 1 only if a pass was made. The order matters: freezing for a tired line comes before the
// forward pass, and clearing up a lane is the last resort.
std::int32_t Player::GoaliePlayPuck() {
  const Team* opponents = Opponents(*this);
  if (team == nullptr) return 0;
  // A tired line: freeze the puck for a change.
  const bool line_changes = core::g_GameSetup != nullptr && core::g_GameSetup->line_change != 0;
  if (line_changes && Live() && team->AverageSlotFatigue(0, 5) > g_LineFatigueLimit) {
    GoalieCoverPuck();
    return 0;
  }
  if (Abs(y) <= ToFixed(8400) && SearchPass(&Player::ForwardPassScore) != 0) return 1;
  // Clear up one of three lanes of his end.
  std::uint32_t k = 3;
  while (k == 3) k = Word() & 3;
  const std::int32_t third = ToFixed(9800) / 3;
  const std::int32_t x_min = -ToFixed(4900) + static_cast<std::int32_t>(k) * third;
  const std::int32_t x_max = x_min + third;
  const bool end1 = GoalieEnd(*this) != 0;
  const std::int32_t y_min = end1 ? ToFixed(2800) : -ToFixed(8600);
  const std::int32_t y_max = end1 ? ToFixed(8600) : -ToFixed(2800);
  if (CountPlayersInRect(x_min, y_max, x_max, y_min, opponents) >= 2) return 0;
  for (std::int32_t s = 0; s < 5; ++s) {
    Player* mate = team->on_ice[s];
    if (mate == nullptr || (mate->requests & (kRequestKnockedDown | kRequestInjured)) != 0) continue;
    if (!Inside(*mate, x_min, y_max, x_max, y_min)) continue;
    // The box around him and the mate, 400 wider on every side, must hold no opponent. From (0,
    // -8400) to a mate at (1000, -5000) it spans x -400 to 1400 and y -8800 to -4600.
    std::int32_t cx0 = (mate->x < x ? mate->x : x) - ToFixed(400);
    std::int32_t cx1 = (mate->x < x ? x : mate->x) + ToFixed(400);
    if (cx1 - cx0 < ToFixed(800)) {
      cx0 -= ToFixed(600);
      cx1 += ToFixed(600);
    }
    const std::int32_t cy0 = (mate->y < y ? mate->y : y) - ToFixed(400);
    const std::int32_t cy1 = (mate->y < y ? y : mate->y) + ToFixed(400);
    if (CountPlayersInRect(cx0, cy1, cx1, cy0, opponents) != 0) continue;
    // The first mate with a free lane settles the matter; if this pass fails, no other mate is
    // tried.
    return PassTo(*mate, kPassByLane) != 0 ? 1 : 0;
  }
  return 0;
}

void Player::GoalieDecideCover() {
  if (!Live() || Abs(y) >= ToFixed(8500)) return;
  const Team* opponents = Opponents(*this);
  if (opponents == nullptr) return;
  std::int32_t n = 0;
  for (std::int32_t s = 0; s < 5; ++s) {
    const Player* p = opponents->on_ice[s];
    if (p != nullptr && DistanceBetween(*this, *p) < ToFixed(700)) ++n;
  }
  // Three opponents within 700 always make him cover. A single one does so on draws 0 to 2 out of
  // 32, and the random number is drawn only in that case.
  if (n >= 3 || (n == 1 && (Word() & 31) <= 2)) GoalieCoverPuck();
}

void Player::GoalieCoverPuck() {
  requests |= kRequestGoalieCover;
  if (g_GameController != nullptr) g_GameController->goalie_hold = 3072;
  SetAnimState(current_action == AC_CROUCH_GOALIE ? AC_SMOTHER_FROM_CROUCH_GOALIE : AC_SMOTHER_GOALIE, 0, 1, 1.0f);
}

// He brakes on every call and keeps the cover while he carries the puck and the situation is not
// yet puck held. Losing the puck or reaching that situation starts the recovery clip, whose
// handler drops the cover request.
std::int32_t Player::GoalieCoverAction() {
  base_speed = 0;
  speed -= 538368;  // 8.21484375 a call
  if (speed < 0) speed = 0;
  GameController* gc = g_GameController;
  if (current_action != AC_SMOTHER_RECOVER_GOALIE && Carries(*this)) {
    if (gc != nullptr) {
      const bool clip_ended = anim_controller != nullptr && anim_controller->last_result == kAnimStepEnded;
      // Once the smother clip has ended, a hold below 4711 is raised to 4916, on each call that
      // finds it so low.
      if (clip_ended && gc->goalie_hold < 4711) gc->goalie_hold = 4916;
      gc->GoalieHoldsPuck();
      if (gc->situation != kSituationPuckHeld) return 1;
    } else {
      return 1;
    }
  }
  SetAnimState(AC_SMOTHER_RECOVER_GOALIE, 0, 1, 1.0f);
  return 1;
}

// For the goalie the stoppage bit marks that he is going after the puck. GoalieGoAfterPuckAction
// takes it off again.
void Player::GoalieSetGoAfterPuck() { requests |= kRequestStoppage; }
void Player::GoalieClearGoAfterPuck() { requests &= ~kRequestStoppage; }

void Player::GoalieConsiderPuckBehindNet() {
  const Puck* puck = g_Puck;
  const GameController* gc = g_GameController;
  if (puck == nullptr || team == nullptr || (requests & kRequestGoalieReaction) != 0) return;
  // Only a puck wide of 2300 and travelling within 44 units of straight towards his end is worth
  // leaving the crease for. After that, a single opponent in the zone is enough to keep him home.
  if (Abs(puck->x) <= ToFixed(2300) || Abs(AngleDelta(puck->heading, GoalieHeading(*this, 768))) > 44) return;
  const bool end1 = GoalieEnd(*this) != 0;
  const std::int32_t zone_min = end1 ? ToFixed(2800) : -ToFixed(10000);
  const std::int32_t zone_max = end1 ? ToFixed(10000) : -ToFixed(2800);
  if (CountPlayersInRect(-ToFixed(4900), zone_max, ToFixed(4900), zone_min, Opponents(*this)) != 0) return;
  const bool icing_on = core::g_GameSetup != nullptr && core::g_GameSetup->icing != 0;
  // An icing needs the option on, a last touch by the other team from its side of centre, and his
  // own team without an advantage in men.
  const bool icing_possible = icing_on && gc != nullptr && GoalieY(*this, gc->last_touch_y) >= 0 &&
                              gc->last_touch_team != static_cast<std::int32_t>(team->side) && team->manpower < 1;
  if (icing_possible) {
    // Leave an icing alone unless an opponent is the deepest skater.
    const Actor* deepest = nullptr;
    if (g_ObjectRegistry != nullptr)
      deepest = end1 ? g_ObjectRegistry->LeadingSkater() : g_ObjectRegistry->TrailingSkater();
    if (deepest == nullptr || deepest->kind != kKindPlayer) return;
    // With his own team's skater deepest he stays. He also stays when no skater is found, as the
    // check above returns first.
    if (deepest->GetContactFacts().side == static_cast<std::int32_t>(team->side)) return;
  }
  GoalieSetGoAfterPuck();
}

std::int32_t Player::GoalieGoAfterPuckAction() {
  const Puck* puck = g_Puck;
  if (puck == nullptr || puck->carrier != nullptr || controller != nullptr) {
    GoalieClearGoAfterPuck();
    return 1;
  }
  // Up to a speed of 39 he goes to the puck itself. A faster one he meets behind the net, at x
  // 1400 on the side he is already on.
  if (puck->speed <= ToFixed(39)) {
    target_x = puck->x;
    target_y = puck->y;
  } else {
    target_x = x < 0 ? -ToFixed(1400) : ToFixed(1400);
    target_y = GoalieY(*this, -ToFixed(10000));
  }
  GoalieMoveToTarget(1, 0);
  // This must follow GoalieMoveToTarget, which sets its own base_speed; the chase goes at half the
  // limit whatever the distance.
  base_speed = speed_limit / 2;
  target_facing = desired_heading;
  return 1;
}

// move_kind selects the reaction. Kind 32 returns from inside its case, while the others go on to
// the facing at the end. GoalieOnSignalAnim finishes the clips started here.
std::int32_t Player::GoalieReactionAction() {
  GameController* gc = g_GameController;
  const std::uint16_t situation = gc != nullptr ? gc->situation : kSituationLivePlay;
  switch (move_kind) {
    case 29: {
      // Play the icing: wait, signalling it when the computer steers him.
      base_speed = 0;
      if (controller != nullptr) {
        const std::int32_t d = PadDirection(*this);
        if (d < 0) {
          desired_heading = target_facing = heading;
        } else {
          desired_heading = target_facing = static_cast<std::uint16_t>(d);
        }
      }
      if (current_action != AC_SIGNAL_ICING_GOALIE && current_action != AC_SIGNAL_ICING_RECOVER_GOALIE) {
        const bool icing = gc != nullptr && (gc->pending_calls & kPendingIcing) != 0 && controller == nullptr;
        SetAnimState(icing ? AC_SIGNAL_ICING_GOALIE : AC_CROUCH_GOALIE, 0, 1, 1.0f);
      }
      break;
    }
    case 30:
      if (current_action == AC_CROUCH_GOALIE) {
        SetAnimState(AC_SLAM_STICK_GOALIE, 0, 1, 1.0f);
        base_speed = 0;
      }
      break;
    case 31:
      requests = (requests & ~kRequestGoalieReaction) | kRequestGoToFaceoff;
      break;
    case 32:
      if (current_action == AC_SCRAPE_GOALIE || current_action == AC_STRETCH_GOALIE) return 1;
      if (current_action == AC_TRANS_DOWN_TO_STAND_GOALIE || current_action == AC_TRANS_STAND_TO_DOWN_GOALIE) {
        // A new spot is drawn only after the lockout timer has run out. It lies 200 to 500 from
        // the middle, on the other side from where he stands.
        if (puck_lockout_timer == 0) {
          const std::int32_t off = ToFixed(100 * (2 + static_cast<std::int32_t>(Word() & 3)));
          target_x = x >= 0 ? -off : off;
        }
        GoalieMoveToTarget(0, 0);
        return 1;
      }
      switch (situation) {
        case 4:
          if (current_action == AC_CROUCH_GOALIE) {
            requests = (requests & ~kRequestGoalieReaction) | kRequestGoToFaceoff;
          }
          break;
        case 8:
        case 16:
        case 32:
        case 64:
        case 128:
        case 256:
        case 512:
        case 2048:
          requests &= ~kRequestGoalieReaction;
          // The reaction ends here, and he is sent to the faceoff unless he is already due to
          // leave the ice.
          if ((requests & kRequestLeaveIce) == 0) requests |= kRequestGoToFaceoff;
          break;
        case 8192:
          SetAnimState((Word() & 1) == 0 ? AC_STRETCH_GOALIE : AC_SCRAPE_GOALIE, 0, 1, 1.0f);
          break;
        default:
          break;
      }
      return 1;
    default:
      requests &= ~kRequestGoalieReaction;
      break;
  }
  // He turns diagonally up ice and towards the middle: for the goal at -y, 384 when he stands on
  // the +x side and 128 on the other.
  target_facing = GoalieHeading(*this, x >= 0 ? 384 : 128);
  return 1;
}

// During a stoppage he waits until both teams have stopped and the stoppage clock is down to 1,
// and only then gets GoalieThink back as his action. In live play or faceoff preparation the wait
// is skipped.
void Player::GoalieStoppageBehaviour() {
  const GameController* gc = g_GameController;
  const std::uint16_t situation = gc != nullptr ? gc->situation : kSituationLivePlay;
  const bool play_on = situation == kSituationLivePlay || (situation & kSituationFaceoffPreparation) != 0;
  if (!play_on) {
    bool all_stopped = true;
    for (const Team* t : g_Teams) {
      if (t != nullptr && !t->AllStopped()) all_stopped = false;
    }
    const bool clock_shows =
        gc != nullptr && gc->stoppage_clock != nullptr && gc->stoppage_clock->GetValue() > ToFixed(1);
    if (!all_stopped || clock_shows) {
      // On about one call in 128 the waiting turns into reaction 32. The lockout timer set with it
      // delays the first wandering target in GoalieReactionAction.
      if ((Word() & 127) == 0) {
        puck_lockout_timer = 6144;
        move_kind = 32;
        requests |= kRequestGoalieReaction;
      }
      return;
    }
  }
  if (current_action != AC_TRANS_DOWN_TO_STAND_GOALIE && current_action != AC_TRANS_STAND_TO_DOWN_GOALIE) {
    action = &Player::GoalieThink;
  }
}

// The save is still tried for him before any button is read. The result is normally 1, but the
// pass button without the puck returns the switch-player request for the caller to act on.
std::int32_t Player::GoalieHumanAction() {
  const bool carries = Carries(*this);
  if (!carries) {
    if (timer0 <= 0 && GoalieTryStartSave(0) != 0) return 1;
    if (ButtonDown(*this, input::kButtonPass)) return kRequestSwitchPlayer;
  } else {
    if (g_GameController != nullptr) g_GameController->GoalieHoldsPuck();
    if (ButtonDown(*this, input::kButtonWristShot)) {
      GoalieCoverPuck();
      return 1;
    }
    if (ButtonDown(*this, input::kButtonPass)) {
      // The kind a carrier's pass button gives; standing still he aims along his facing.
      const bool simple_pass = controller->assist_c != 0;
      if (speed == 0) desired_heading = target_facing;
      if (HumanPass(simple_pass ? kPassByLane : kPassFlat) != 0) {
        base_speed = 0;
        speed /= 2;
        return 1;
      }
    }
  }
  std::int32_t d = PadDirection(*this);
  if (d < 0) {
    base_speed = 0;
    desired_heading = heading;
  } else if (!carries) {
    desired_heading = static_cast<std::uint16_t>(d);
    base_speed = speed_limit;
    const bool out = BeyondLine(y, -ToFixed(6000), static_cast<std::int16_t>(GoalieEnd(*this)));
    target_facing = out || g_Puck == nullptr ? static_cast<std::uint16_t>(d) : PolarBetween(*this, *g_Puck).heading;
  } else {
    // Never steer the puck into his own net from the crease.
    const std::int32_t ay = Abs(y);
    const bool crease = ay >= ToFixed(7700) && ay <= ToFixed(8600) && Abs(x) < ToFixed(1000);
    // Subtracting from 1024 flips the up-ice part of the heading and keeps the sideways part: at
    // the -y end 700 becomes 324.
    if (crease && ((y < 0 && d > 512) || (y > 0 && d < 512))) d = MaskHeading(1024 - d);
    desired_heading = static_cast<std::uint16_t>(d);
    base_speed = speed_limit_puck;
    target_facing = static_cast<std::uint16_t>(d);
  }
  GoalieUpdateStanceAnimation(0);
  return 1;
}

// Runs on the player who hits; the goalie is the one hit. A direction index below 3 does nothing
// at all.
void Player::GoalieKnockDown(std::int32_t, std::int32_t direction_index, Player& goalie, std::int32_t hit_heading) {
  if (direction_index < 3) return;
  Puck* puck = g_Puck;
  const bool had_puck = puck != nullptr && puck->carrier == &goalie;
  if (had_puck) {
    puck->SetCarrier(nullptr, nullptr);
    puck->SetHeading(hit_heading);
    // The freed puck leaves along the hit at the mean of both speeds, so 20 and 10 give 15.
    // had_puck was read before the release because the penalty roll below still needs it.
    puck->speed = puck->base_speed = (speed + goalie.speed) / 2;
    goalie.puck_lockout_timer = 2048;
  }
  if (team != nullptr && goalie.team != nullptr && team != goalie.team && g_GameController != nullptr &&
      g_GameController->PenaltyRoll(entry, move_kind, had_puck, ToFixed(2000))) {
    team->AssessPenalty(entry, 8);
  }
  AddTemper(80);
  // Old requests are cleared before the knock-down bit is set, so the mask cannot take that bit
  // away again. GoalieOnMoveAnim removes it when the clip is done.
  goalie.requests &= 0xFF826BFFu;
  goalie.timer0 = 0;
  goalie.SetAnimState(AC_CHECKED_BACK_GOALIE, 0, 1, 1.0f);
  goalie.spin_rate = 0;
  goalie.requests |= kRequestKnockedDown;
}

void ConsiderPuckBehindNet(Player& goalie) { goalie.GoalieConsiderPuckBehindNet(); }

}  // namespace game

namespace game {

// The goalie's animation handlers: a result of kAnimStepEnded is the clip's end,
// kAnimStepEvent its event frame.

void Player::GoalieUpdateStanceAnimation(int result) {
  const std::int32_t d = Abs(AngleDelta(target_facing, desired_heading));
  const std::int32_t e = Abs(AngleDelta(heading, desired_heading));
  std::int32_t next = current_action;
  switch (current_action) {
    case AC_CROUCH_GOALIE:
    case AC_SKATE_FORWARD_SLOW_GOALIE:
    case AC_STOP_SNOWPLOW_GOALIE:
      // Setting off: the push from the crouch.
      if (d < 64 && (base_speed - speed > ToFixed(15) || (speed > ToFixed(15) && e < 256))) {
        motion_class = 4;
        next = AC_TRANS_CROUCH_TO_SKATE;
      }
      break;
    case AC_SKATE_CASUAL_GOALIE:
      if (base_speed < ToFixed(10) && speed < ToFixed(10)) {
        motion_class = 5;
        next = AC_TRANS_SKATE_TO_CROUCH;
      }
      break;
    case AC_TRANS_CROUCH_TO_SKATE:
      if (result == kAnimStepEnded) {
        motion_class = 3;
        next = AC_SKATE_CASUAL_GOALIE;
      }
      break;
    case AC_TRANS_SKATE_TO_CROUCH:
      if (result == kAnimStepEnded) {
        motion_class = 2;
        next = AC_CROUCH_GOALIE;
      }
      break;
    default:
      motion_class = 2;
      next = AC_CROUCH_GOALIE;
      break;
  }
  if (next != current_action) SetAnimState(next, 0, 1, 1.0f);
}

// Drops the request belonging to the clip that ran; if it stayed set, GoalieThink would go on
// skipping his movement. The crouch must come last, because the switch reads the old action.
void Player::GoalieOnMoveAnim(int) {
  switch (current_action) {
    case AC_CHECK_POKE_GOALIE:
      requests &= ~kRequestPoke;
      break;
    case AC_CHECKED_BACK_GOALIE:
      requests &= ~kRequestKnockedDown;
      break;
    case AC_LATERAL_LEFT_RIGHT_GOALIE:
      // He ends a lateral move square to the goal line.
      requests &= ~kRequestCheck;
      facing = GoalieEnd(*this) != 0 ? 512 : 0;
      break;
    case AC_LATERAL_RIGHT_LEFT_GOALIE:
      requests &= ~kRequestCheck;
      facing = GoalieEnd(*this) != 0 ? 0 : 512;
      break;
    case AC_PUSH_OUT_OF_CREASE_GOALIE:
      requests &= ~kRequestShotWindup;
      break;
    default:
      break;
  }
  SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
}

void Player::GoalieOnSaveAnim(int result) {
  if (result != kAnimStepEnded) return;
  SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
  requests &= ~(kRequestKnockedDown | kRequestGoalieSave);
  // The challenge ends together with the save, and he starts again from rest.
  if (move_kind == kChallengeMove) {
    base_speed = 0;
    move_kind = 0;
  }
  if (g_Puck != nullptr) g_Puck->state = static_cast<std::uint16_t>(g_Puck->state & ~Puck::kHidden);
}

void Player::GoalieOnSignalAnim(int result) {
  const auto reset = [this] {
    SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
    move_kind = 0;
    requests &= ~kRequestGoalieReaction;
    motion_class = 2;
  };
  switch (move_kind) {
    case 29:
      if (current_action == AC_SIGNAL_ICING_GOALIE) {
        if (result != kAnimStepEnded) return;
        // The recovery clip plays only if his team has the puck. Its own callback then takes the
        // else branch below and resets him.
        if (g_Puck != nullptr && g_Puck->IsPossessedBy(team))
          SetAnimState(AC_SIGNAL_ICING_RECOVER_GOALIE, 0, 1, 1.0f);
        else
          reset();
      } else {
        reset();
      }
      break;
    case 30:
      SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
      motion_class = 2;
      requests |= kRequestGoToFaceoff;
      break;
    case 32:
      if (result != kAnimStepEnded) return;
      SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
      motion_class = 2;
      requests &= ~kRequestGoalieReaction;
      break;
    default:
      break;
  }
}

void Player::GoalieOnSmotherRecoverAnim(int result) {
  if (result != kAnimStepEnded) return;
  SetAnimState(AC_CROUCH_GOALIE, 0, 1, 1.0f);
  // Only now may GoalieThink move him again, as the cover request is one of the busy bits.
  requests &= ~kRequestGoalieCover;
}

}  // namespace game
