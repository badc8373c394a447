// The puck's possession, motion and per-frame bookkeeping. Expected values are
// worked out from the motion rules with 2-tick frames.
#include <gtest/gtest.h>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/rink.h"
#include "support/puck_scenario.h"

namespace {

using game::Puck;
using game::ToFixed;
using simtest::PuckScenario;

// Puts the puck into a known state, runs whole frames or one single step, and compares its fields
// exactly with fixed-point results. Speeds and stored positions are 16.16 fixed point (10.0 is
// 655360), while PlacePuck takes its position in whole units; heading 0 points to +x, 256 to +y
// and 768 to -y. Tests that call a step directly, such as FreeMotion or CarriedMotion, depend on
// g_FrameTicks, and Think on g_TimerStep. Taking the puck clears the shot, pass and blue-line
// fields, so a test that needs them at the release sets them between Take and SetCarrier(nullptr,
// nullptr). Events are counted only after Deliver.
class PuckMotion : public PuckScenario {};

TEST_F(PuckMotion, SlidingPuckStopsAfterTwentyFramesHavingTravelledItsTriangle) {
  // 10.0 a tick loses 0.2567 a tick: the travel of frame n is (10.0 - 0.257 (2n + 1)) * 2,
  // rounded to whole units: 20+19+...; the speed is gone in frame 20 (tick 40).
  PlacePuck(0, 0, 0, ToFixed(10), 0);
  Frames(19);
  // A frame costs 33648, which is 16824 for each of its two ticks. After 19 frames 16048 is left,
  // less than one more frame's loss, so frame 20 must clamp to exactly 0 and not go negative.
  EXPECT_EQ(puck().speed, 655360 - 19 * 33648);
  Frame();
  EXPECT_EQ(puck().speed, 0);
  EXPECT_EQ(puck().x, ToFixed(190));
  EXPECT_EQ(puck().y, 0);
  // One more frame at speed 0 proves that the puck rests and does not creep on by rounding.
  Frame();
  EXPECT_EQ(puck().x, ToFixed(190));
}

TEST_F(PuckMotion, DroppedPuckBouncesThenSettlesFlat) {
  // From 200.0 it lands in frame 11 at -17.8 and rebounds at 17 * 145 * 256; the
  // landings of frames 22 and 28 rebound at 8 and 4 whole units; frame 31's landing
  // is slower than 1.59 and the puck lies flat.
  PlacePuck(0, 0, 200, 0, 768);
  Frames(10);
  EXPECT_GT(puck().z, 0);
  Frame();
  EXPECT_EQ(puck().z, 0);
  // The landing speed is cut to whole units and scaled by 145/256: 17.8 becomes 17, and 17 * 145 *
  // 256 is about 9.63 in fixed point. Rounding instead of cutting would give 18 and change every
  // later landing frame.
  EXPECT_EQ(puck().vertical_speed, 17 * 145 * 256);
  EXPECT_EQ(puck().tumble_mode, Puck::kSpinning);  // heading 768 spins the puck
  // The frame counts add up to the landings: 10 + 1 = 11, then 22, 28 and 31. Changing gravity or
  // the rebound factor moves them all.
  Frames(11);
  EXPECT_EQ(puck().vertical_speed, 8 * 145 * 256);
  Frames(6);
  EXPECT_EQ(puck().vertical_speed, 4 * 145 * 256);
  Frames(3);
  EXPECT_EQ(puck().z, 0);
  EXPECT_EQ(puck().vertical_speed, 0);
  EXPECT_EQ(puck().tumble_mode, Puck::kTumbleFlat);
  // Once flat, the puck must stay flat: gravity may not start a new series of tiny bounces.
  Frames(5);
  EXPECT_EQ(puck().z, 0);
  EXPECT_EQ(puck().vertical_speed, 0);
}

// The roof acts as a floor at 550.0 for a puck falling through it, at both ends of the rink. A
// slow landing gets a minimum rebound and a minimum sliding speed so that the puck cannot come to
// rest up there.
TEST_F(PuckMotion, PuckLandsOnEitherNetRoofAndSlidesOff) {
  struct Row {
    std::int32_t y, fall_speed, start_speed;
    std::int32_t vertical_after, speed_after;
  };
  // Falling through 550.0 over a roof: the rebound of 3.0 stays 3.0 and is raised to
  // 4.0 with a push of 20.0; a rebound of 10.0 keeps 10 * 145 * 256. Gravity then
  // takes 116756 for the frame.
  const Row rows[] = {
      {8885, ToFixed(3), 0, ToFixed(4) - 116756, ToFixed(20)},
      {-8885, ToFixed(3), ToFixed(25), ToFixed(4) - 116756, ToFixed(25)},
      {8885, ToFixed(10), 0, 10 * 145 * 256 - 116756, 0},
      {-8885, ToFixed(10), 0, 10 * 145 * 256 - 116756, 0},
  };
  // The 20.0 push is a lower limit and not an addition: speed 0 becomes 20.0, but 25.0 stays 25.0.
  // The rebound of 10 * 145 * 256 is about 5.66, above the 4.0 minimum, so those rows get no push.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y);
    PlacePuck(0, r.y, 551, r.start_speed, 0);
    puck().vertical_speed = -r.fall_speed;
    puck().heading = 0;
    game::g_FrameTicks = 2;
    puck().FreeMotion();
    // The rebound leaves the puck at its starting height of 551.0, not at the roof's 550.0.
    EXPECT_EQ(puck().z, ToFixed(551));
    EXPECT_EQ(puck().vertical_speed, r.vertical_after);
    EXPECT_EQ(puck().speed, r.speed_after);
  }
  // Beside the roof it falls on.
  PlacePuck(700, 8885, 551, 0, 0);
  // At 3.0 a tick, two ticks take the puck from 551.0 to about 545.0 even before gravity, so it
  // passes 550.0 unless a roof stops it.
  puck().vertical_speed = -ToFixed(3);
  puck().FreeMotion();
  EXPECT_LT(puck().z, ToFixed(550));
}

