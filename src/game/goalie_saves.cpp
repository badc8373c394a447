// The goalie's saves: when a save move starts and which of twenty he plays, whether
// the puck meets his reach, whether he holds it or gives a rebound (and where), how he
// takes a loose or knocked-away puck, and the save event the presentation and the
// statistics read.
#include <cstdint>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/fixed_math.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/goalie.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "game/team_roster.h"

namespace game {

// clang-format off
const std::array<GoalieSaveMove, kSaveRows> kGoalieSaveTable{{
    // animation                    rebound hold flag reach height kind
    {AC_SAVE_STANDING_BLOCKER,         236, -35, 0, 229, 280, 0},
    {AC_SAVE_LEG_SPLITS_BLOCKER,       156, -30, 0, 350, 280, 0},
    {AC_SAVE_LEG_SPLITS_BLOCKER,       128, -35, 1, 500, 280, 0},
    {AC_SAVE_BUTTERFLY,                192, -35, 0, 229, 150, 2},
    {AC_SAVE_RIGHT_SKATE,              156, -30, 1, 350, 150, 2},
    {AC_SAVE_LEG_SPLITS_BLOCKER,       128, -30, 1, 500, 150, 0},
    {AC_SAVE_BUTTERFLY,                236,  25, 0, 229,   0, 2},
    {AC_SAVE_RIGHT_SKATE,              156,  15, 1, 350,   0, 2},
    {AC_SAVE_RIGHT_SKATE,              128,   1, 1, 500,   0, 2},
    {AC_SAVE_STANDING_TRAP,            266,  90, 0, 229, 280, 4},
    {AC_SAVE_LEG_SPLITS_GLOVE,         356,  90, 0, 350, 280, 3},
    {AC_SAVE_LEG_SPLITS_GLOVE,         384,  50, 1, 500, 280, 3},
    {AC_SAVE_BUTTERFLY,                320, -25, 0, 229, 150, 2},
    {AC_SAVE_LEFT_SKATE,               320, -30, 1, 350, 150, 2},
    {AC_SAVE_LEG_SPLITS_GLOVE,         384,  90, 1, 500, 150, 3},
    {AC_SAVE_BUTTERFLY,                288,  25, 0, 229,   0, 2},
    {AC_SAVE_LEFT_SKATE,               356,  15, 0, 350,   0, 2},
    {AC_SAVE_LEFT_SKATE,               384,   1, 1, 500,   0, 2},
    {AC_SAVE_STACK_PADS_RIGHT,         240,   1, 1, 500,   0, 2},
    {AC_SAVE_STACK_PADS_LEFT,          272,   1, 1, 500,   0, 2},
}};

// Each group keeps a row on its own side: entries 0-8 stay below 9, entries 9-17 stay within 9-17,
// and 18 and 19 map to themselves. An edited entry must stay below kSaveRows, since StyledSaveMove
// uses it as an index without a further check. For style 20, row 2 plays row 4, so the leg splits
// become a right skate save.
const std::array<std::uint8_t, 4 * kSaveRows> kGoalieStyleRemap{{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    0, 1, 4, 3, 3, 6, 6, 7, 8, 9, 10, 11, 12, 10, 12, 15, 16, 17, 18, 19,
    0, 1, 2, 3, 4, 5, 6, 7, 5, 9, 10, 11, 12, 12, 13, 15, 16, 14, 18, 19,
    0, 1, 1, 6, 7, 7, 6, 7, 7, 9, 10, 10, 12, 16, 16, 15, 16, 16, 18, 19,
}};
// clang-format on

const std::array<std::int32_t, 3> kSaveMoveSpeed{0, 15, 30};

namespace {

constexpr std::uint32_t kSaveRequest = kRequestGoalieSave;
constexpr std::int32_t kChallengeMove = 55;

Puck* ThePuck() { return g_Puck; }

bool Carries(const Player& g) { return g_Puck != nullptr && g_Puck->carrier == &g; }

// The word is made unsigned so that the masks and the % 10 below cannot give a negative result.
std::uint32_t Word() { return static_cast<std::uint32_t>(RandomNext()); }

std::int32_t DistanceFrom(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  std::int32_t d = 0;
  return DistanceTo(d, x1, y1, x2, y2);
}

// The distance from the puck's release point to the goalie.
std::int32_t ReleaseDistance(const Player& g, const Puck& puck) {
  // Measured to where the goalie stands now, not to where he stood at the release, so it changes
  // as he moves.
  return DistanceFrom(puck.shot_origin_x, puck.shot_origin_y, g.x, g.y);
}

bool TeamHasHuman(const Team* team) { return team != nullptr && team->controller_count != 0; }

// A puck played from behind the goal line he guards cannot enter his net from there
// (the net's back and sides close it): his stopping it is no shot on goal, and no save
// is posted for the statistics and the broadcast. The stop itself plays as any other.
bool FromBehindHisGoalLine(const Player& g, std::int32_t release_y) {
  // GoalieY folds both ends into one test: at the +y end a release at y = 8700 turns into -8700
  // and counts as behind. A release at exactly 8600 does not.
  return GoalieY(g, release_y) < -ToFixed(8600);
}

Team* Opponents(const Player& g) {
  if (g.team == nullptr) return nullptr;
  return g_Teams[g.team->side ^ 1];
}

// The line through the goalie square to his facing, half_width to each side, met by
// the puck's path from `from` to `to`; the meeting point in whole units.
bool PathCrossesGoalie(const Player& g, const RinkVector& from, const RinkVector& to, std::int32_t half_width,
                       RinkVector& meet) {
  // Headings run 1024 to the turn, so facing + 256 is his side-on direction. Both segments drop to
  // whole units before they are intersected, so the meeting point carries no fraction.
  RinkVector arm;
  PolarToVector(arm, g.facing + 256, half_width);
  SegmentPair s;
  s.x1 = from.x >> 16;
  s.y1 = from.y >> 16;
  s.x2 = to.x >> 16;
  s.y2 = to.y >> 16;
  s.x3 = (g.x + arm.x) >> 16;
  s.y3 = (g.y + arm.y) >> 16;
  s.x4 = (g.x - arm.x) >> 16;
  s.y4 = (g.y - arm.y) >> 16;
  if (SegmentIntersect(s) != kSegmentsMeet) return false;
  meet.x = ToFixed(s.meet_x);
  meet.y = ToFixed(s.meet_y);
  return true;
}

}  // namespace

const GoalieSaveMove& StyledSaveMove(std::int32_t style, std::int32_t row) {
  // Style 47 gives 47 / 20 = 2, group 40; style 80 wraps round to group 0. The row is clamped, not
  // wrapped, so a negative row reads row 0 and a large one row 19.
  const std::int32_t group = ((style / 20) & 3) * kSaveRows;
  const std::int32_t r = row < 0 ? 0 : (row >= kSaveRows ? kSaveRows - 1 : row);
  return kGoalieSaveTable[kGoalieStyleRemap[static_cast<std::size_t>(group + r)]];
}

// A goalie without a team counts as standing at the -y end.
std::int32_t GoalieEnd(const Player& goalie) { return goalie.team != nullptr && goalie.team->end_flag != 0 ? 1 : 0; }

std::int32_t GoalieY(const Player& goalie, std::int32_t y) { return EndY(GoalieEnd(goalie) != 0, y); }

std::uint16_t GoalieHeading(const Player& goalie, std::int32_t heading) {
  return EndHeading(GoalieEnd(goalie) != 0, heading);
}

namespace {
// The result lies between 40 and 103, and a missing roster entry reads as the lowest, 40. It is
// therefore never zero, which the divisions by GoalieRatingG depend on.
std::int32_t Rating(const Player& g, const GamePlayerRecord::Field& f) {
  if (g.entry == nullptr) return 40;
  return static_cast<std::int32_t>(g.entry->record.Raw(f) & 63u) + 40;
}
}  // namespace

std::int32_t GoalieRatingG(const Player& g) { return Rating(g, GamePlayerRecord::R2); }
std::int32_t GoalieRatingS(const Player& g) { return Rating(g, GamePlayerRecord::R3); }
std::int32_t GoalieRatingU(const Player& g) { return Rating(g, GamePlayerRecord::R4); }
std::int32_t GoalieRatingL(const Player& g) { return Rating(g, GamePlayerRecord::R5); }
std::int32_t GoalieRatingQ(const Player& g) { return Rating(g, GamePlayerRecord::R1); }

// Returns 1 once a save move has begun and 0 when nothing calls for one. It settles side, reach
// class and height class first, then turns them into a table row, a clip, a speed and a heading. A
// hint of -1 accepts side 0 only and 1 accepts side 1 only; another value, such as the 2 passed by
// GoalieSaveAction, accepts both. The hint is read only for a puck in flight.
std::int32_t Player::GoalieTryStartSave(std::int32_t hint) {
  Puck* puck = ThePuck();
  if (puck == nullptr || team == nullptr) return 0;
  GameController* gc = g_GameController;
  const bool post = gc != nullptr && gc->goalie_post_flag != 0;
  const RinkPolar to_puck = PolarBetween(*this, *puck);
  const std::int32_t d = to_puck.length;
  std::int32_t side = 0;
  std::int32_t reach = 0;
  std::int32_t height = 0;
  bool desperation = false;
  std::int32_t move_heading = 0;

  // A puck in flight but 4500 units or more away also takes this branch, where the 850 limit turns
  // it down unless the post flag is set.
  const bool quick =
      (puck->shot_countdown == 0 && puck->pass_countdown == 0 && puck->deflection_countdown == 0) || d >= ToFixed(4500);
  if (quick) {
    // A carrier closing on the post, or one winding up in front of him.
    if (!post) {
      if (d >= ToFixed(850)) return 0;
      const Player* carrier = puck->carrier;
      if (carrier == nullptr || (carrier->requests & kRequestShotWindup) == 0 || Abs(puck->x) >= ToFixed(300)) {
        return 0;
      }
    }
    RinkVector ahead;
    PredictPosition(ahead, 8);
    // He must be heading for a spot at least as deep towards the end boards as the puck, or the
    // move would leave him in front of it.
    if (Abs(ahead.y) < Abs(puck->y)) return 0;
    std::uint16_t motion = 0;
    HeadingTo(motion, x, y, ahead.x, ahead.y);
    const bool end1 = GoalieEnd(*this) != 0;
    // The facings lie 92 to either side of 256 at one end and of 768 at the other. The move
    // heading is a quarter turn from the facing and may leave the 0-1023 range here (164 - 256 =
    // -92); it is masked when it is stored.
    if (AngleDelta(target_facing, motion) < 0) {
      facing = target_facing = end1 ? 676 : 164;
      side = 0;
      move_heading = facing - 256;
    } else {
      facing = target_facing = end1 ? 860 : 348;
      side = 1;
      move_heading = facing + 256;
    }
    // Reach 2, height 2 and the desperation flag together always lead to row 18 or 19 below.
    height = 2;
    reach = 2;
    desperation = true;
  } else {
    // A shot, pass or deflection on its way.
    if (Abs(AngleDelta(facing, puck->heading)) < 256) return 0;
    RinkVector now{puck->x, puck->y};
    RinkVector later;
    puck->PredictPosition(later, 15);
    RinkVector meet;
    if (!PathCrossesGoalie(*this, now, later, ToFixed(600), meet)) return 0;
    // The test on x is mirrored with the end, so a side means the same thing relative to the
    // goalie at both goals.
    const bool far_side = GoalieEnd(*this) != 0 ? meet.x > 0 : meet.x < 0;
    if (far_side) {
      side = 1;
      move_heading = facing + 256;
    } else {
      side = 0;
      move_heading = facing - 256;
    }
    if ((hint == -1 && side == 1) || (hint == 1 && side == 0)) return 0;
    // Screening: a body between him and the puck may leave him guessing.
    bool screened = false;
    // Skaters of both teams count if they are within 1500 units, nearer than the puck and within
    // 16 heading units of its line. Each one rolls separately, so more bodies make a screen
    // likelier, and the first success ends the search.
    for (const Team* t : g_Teams) {
      if (t == nullptr || screened) continue;
      for (const Player* other : t->on_ice) {
        if (other == nullptr || other == this) continue;
        const std::int32_t d_other = DistanceBetween(*this, *other);
        if (d_other >= ToFixed(1500) || d_other >= d) continue;
        if (Abs(AngleDelta(PolarBetween(*this, *other).heading, to_puck.heading)) > 16) continue;
        if (RandomRemainder(5) == 1) {
          screened = true;
          break;
        }
      }
    }
    // A screened goalie plays the low, short save wherever the puck is going. Reach class 0 also
    // gives the move a speed of 0.
    if (screened) {
      height = 2;
      reach = 0;
    } else {
      const Player* shooter = puck->LastCarrier();
      // The flag set here matters only if the reach class comes out as 2 and the height class is
      // not 0; otherwise the ordinary row stands.
      if (shooter != nullptr && (shooter->requests & kRequestOneTimer) != 0) {
        std::uint16_t from_release = 0;
        HeadingTo(from_release, puck->shot_origin_x, puck->shot_origin_y, x, y);
        desperation = ReleaseDistance(*this, *puck) < ToFixed(1200) || ((from_release + 256) & 1023) > 90;
      }
      // Dives go square across or straight back, never on a slant between.
      std::int32_t m = move_heading & 511;
      const std::int32_t half = move_heading & 512;
      // Worked within half a turn: a heading of 700 splits into 512 and 188, 188 becomes 128, and
      // the result is 640. Values up to 128 and from 384 upwards stay as they are.
      if (m >= 129 && m <= 256) m = 128;
      if (m >= 257 && m <= 383) m = 384;
      move_heading = half | m;
      const std::int32_t cross = DistanceFrom(meet.x, meet.y, x, y);
      // A crossing point 250 units from him gives class 1, which moves at 15 units a tick.
      reach = cross >= ToFixed(320) ? 2 : (cross >= ToFixed(199) ? 1 : 0);
      // Height at arrival: t whole ticks, a stopped puck counting as 1.
      std::int32_t t = puck->speed != 0 ? d / puck->speed : 1;
      if (t < 1) t = 1;
      const std::int64_t arrive =
          std::int64_t{puck->z} + (std::int64_t{puck->vertical_speed} - std::int64_t{29189} * t) * t;
      // Class 2 is the lowest band and 0 the highest, matching table heights 0, 150 and 280. A
      // puck arriving at 550 or more is left alone.
      if (arrive < ToFixed(150))
        height = 2;
      else if (arrive < ToFixed(280))
        height = 1;
      else if (arrive < ToFixed(550))
        height = 0;
      else
        return 0;
      // Whether this shot is to beat him.
      const std::int32_t course = puck->heading & 511;
      // Courses within 30 units of the x axis, running across the rink, get no roll.
      if (course >= 30 && course <= 482) {
        std::int32_t bonus = 0;
        const std::int32_t whole_speed = puck->speed >> 16;
        if (TeamHasHuman(team) && whole_speed > 148) bonus = whole_speed < 179 ? 6 : (whole_speed < 190 ? 10 : 13);
        bool has_total = true;
        std::int32_t total = 0;
        if (reach == 0) {
          if (height == 2)
            total = bonus + 20;
          else
            has_total = false;
        } else {
          total = bonus + 20 + (60 - GoalieRatingQ(*this)) / 4;
        }
        if (has_total) {
          // One point comes off for each 128 units of distance. With reach class 1, rating Q at 60
          // and no bonus the total is 20, so at 1280 units the word must be below 10 out of 128.
          // The mark does not stop the save; GoalieReboundHeading reads it to let the puck carry
          // on through him.
          beaten_mark = static_cast<std::int32_t>(Word() & 127) < total - (d >> 16) / 128 ? 1 : 0;
        }
      }
    }
  }
  // Never a save on a team-mate's puck.
  const Player* toucher = puck->LastCarrier();
  if (toucher != nullptr && toucher->team == team) return 0;

  // A clear flagA swaps the two halves of the table.
  const std::int32_t s = side ^ (entry != nullptr && entry->flagA == 0 ? 1 : 0);
  // Reach 1, height 2 and s = 1 give 1 + 3 * (2 + 3) = 16, the left skate save.
  std::int32_t row = reach + 3 * (height + 3 * s);
  std::int32_t group = 0;
  // Facing nearly along the x axis selects group 40. Otherwise he plays his own style when the
  // last touch was within 6000 units along y, and group 60 when it was farther.
  if (Abs(AngleDelta(facing, 0)) <= 16 || Abs(AngleDelta(facing, 512)) <= 16) {
    group = 40;
  } else {
    const std::int32_t touch_y = gc != nullptr ? gc->last_touch_y : 0;
    group = Abs(touch_y - y) < ToFixed(6000) ? goalie_bonus : 60;
  }
  std::int32_t animation = StyledSaveMove(group, row).animation;
  // The stacks are read straight from the table, without the remap.
  if (desperation && reach == 2 && height != 0) {
    row = 18 + s;
    animation = kGoalieSaveTable[static_cast<std::size_t>(row)].animation;
  }
  SetAnimState(animation, 0, 1, 1.0f);
  speed = base_speed = ToFixed(kSaveMoveSpeed[static_cast<std::size_t>(reach)]);
  // This assignment replaces the whole request word, so requests set earlier do not outlast the
  // start of a save.
  requests = kSaveRequest;
  // The row is stored before the remap. The contact test reads it raw, while the outcome and the
  // rebound apply goalie_bonus to it themselves, so storing a styled row would remap it twice.
  save_row = row;
  heading = desired_heading = MaskHeading(move_heading);
  if (move_kind != kChallengeMove) {
    const float g = static_cast<float>(GoalieRatingG(*this));
    // A higher rating G shortens the timer: 100 gives about 1434 and 40 about 5734.
    // GoalieSaveAction lets him slide after the puck only while it is above zero.
    timer0 = static_cast<std::int16_t>(core::FastFloatToInt((200.0f / g - 1.0f) * 1433.6f));
  }
  return 1;
}

// Contact with a shot is tested first and ends the call, so the loose-puck handling cannot act on
// the same puck again. A deflected puck, including his own rebound, may then start a second save.
std::int32_t Player::GoalieSaveAction() {
  Puck* puck = ThePuck();
  if (puck == nullptr) return 1;
  const bool carries = Carries(*this);
  if (!carries && puck->shot_countdown > 0 && GoalieTestSaveContact() != 0) return 1;
  GoalieHandleLoosePuck();
  if (puck->deflection_countdown > 0) GoalieTryStartSave(2);
  // Read again because GoalieHandleLoosePuck may just have given him the puck.
  const bool holding = Carries(*this);
  const bool challenging = move_kind == kChallengeMove && !holding;
  // A full-reach save starting at 30 drops to 12 on one call and is stopped at 0 on the next,
  // unless something else raises the speed.
  speed -= ToFixed(challenging ? 7 : 18);
  if (speed < 0) speed = 0;
  if (!challenging && timer0 > 0 && !holding) {
    // Slide across with the puck while the save runs.
    if (puck->x < x && Abs(AngleDelta(heading, 512)) > 128) {
      desired_heading = 512;
      base_speed = ToFixed(26);
    } else if (puck->x > x && Abs(AngleDelta(heading, 0)) > 128) {
      desired_heading = 0;
      base_speed = ToFixed(26);
    }
  }
  return 1;
}

// Returns 1 when he already carries the puck or its path meets him, and 0 on a miss. Reach is the
// table value plus ratings, less a cut for difficulty: for row 6 with L at 80 and Q at 70 it is
// 229 + 40 + 35 = 304, and 284 at difficulty 1.
std::int32_t Player::GoalieTestSaveContact() {
  Puck* puck = ThePuck();
  if (puck == nullptr) return 0;
  if (Carries(*this)) return 1;
  std::int32_t row = save_row < 0 ? 0 : (save_row >= kSaveRows ? kSaveRows - 1 : save_row);
  // Undoes, for rows 0 to 17, the side swap that GoalieTryStartSave made for the same flag.
  if (entry != nullptr && entry->flagA == 0) row = row < 9 ? row + 9 : row - 9;
  const GoalieSaveMove& move = kGoalieSaveTable[static_cast<std::size_t>(row)];
  std::int32_t reach = move.reach;
  const std::int32_t h = move.height;
  if (h == 0)
    reach += GoalieRatingL(*this) / 2;
  else if (h == 150)
    reach += GoalieRatingL(*this) / 4 + GoalieRatingU(*this) / 4;
  else
    reach += GoalieRatingU(*this) / 2;
  reach += GoalieRatingQ(*this) / 2;
  const std::int32_t difficulty = SimDifficulty();
  std::int32_t back = 4;
  if (difficulty == 0) {
    back = 1;
    reach -= 150;
  } else if (difficulty == 1) {
    reach -= 20;
  } else {
    reach -= 5;
  }
  // Against opponents without a human the lowest difficulty costs him 50 in all, not 150, and one
  // more step of the puck's past path is tested.
  if (difficulty == 0 && !TeamHasHuman(Opponents(*this))) {
    back = 2;
    reach += 100;
  }
  // A shot from his own half of the rink may still slip past.
  GameController* gc = g_GameController;
  const std::int32_t touch_y = gc != nullptr ? gc->last_touch_y : 0;
  if ((touch_y < 0) == (y < 0)) {
    if (reach < 350) {
      const std::int32_t z = puck->z < ToFixed(450) ? puck->z : ToFixed(450);
      if (z < ToFixed(150) && h >= 150) {
        // A low puck against a middle or high save slips through when the remainder is 0. Released
        // 1280 units away at difficulty 1, n is 10 + 1 + 8 = 19; a closer release gives a smaller
        // n and more slips.
        const std::int32_t n = (ReleaseDistance(*this, *puck) >> 16) / 128 + 1 + 8 * difficulty;
        if (RandomRemainder(n) == 0) return 0;
      }
    } else if (puck->z < ToFixed(h - 56) || puck->z > ToFixed(h + 310)) {
      return 0;
    }
  }
  if (reach < 0) reach = 0;
  RinkVector start;
  RinkVector end;
  // The tested path runs from a few steps back to one step ahead, so a fast puck cannot jump over
  // his line between two calls.
  puck->PredictPosition(start, -back);
  puck->PredictPosition(end, 1);
  RinkVector meet;
  if (!PathCrossesGoalie(*this, start, end, ToFixed(reach), meet)) {
    puck->CheckNet();
    return 0;
  }
  if (gc != nullptr) gc->CallOffsideOnGoalieTouch(GoalieEnd(*this));
  puck->CheckNet();
  // The net check comes first, so a puck already flagged as in the net is not turned into a save.
  if (puck->net_flag == 0 && puck->shot_countdown > 0) {
    // Taken before the save is resolved, because resolving it redirects the puck or hands it to
    // him.
    const bool from_behind = FromBehindHisGoalLine(*this, puck->shot_origin_y);
    GoalieResolveSave();
    // Resolving a rebound already steps the puck, so it is put back on the meeting point
    // afterwards, keeping the height it has by then.
    puck->SetPosition(meet.x, meet.y, puck->z);
    if (!from_behind) GoaliePostSaveEvent(save_row);
  }
  // Overrides the halved countdown left by GoalieResolveSave, so the same shot is not tested for
  // contact again.
  puck->shot_countdown = 0;
  return 1;
}

// Returns 0 for a hold, otherwise the row's hold factor, whose sign tells GoalieResolveSave which
// rebound to play. No table row may have a factor of 0, as it would read as a hold.
std::int32_t Player::GoalieSaveOutcome() {
  const Puck* puck = ThePuck();
  if (puck == nullptr) return 0;
  const std::int32_t f = StyledSaveMove(goalie_bonus, save_row).hold_factor;
  std::int32_t r = static_cast<std::int32_t>(Word() & 127);
  if (TeamHasHuman(team)) r += 32;
  const std::int32_t skill = GoalieRatingS(*this) * 127 / 100;
  // Only the size of the factor affects the chance. At speed 100, S at 100 and factor -30 this
  // gives 162 * 127 / 106 = 194, then 58. A release within 1200 units cuts it to 34, so words 0 to
  // 34 of 128 hold; a human on his team adds 32 to the roll and makes holding harder.
  std::int32_t c = (212 - (puck->speed >> 16) / 2) * skill / 106 * Abs(f) / 100;
  if (c < 0) c = 0;
  if (ReleaseDistance(*this, *puck) < ToFixed(1200))
    c = c * 6 / 10;
  else
    c += puck->release_value;
  return r <= c ? 0 : f;
}

void Player::GoalieResolveSave() {
  Puck* puck = ThePuck();
  if (puck == nullptr) return;
  const std::int32_t outcome = GoalieSaveOutcome();
  if (outcome == 0) {
    GoalieGainPuck();
  } else {
    puck->state = static_cast<std::uint16_t>(puck->state & ~Puck::kHidden);
    // Marks the rebound as a deflection, which GoalieSaveAction and GoalieTryStartSave accept as a
    // puck worth a new save.
    puck->deflection_countdown = 3072;
    // Heading and speed are both worked out from the incoming puck, so they must be set before it
    // is stepped.
    puck->SetHeading(GoalieReboundHeading());
    puck->speed = puck->base_speed = GoalieReboundSpeed();
    puck->Step();
    puck->StartTumble(3);
    if (outcome < 0) {
      // A bad hold: the puck may jump off him and up.
      if ((Word() & 31) > 24) {
        puck->speed += ToFixed(5);
        puck->base_speed += ToFixed(5);
      }
      puck->vertical_speed = RandomRemainder(3) == 1 ? puck->speed / 4 : puck->speed / 8;
    } else if (puck->z >= 0 && puck->z <= ToFixed(200)) {
      puck->vertical_speed = -ToFixed(15);
    }
    const float g = static_cast<float>(GoalieRatingG(*this));
    // Keeps him from taking his own rebound at once: GoalieHandleLoosePuck refuses while this
    // runs, except in a stoppage. It is about 410 for a rating of 100 and 1024 for 40.
    puck_lockout_timer = static_cast<std::int16_t>(core::FastFloatToInt(409.6f * 100.0f / g));
  }
  puck->shot_countdown = static_cast<std::int16_t>(puck->shot_countdown >> 1);
  puck->SetPassTarget(nullptr);
  if (g_GameController != nullptr) {
    g_GameController->out_of_play_y = y;
    g_GameController->out_of_play_team = team != nullptr ? static_cast<std::int32_t>(team->side) : -1;
  }
  puck->CheckNet();
}

std::uint16_t Player::GoalieReboundHeading() {
  const Puck* puck = ThePuck();
  if (puck == nullptr) return 0;
  const std::int32_t offset = StyledSaveMove(goalie_bonus, save_row).rebound_offset;
  // The inner call turns his facing into end 0 terms, the offset is added there, and the outer
  // call turns the sum back. With offset 236, facing 256 gives 492 at end 0, and facing 768 gives
  // 532 at the other end.
  const std::int32_t a = GoalieHeading(*this, GoalieHeading(*this, facing) + offset);
  if (beaten_mark != 0) {
    const std::int32_t roll = RandomRemainder(GoalieRatingQ(*this)) + (ReleaseDistance(*this, *puck) >> 16) / 64;
    if (roll < (SimDifficulty() != 0 ? 15 : 35)) {
      // The mask leaves 0, 16, 32 or 48, so the puck keeps its course but for a shift of -24, -8,
      // 8 or 24.
      return MaskHeading(puck->heading + static_cast<std::int32_t>(Word() & 48) - 24);
    }
  }
  const std::int32_t h = puck->heading;
  const std::int32_t course = h & 511;
  // A puck moving within 64 units of the x axis goes straight back. Any other is mirrored about a:
  // with a = 492 and an incoming 768 it leaves at 984 - 768 = 216.
  if (course < 64 || course > 448) return MaskHeading(h + 512);
  return MaskHeading(2 * a - h);
}

std::int32_t Player::GoalieReboundSpeed() {
  const Puck* puck = ThePuck();
  const std::int32_t whole = puck != nullptr ? puck->speed >> 16 : 0;
  // The rebound's random part runs from 0 to 9: the word taken as unsigned.
  const std::int32_t s = whole + static_cast<std::int32_t>(Word() % 10);
  // An incoming speed of 100 with 5 added leaves at 26 or 13.
  return ToFixed((Word() & 1) == 0 ? s / 4 : s / 8);
}

void Player::GoalieGainPuck() {
  Puck* puck = ThePuck();
  if (puck == nullptr) return;
  if (g_GameController != nullptr) g_GameController->CallOffsideOnGoalieTouch(GoalieEnd(*this));
  puck->speed = puck->base_speed = 0;
  puck->SetCarrier(this, team);
  // The puck is hidden only when he gathers it during a save move, so the request must still be
  // set at this point.
  if ((requests & kSaveRequest) != 0) puck->state = static_cast<std::uint16_t>(puck->state | Puck::kHidden);
  action = nullptr;
  possession_timer = 2048;
  work4 = 0;
  if (controller == nullptr && team != nullptr) team->TakeControllerForSlot(slot);
  if (g_GameController != nullptr) g_GameController->goalie_hold = 0;
  if (move_kind == kChallengeMove) {
    base_speed = 0;
    move_kind = 0;
  }
  // The two icing signals keep their reaction request until they have played out.
  if ((requests & kRequestGoalieReaction) != 0 && current_action != AC_SIGNAL_ICING_GOALIE &&
      current_action != AC_SIGNAL_ICING_RECOVER_GOALIE) {
    requests &= ~kRequestGoalieReaction;
    move_kind = 0;
  }
}

// Returns 1 only when he takes a puck nobody carried. Knocking it off an opponent also gives it to
// him but returns 0.
std::int32_t Player::GoalieHandleLoosePuck() {
  Puck* puck = ThePuck();
  if (puck == nullptr || Carries(*this)) return 0;
  // A stoppage comes before the lockout, distance and team tests, so he gets the puck from
  // anywhere and from any carrier.
  if ((requests & kRequestStoppage) != 0) {
    const bool was_free = puck->carrier == nullptr;
    GoalieGainPuck();
    return was_free ? 1 : 0;
  }
  if ((requests & kRequestLeaveIce) != 0 || puck_lockout_timer > 0) return 0;
  const std::int32_t d = DistanceBetween(*this, *puck);
  const bool saving = (requests & kSaveRequest) != 0;
  Player* carrier = puck->carrier;
  // A puck played from the far half and reaching him is his at once.
  if (carrier == nullptr && (puck->shot_origin_y < 0) != (y < 0) && d < ToFixed(600)) {
    GoalieGainPuck();
    return 1;
  }
  if (d >= ToFixed(saving ? 150 : 300)) return 0;
  if (carrier == nullptr) {
    // During a save he must be within 150 units of a puck slower than 100. Otherwise he takes one
    // slower than 150 within 300 units, or any puck within 100.
    const bool take = saving ? puck->speed < ToFixed(100) : (puck->speed < ToFixed(150) || d < ToFixed(100));
    if (!take) return 0;
    GoalieGainPuck();
    return 1;
  }
  if (carrier->team == team) return 0;
  // He knocks the puck off an opponent's stick.
  if ((carrier->requests & kRequestShotWindup) != 0 && saving && !FromBehindHisGoalLine(*this, puck->y))
    GoaliePostSaveEvent(save_row);
  // Set while the carrier is still known; the next call clears him from the puck.
  carrier->puck_lockout_timer = 1024;
  puck->SetCarrier(nullptr, nullptr);
  GoalieGainPuck();
  return 0;
}

void Player::GoaliePostSaveEvent(std::int32_t row) {
  const Team* opponents = Opponents(*this);
  if (opponents == nullptr || team == nullptr) return;
  // The shooter is the opponents' last toucher, while he is still on the ice.
  const std::int32_t index = opponents->last_touch;
  if (index >= opponents->roster_count || index >= kRosterSize) return;
  const TeamRosterEntry* shooter_entry = opponents->roster[index];
  if (shooter_entry == nullptr || shooter_entry->slot >= kOnIceSlots) return;
  const Player* shooter = opponents->on_ice[shooter_entry->slot];
  // The slot may since have gone to another player, so the man standing in it must still own the
  // shooter's roster entry.
  if (shooter == nullptr || shooter->entry != shooter_entry) return;

  const std::int32_t r = row < 0 ? 0 : (row >= kSaveRows ? kSaveRows - 1 : row);
  const GoalieSaveMove& styled = StyledSaveMove(goalie_bonus, r);
  // The flag comes from the row as stored but the save kind from the styled row. Style 20 turns
  // row 5 into row 6: the kind is then 2, while the flag stays row 5's 1.
  const std::uint8_t flag = kGoalieSaveTable[static_cast<std::size_t>(r)].event_flag;
  const std::uint32_t goal_flags = team->GoalFlags();
  const auto shot_speed = static_cast<std::uint32_t>(g_LastShotSpeed);
  using W = core::SaveEvent;
  GameEvent* e = PostGameEvent(core::kEvtSave, static_cast<std::uint16_t>(goal_flags & 0xFFFF), g_Puck,
                               static_cast<std::uint16_t>(shot_speed));
  if (e == nullptr) return;
  e->slots[0] = shooter->roster_index;
  // The goalie's roster index goes in the low byte for side 0 and in the high byte for side 1.
  e->param3 = static_cast<std::uint16_t>(static_cast<std::uint32_t>(roster_index) << (side != 0 ? 8 : 0));
  SetEventSide(e, side);
  // Kind in the low half, flag in the high half: kind 2 with flag 1 is 0x10002.
  e->param5 = static_cast<std::uint32_t>(styled.save_kind) | (static_cast<std::uint32_t>(flag) << 16);
  SetPayloadWord(*e, W::kSaveFlags, goal_flags);
  SetPayloadWord(*e, W::kGoalieHomeFlag, core::HomeFlag(side));
  SetPayloadWord(*e, W::kGoalieId, PlayerId());
  SetPayloadWord(*e, W::kShooterId, shooter->PlayerId());
  SetPayloadWord(*e, W::kShooterIsGoalie, shooter->entry->record.IsGoalie() ? 1 : 0);
  SetPayloadWord(*e, W::kShooterController, shooter->controller != nullptr ? shooter->controller->settings_slot : 0);
  SetPayloadWord(*e, W::kShotSpeed, shot_speed);
  SetPayloadWord(*e, W::kSaveKind, styled.save_kind);
  SetPayloadWord(*e, W::kEventFlag, flag);
  SetPayloadWord(*e, W::kStrength, static_cast<std::uint32_t>(team->manpower));
  SetPayloadWord(*e, W::kPeriod, static_cast<std::uint32_t>(g_PeriodNumber));
  SetPayloadWord(*e, W::kClockMinutes, static_cast<std::uint32_t>(g_ClockMinutes));
  SetPayloadWord(*e, W::kClockSeconds, static_cast<std::uint32_t>(g_ClockSeconds));
  SetEventControllers(e, this, shooter);
}

}  // namespace game