// The announcement needs a short-handed team, a release with a shot countdown running, and a puck
// that then travels far up the ice. The request word makes no difference: side 0 is tried with
// three of them and each is announced.
TEST_F(PuckMotion, ShortHandedClearIsAnnouncedUnlessReleasedWithoutAShot) {
  struct Row {
    int side;
    std::uint32_t requests;  // the carrier's request word at the release
    bool announced;
  };
  const Row rows[] = {{0, 0x200, true}, {0, 0, true}, {1, 0x200, true}, {0, 0x800000, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.side);
    events->Clear();
    game::Team& team = *game::g_Teams[r.side];
    // Mirrors the rink for the team with the other end flag, so that both sides clear from their
    // own half towards the far end.
    const std::int32_t sign = team.end_flag == 0 ? 1 : -1;
    // Side 0 comes up in three rows, so a skater already placed in the slot is used again and not
    // created twice.
    game::Player* p = team.on_ice[1] != nullptr ? team.on_ice[1] : Skater(r.side, 1, 0, sign * -3000);
    team.manpower = -1;
    team.penalties.Add(team.roster[5], 0);  // one minor served
    team.StartPendingPenalties();
    // At 20.0 a tick the puck covers about 40 units in the frame, from 5990 to roughly 6030, so
    // the crossing happens within the single FreeMotion call.
    PlacePuck(0, sign * 5990, 0, ToFixed(20), r.side == 0 ? 256 : 768);
    Take(p);
    // Must follow Take, which zeroes the countdown. With a zero countdown the release would set
    // kShotNone and nothing would be announced.
    puck().shot_countdown = 3072;
    puck().shot_origin_y = ToFixed(sign * -3000);
    p->requests = r.requests;
    puck().SetCarrier(nullptr, nullptr);
    game::g_FrameTicks = 2;
    puck().FreeMotion();
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtShortHandedClear), 1);
    const auto* e = events->Last(core::kEvtShortHandedClear);
    EXPECT_EQ(e->value, 128);
    // The lowest flag bit carries the side of the team that cleared the puck.
    EXPECT_EQ(e->flags & 1, r.side);
    EXPECT_EQ(e->y, puck().y);
  }
  // Without a running shot countdown the release sets 0x800: no announcement.
  events->Clear();
  game::Player* p = game::g_Teams[0]->on_ice[1];
  PlacePuck(0, 5990, 0, ToFixed(20), 256);
  Take(p);
  puck().shot_origin_y = ToFixed(-3000);
  puck().SetCarrier(nullptr, nullptr);
  EXPECT_EQ(puck().shot_flags, Puck::kShotNone);
  puck().FreeMotion();
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtShortHandedClear), 0);
  // At full strength, or from inside the blue line, neither.
  game::g_Teams[0]->manpower = 0;
  // Same travel as before, with the countdown running again, so the restored manpower is what
  // keeps the event away.
  PlacePuck(0, 5990, 0, ToFixed(20), 256);
  Take(p);
  puck().shot_countdown = 3072;
  puck().SetCarrier(nullptr, nullptr);
  puck().FreeMotion();
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtShortHandedClear), 0);
}

// The release works out shot_flags from the countdown, the blue-line code, the request word and
// move_param. A stopped countdown overrides the rest: the first row has a blue-line code and
// move_param 21 and still yields only kShotNone.
TEST_F(PuckMotion, ReleaseSetsShotFlagsFromHowTheCarrierLetGo) {
  struct Row {
    bool countdown;
    std::uint8_t blue_line;
    std::uint32_t requests;
    std::int32_t move_param;
    std::int32_t flags;
    std::int32_t release_value;
  };
  // With request 0x200, move_param 0 gives kShotTaken and 21 gives kShotSlap, while blue-line code
  // 1 adds its own flag and code 2 does not. With 0x200000, only 25 of the tried values sets
  // kShotStickMove, and release_value is rewritten to 40 or 0.
  const Row rows[] = {
      {false, 1, 0x200, 21, Puck::kShotNone, 7},
      {true, 0, 0x200, 0, Puck::kShotTaken, 7},
      {true, 0, 0x200, 21, Puck::kShotSlap, 7},
      {true, 1, 0x200, 0, Puck::kShotAfterBlueLine | Puck::kShotTaken, 7},
      {true, 0, 0x200000, 25, Puck::kShotStickMove, 40},
      {true, 0, 0x200000, 3, 0, 0},
      {true, 0, 0x200000, 0, 0, 40},
      {true, 2, 0, 0, 0, 7},
  };
  game::Player* p = Skater(0, 0, 100, -500);
  game::Player* q = Skater(1, 2, -200, 300);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    // Taking with q first gives the puck a previous carrier, so the next take has something to
    // record in last_carrier_side and last_carrier_slot.
    Take(q);
    Take(p);
    EXPECT_EQ(puck().last_carrier_side, 1);
    EXPECT_EQ(puck().last_carrier_slot, q->roster_index);
    EXPECT_EQ(puck().possessing_team, game::g_Teams[0]);
    puck().blue_line_code = r.blue_line;
    puck().shot_countdown = r.countdown ? 3000 : 0;
    // A marker value: rows that expect 7 show that the release left the field alone.
    puck().release_value = 7;
    p->net_block = 1;
    p->requests = r.requests;
    p->move_param = r.move_param;
    gc().puck_zone = 3;
    puck().SetCarrier(nullptr, nullptr);
    EXPECT_EQ(puck().shot_flags, r.flags);
    EXPECT_EQ(puck().release_value, r.release_value);
    EXPECT_EQ(puck().carrier, nullptr);
    EXPECT_EQ(puck().possessing_team, nullptr);
    // The release clears possessing_team but keeps controlling_team. Later steps rely on this
    // difference, for example RuleStep, which keeps the blue-line code while a team still controls
    // the loose puck.
    EXPECT_EQ(puck().controlling_team, game::g_Teams[0]);
    EXPECT_EQ(puck().state & Puck::kStateMask, Puck::kFree);
    EXPECT_TRUE(puck().WasLastCarrier(p));
    EXPECT_EQ(puck().LastCarrier(), p);
    EXPECT_EQ(p->net_block, 0);
    // The release is the touch the line rules remember.
    EXPECT_EQ(gc().last_touch_team, 0);
    // The touch is recorded at the carrier's position, not at the puck's, and the zone is taken
    // from puck_zone, set to 3 above.
    EXPECT_EQ(gc().last_touch_x, p->x);
    EXPECT_EQ(gc().last_touch_y, p->y);
    EXPECT_EQ(gc().out_of_play_y, p->y);
    EXPECT_EQ(gc().out_of_play_team, 0);
    EXPECT_EQ(gc().touch_zone, 3);
  }
}

TEST_F(PuckMotion, TakingClearsTheShotAndIsIgnoredWhileThePuckIsDead) {
  game::Player* p = Skater(0, 0, 0, 0);
  game::Player* target = Skater(0, 1, 500, 500);
  puck().shot_countdown = 2000;
  puck().pass_countdown = 1000;
  puck().pass_target = target;
  puck().parity = 1;
  puck().blue_line_code = 3;
  // Bit 32 lies outside the possession value, so a take has to replace only the masked part of
  // state and keep the rest.
  puck().state = Puck::kFree | 32;
  Take(p);
  EXPECT_EQ(puck().state, Puck::kCarried | 32);  // shown, bit 32 kept
  EXPECT_EQ(puck().carrier, p);
  EXPECT_EQ(puck().shot_countdown, 0);
  EXPECT_EQ(puck().pass_target, nullptr);
  // The pass is over once taken (the two-line pass test of the take has seen it running).
  EXPECT_EQ(puck().pass_countdown, 0);
  EXPECT_EQ(puck().parity, 0);
  EXPECT_EQ(puck().blue_line_code, 0);
  EXPECT_EQ(puck().motion, &Puck::CarriedMotion);
  // This is the first carrier, so there is no earlier one to remember: -1 stands for none and
  // LastCarrier gives null.
  EXPECT_EQ(puck().last_carrier_side, -1);
  EXPECT_EQ(puck().LastCarrier(), nullptr);

  puck().SetCarrier(nullptr, nullptr);
  // The puck is released first, so that the null carrier checked below shows the second take was
  // refused.
  puck().state = Puck::kDead;
  Take(target);
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().state, Puck::kDead);
}

TEST_F(PuckMotion, CarriedPuckFollowsTheStickPoint) {
  game::Player* p = Skater(0, 0, 0, 0, 256);  // stick point (0, 630.0)
  p->speed = ToFixed(10);
  PlacePuck(0, 0, 15, 0, 0);
  Take(p);
  game::g_FrameTicks = 2;
  puck().CarriedMotion();
  // Two ticks of a quarter of the way: 157.5, then 157.5 + 118.125.
  EXPECT_EQ(puck().x, 0);
  // Each tick closes a quarter of the remaining distance: 630.0 / 4 = 157.5, then (630.0 - 157.5)
  // / 4 = 118.125. The result therefore depends on the tick count, not only on the distance.
  EXPECT_EQ(puck().y, 10321920 + 7741440);
  EXPECT_EQ(puck().z, -ToFixed(5));  // 15.0 - 10.0 - 10.0: clamped next frame
  EXPECT_EQ(puck().heading, 256);
  EXPECT_EQ(puck().speed, ToFixed(20));  // twice the carrier's speed
  puck().StorePrevious();
  puck().CarriedMotion();
  EXPECT_EQ(puck().z, 0);
  EXPECT_EQ(puck().vertical_speed, 0);
  EXPECT_EQ(puck().tumble_mode, Puck::kTumbleFlat);

  // A stick move snaps it there.
  p->requests = 0x200000;
  // Another eased frame would bring the puck only to about 518, so reaching 630.0 exactly proves
  // the snap.
  puck().CarriedMotion();
  EXPECT_EQ(puck().y, ToFixed(630));

  // A carrier who is not one of the possessing team's on-ice players moves nothing.
  puck().possessing_team = game::g_Teams[1];
  // Zero is far from the stick point at 630.0, so any movement by the next call would show.
  puck().y = 0;
  puck().CarriedMotion();
  EXPECT_EQ(puck().y, 0);
}

// The guard lasts for one pass: CarriedMotion sets it from the carrier's half and CheckNet uses it
// up, even here, far from either net. Calling them in the other order would leave the net test
// without the guard.
TEST_F(PuckMotion, OwnNetGuardInTheCarriersDefendingHalf) {
  struct Row {
    int side;
    std::int32_t y;
    std::int32_t guard;
  };
  // Side 0 defends -y (end flag 0), side 1 defends +y; the guard is set before the
  // net test, which clears it again.
  const Row rows[] = {{0, -3000, 1}, {0, 3000, 0}, {1, 3000, 1}, {1, -3000, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.side * 10 + (r.y > 0));
    game::Player* p = game::g_Teams[r.side]->on_ice[3] != nullptr ? game::g_Teams[r.side]->on_ice[3]
                                                                   : Skater(r.side, 3, 0, 0);
    p->SetPosition(0, ToFixed(r.y), 0);
    p->requests = 0x200000;
    PlacePuck(0, r.y, 0, 0, 0);
    Take(p);
    puck().own_net_guard = 0;
    game::g_FrameTicks = 2;
    puck().CarriedMotion();
    EXPECT_EQ(puck().own_net_guard, r.guard);
    puck().CheckNet();
    EXPECT_EQ(puck().own_net_guard, 0);
    puck().SetCarrier(nullptr, nullptr);
  }
}

// The code depends on both zones and on the direction. Entering 19 gives 2 from 15, 17, 18 or 20
// but 0 from 16, and 13 to 16 gives 3 while 16 to 12 gives 6. A lookup by the new zone alone would
// fail.
TEST_F(PuckMotion, ZoneEntryCodes) {
  struct Row {
    std::int32_t from, to, code;
  };
  const Row rows[] = {
      {4, 1, 8},   {9, 7, 7},   {11, 6, 7},  {5, 7, 0},   {8, 10, 5},  {6, 9, 5},   {10, 13, 4}, {16, 12, 6},
      {13, 16, 3}, {9, 15, 0},  {15, 19, 2}, {17, 19, 2}, {18, 19, 2}, {20, 19, 2}, {16, 19, 0}, {19, 22, 1},
      {3, 22, 1},  {1, 0, 0},   {22, 23, 0}, {13, 12, 0}, {12, 9, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(game::ZoneEntryCode(r.from, r.to), r.code) << r.from << "->" << r.to;
}

TEST_F(PuckMotion, ZoneEntryEventCarriesItsThreeWordsAndIsMirroredForEndFlagOne) {
  struct Row {
    int side;
    std::int32_t facing, puck_y;
    bool posted;
  };
  // From zone 10 into zone 13 (across centre ice towards +y) is code 4 for the team
  // attacking +y; the same move is nothing for the team attacking -y, whose move the
  // other way is its code 4.
  const Row rows[] = {{0, 256, -20, true}, {1, 256, -20, false}, {1, 768, 20, true}, {0, 768, 20, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.side * 1000 + r.facing);
    events->Clear();
    game::Player* p = game::g_Teams[r.side]->on_ice[0] != nullptr ? game::g_Teams[r.side]->on_ice[0]
                                                                   : Skater(r.side, 0, 0, 0, r.facing);
    // A reused skater still has the facing of an earlier row, so it is set each time. The facing
    // puts the stick point across centre ice, and two eased ticks carry the puck from -20 to about
    // 264.
    p->SetHeading(r.facing);
    p->requests = 0;
    PlacePuck(0, r.puck_y, 0, 0, 0);
    Take(p);
    game::g_FrameTicks = 2;
    puck().CarriedMotion();
    // Other events with payloads in the same frame.
    puck().PostShotEvent(1);
    game::PostGameEvent(core::kEvtGoal, 0, nullptr, 0);
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtZoneEntry), r.posted ? 1 : 0);
    if (r.posted) {
      const auto* e = events->Last(core::kEvtZoneEntry);
      ASSERT_EQ(e->payload.size(), 3u);
      EXPECT_EQ(e->payload[core::ZoneEntryEvent::kCarrierSide], static_cast<std::uint32_t>(r.side));
      EXPECT_EQ(e->payload[core::ZoneEntryEvent::kCarrierRosterIndex], p->roster_index);
      EXPECT_EQ(e->payload[core::ZoneEntryEvent::kEntryCode], 4u);
      EXPECT_EQ(e->flags & 1, r.side);
    }
    puck().SetCarrier(nullptr, nullptr);
  }
}

// A countdown may go below zero for one call; the next call finds it expired, sets it to 0 and
// drops the target. With a step of -68, 100 runs 32, -36, 0. The controlling team goes one call
// later still, once both countdowns are found at 0.
TEST_F(PuckMotion, ThinkRunsTheCountdownsAndDropsAnExpiredPassTarget) {
  game::Player* target = Skater(0, 1, 0, 0);
  game::g_TimerStep = -68;
  puck().pass_target = target;
  puck().pass_countdown = 100;
  puck().shot_countdown = 100;
  puck().deflection_countdown = 3072;
  puck().controlling_team = game::g_Teams[0];
  puck().Think();
  EXPECT_EQ(puck().pass_countdown, 32);
  EXPECT_EQ(puck().pass_target, target);
  EXPECT_EQ(puck().shot_countdown, 32);
  EXPECT_EQ(puck().deflection_countdown, 3004);
  puck().Think();
  EXPECT_EQ(puck().pass_countdown, -36);
  EXPECT_EQ(puck().shot_countdown, -36);
  EXPECT_EQ(puck().controlling_team, game::g_Teams[0]);
  puck().Think();
  EXPECT_EQ(puck().pass_target, nullptr);
  EXPECT_EQ(puck().pass_countdown, 0);
  EXPECT_EQ(puck().shot_countdown, 0);
  EXPECT_EQ(puck().controlling_team, game::g_Teams[0]);  // still both at 0 only now
  puck().Think();
  EXPECT_EQ(puck().controlling_team, nullptr);

  // Held: the holder's motion, no pass or shot; carried: no shot.
  puck().carrier = target;
  puck().pass_target = target;
  puck().pass_countdown = 900;
  puck().shot_countdown = 500;
  // Hidden is set on purpose: Think must show a held puck again as well as select HeldMotion.
  puck().state = Puck::kHeld | Puck::kHidden;
  puck().Think();
  EXPECT_EQ(puck().motion, &Puck::HeldMotion);
  EXPECT_EQ(puck().pass_target, nullptr);
  EXPECT_EQ(puck().pass_countdown, 0);
  EXPECT_EQ(puck().shot_countdown, 0);
  EXPECT_EQ(puck().state, Puck::kHeld);
  // A dead puck beyond 8640.0 loses an eighth of its speed a frame.
  puck().carrier = nullptr;
  puck().state = Puck::kDead;
  puck().y = ToFixed(8641);
  puck().speed = ToFixed(80);
  puck().Think();
  // 80.0 less an eighth, 10.0, is 70.0. The puck is just one unit beyond the limit.
  EXPECT_EQ(puck().speed, ToFixed(70));
  EXPECT_EQ(puck().motion, &Puck::FreeMotion);

  // Zone memory.
  puck().y = 0;
  // A memory of 0 differs from the puck's zone, so the first call counts as a zone change and
  // restarts the frame count. The two calls after it then count to 2.
  puck().zone_memory = 0;
  puck().Think();
  EXPECT_EQ(puck().zone_memory, 13);
  EXPECT_EQ(puck().frames_in_zone, 0);
  puck().Think();
  puck().Think();
  EXPECT_EQ(puck().frames_in_zone, 2);
}

TEST_F(PuckMotion, RuleStepKeepsTheCarriersBlueLineCode) {
  game::Player* p = Skater(0, 0, 0, 0);
  Take(p);
  struct Row {
    std::uint8_t before, crossing, after;
  };
  // A crossing of 5 is accepted only when no code is set: it replaces 0 but not 3. A crossing of 2
  // does replace 3, and no crossing clears the code.
  const Row rows[] = {{0, 5, 5}, {3, 5, 3}, {3, 2, 2}, {1, 0, 0}};
  for (const Row& r : rows) {
    puck().blue_line_code = r.before;
    // Withdraws the scripted request of the previous row, so the row without a crossing really has
    // none.
    p->requests &= ~game::kRequestScripted;
    if (r.crossing != 0) p->RequestScripted(48 + r.crossing);
    puck().RuleStep();
    EXPECT_EQ(puck().blue_line_code, r.after);
  }
  // Without a carrier it is kept while a team controls the puck.
  p->RequestScripted(51);
  puck().RuleStep();
  puck().SetCarrier(nullptr, nullptr);
  puck().RuleStep();
  EXPECT_EQ(puck().blue_line_code, 3);
  puck().controlling_team = nullptr;
  puck().RuleStep();
  EXPECT_EQ(puck().blue_line_code, 0);
  // A penalty shot has none.
  Take(p);
  gc().penalty_shot_side = 0;
  puck().RuleStep();
  EXPECT_EQ(puck().blue_line_code, 0);
}

// Every field that could carry over from the last play is dirtied first, then checked. Spot 0
// hides the puck and leaves its tumble mode alone; the other spots tried show it lying flat.
TEST_F(PuckMotion, PlaceForFaceoffClearsThePlayAndHidesThePuckUntilTheDrop) {
  for (std::int32_t spot : {0, 5, 6}) {
    SCOPED_TRACE(spot);
    game::Player* p = game::g_Teams[0]->on_ice[0] != nullptr ? game::g_Teams[0]->on_ice[0] : Skater(0, 0, 0, 0);
    Take(p);
    puck().vertical_speed = ToFixed(3);
    puck().speed = puck().base_speed = ToFixed(40);
    puck().net_flag = Puck::kNetEntered;
    puck().snapshot->flags |= Puck::kNetEntered;
    puck().out_of_play = 1;
    puck().blue_line_code = 2;
    puck().parity = 1;
    puck().shot_countdown = 1000;
    puck().pass_countdown = 1000;
    puck().tumble_mode = Puck::kSpinning;
    puck().PlaceForFaceoff(ToFixed(2400), ToFixed(-6000), spot);
    EXPECT_EQ(puck().carrier, nullptr);
    EXPECT_EQ(puck().x, ToFixed(2400));
    // The previous position moves along with the puck. The net test works on the travel from
    // previous to current position, so an old value would look like a flight across the rink.
    EXPECT_EQ(puck().prev_y, ToFixed(-6000));
    EXPECT_EQ(puck().z, 0);
    // The values are joined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(puck().speed | puck().base_speed | puck().vertical_speed, 0);
    EXPECT_EQ(puck().net_flag, 0);
    EXPECT_EQ(puck().snapshot->flags & Puck::kNetEntered, 0u);
    EXPECT_EQ(puck().out_of_play, 0);
    EXPECT_EQ(puck().controlling_team, nullptr);
    EXPECT_EQ(puck().blue_line_code | puck().parity, 0);
    EXPECT_EQ(puck().shot_countdown | puck().pass_countdown, 0);
    EXPECT_EQ(puck().IsHidden(), spot == 0);
    EXPECT_EQ(puck().tumble_mode, spot == 0 ? Puck::kSpinning : Puck::kTumbleFlat);
  }
}

TEST_F(PuckMotion, SnapshotFlagsShowHiddenHeldAndNetEnteredPucks) {
  game::Player* goalie = Skater(1, 5, 0, 8200, 100);
  PlacePuck(-1000, 2000, 0, 0, 300);
  puck().state = Puck::kFree | Puck::kHidden;
  puck().net_flag = Puck::kNetEntered;
  puck().SyncRenderNode();
  // Hidden wins: the net-entered bit 128 is held back while bit 64 is set, and appears once the
  // puck is shown again.
  EXPECT_EQ(puck().snapshot->flags & (64 | 128 | 0x100), 64u);
  EXPECT_EQ(puck().snapshot->x, -1000);
  EXPECT_EQ(puck().snapshot->y, 2000);
  EXPECT_EQ(puck().snapshot->heading, 300u);
  puck().state = Puck::kFree;
  puck().SyncRenderNode();
  EXPECT_EQ(puck().snapshot->flags & (64 | 128 | 0x100), 128u);
  puck().SetCarrier(goalie, goalie->team);
  puck().SetHeld();
  puck().SyncRenderNode();
  EXPECT_EQ(puck().snapshot->flags & 0x100, 0x100u);
  EXPECT_EQ(puck().snapshot->heading, 100u);  // the holder's facing
}

TEST_F(PuckMotion, GlowOnlyForAFastFreePuck) {
  struct Row {
    std::int32_t speed;
    bool carried;
    int sets;
    std::uint32_t colour;
  };
  // Both limits are inclusive, and the rows one raw unit below them (1/65536) pin that down. The
  // last row is fast enough to glow, so only being carried prevents it.
  const Row rows[] = {
      {ToFixed(113) - 1, false, 0, 0},         {ToFixed(113), false, 1, 0x80A4A4FF},
      {ToFixed(159) - 1, false, 1, 0x80A4A4FF}, {ToFixed(159), false, 1, 0x80FF3C63},
      {ToFixed(200), true, 0, 0},
  };
  game::Player* p = Skater(0, 0, 0, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.speed);
    presentation->highlight_sets = presentation->highlight_clears = 0;
    presentation->highlight_colour = 0;
    PlacePuck(0, 0, 0, r.speed, 0);
    if (r.carried) Take(p);
    // Set again after Take, so that the carried row is tested at its full 200.0.
    puck().speed = r.speed;
    puck().UpdateEffects();
    EXPECT_EQ(presentation->highlight_sets, r.sets);
    EXPECT_EQ(presentation->highlight_clears, 1 - r.sets);
    EXPECT_EQ(presentation->highlight_colour, r.colour);
    if (r.sets == 1) {
      EXPECT_EQ(presentation->highlight_radius, ToFixed(50));
      EXPECT_EQ(presentation->highlight_size, 5898);
    }
    puck().SetCarrier(nullptr, nullptr);
  }
}

// The counter takes 25 values, 0 to 24, and sits above bit 8 in the flag word: 23 becomes 24, and
// 24 << 9 is 0x3000, which turns 0xC100 into 0xF100. The next step wraps to 0, and any mode other
// than tumbling resets it.
TEST_F(PuckMotion, TumbleCounterRunsInTheSnapshotFlagWord) {
  puck().snapshot->flags = 0xC100;  // bits 8, 14 and 15 are kept
  puck().tumble_mode = Puck::kTumbling;
  puck().tumble_counter = 23;
  puck().UpdateEffects();
  EXPECT_EQ(puck().snapshot->flags, 0xC100u | (24u << 9));
  puck().UpdateEffects();
  EXPECT_EQ(puck().tumble_counter, 0);
  EXPECT_EQ(puck().snapshot->flags, 0xC100u);
  puck().tumble_counter = 7;
  puck().tumble_mode = Puck::kSpinning;
  puck().UpdateEffects();
  EXPECT_EQ(puck().tumble_counter, 0);
}

}  // namespace
