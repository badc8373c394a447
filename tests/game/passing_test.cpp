// Passing: the pass speed by distance, the flat or lifted pass to a team-mate, the
// lead point, the computer's search and its scores (with the once-in-twenty
// defender), the pass classes and the pass event, and the receiver's side.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/event_catalogue.h"
#include "core/fixed_math.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/player.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

class Passing : public simtest::SkaterScenario {
 protected:
  Player* Carrier(std::int32_t x, std::int32_t y, std::int32_t facing = 256) {
    Player* p = Skater(0, 1, x, y, facing);
    PuckTo(x, y);
    Take(p);
    return p;
  }
};

TEST_F(Passing, PassSpeedAtEachBandEdge) {
  Player* p = Skater(0, 1, 0, 0);
  p->pass_speed = ToFixed(100);
  struct Row {
    std::int32_t d;
    std::int32_t speed;
  };
  const Row rows[] = {
      {1499, 95}, {1500, 100}, {4351, 100}, {4352, 100}, {4607, 100}, {4608, 105}, {5120, 115}, {9000, 190},
  };
  for (const Row& r : rows) EXPECT_EQ(p->PassSpeedFor(ToFixed(r.d)), ToFixed(r.speed)) << r.d;
}

TEST_F(Passing, PassToIsFlatWhenCloseOrClearAndLiftedPastADefender) {
  struct Row {
    std::int32_t receiver_y;
    bool defender;
    bool lifted;
  };
  const Row rows[] = {
      {700, true, false},    // under 800: always flat
      {1500, false, false},  // a clear lane
      {1500, true, true},    // a defender inside the band: lifted, at half speed
  };
  for (const Row& r : rows) {
    Player* p = Carrier(0, 0);
    p->pass_speed = ToFixed(100);
    Player* m = Skater(0, 2, 0, r.receiver_y);
    if (r.defender) Skater(1, 1, 0, r.receiver_y * 2 / 3, 768);
    Refresh();
    events->Clear();
    ASSERT_EQ(p->PassTo(*m, game::kPassByLane), 1) << r.receiver_y;
    const game::Puck& puck = *game::g_Puck;
    EXPECT_EQ(puck.pass_target, m);
    EXPECT_EQ(puck.carrier, nullptr);
    EXPECT_EQ(puck.pass_countdown, 4096);
    EXPECT_EQ(m->action_word, 32767);
    EXPECT_EQ(p->puck_lockout_timer, 512);
    EXPECT_NE(p->requests & game::kRequestAfterPass, 0u);
    const std::int32_t s = p->PassSpeedFor(ToFixed(r.receiver_y));
    EXPECT_EQ(puck.speed, r.lifted ? s / 2 : s);
    if (r.lifted) {
      // A still receiver: they meet 400 beyond him toward -x (his stick side), about
      // 1600 away by the rink's rough measure: base 80, t = 800 / 50 = 16 ticks.
      EXPECT_EQ(puck.vertical_speed, (80 * 65536) / 16 + 29189 * 16);
    } else {
      EXPECT_EQ(puck.vertical_speed, 0);
    }
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPass), 1);
    Rebuild();
  }
}

// The lane of a pass to a receiver 3000 ahead: an opponent within 1500 blocks it
// when his heading is within 85 of the pass's, one farther only within 42. A lifted
// pass of 2000 to 4000 climbs from base 130: vertical speed 130 / t + 29189 t for its
// flight of t ticks.
TEST_F(Passing, TheLaneNarrowsBeyond1500AndALiftedMidPassClimbsFrom130) {
  struct Row {
    const char* what;
    std::int32_t distance, off;  // the defender: distance, heading off the lane
    bool lifted;
  };
  const Row rows[] = {
      {"near, 60 off: in the wide lane", 1400, 60, true},
      {"far, 60 off: outside the narrow lane", 1650, 60, false},
      {"far, 20 off: inside it", 2000, 20, true},
      {"near, 100 off: outside both", 1000, 100, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player* p = Carrier(0, 0);
    p->pass_speed = ToFixed(100);
    Player* m = Skater(0, 2, 0, 3000);
    game::RinkVector at;
    game::PolarToVector(at, 256 - r.off, ToFixed(r.distance));
    Skater(1, 1, at.x >> 16, at.y >> 16, 768);
    Refresh();
    ASSERT_EQ(p->PassTo(*m, game::kPassByLane), 1);
    const game::Puck& puck = *game::g_Puck;
    const std::int32_t s = p->PassSpeedFor(ToFixed(3000));
    EXPECT_EQ(puck.speed, r.lifted ? s / 2 : s);
    if (r.lifted) {
      const auto climbs_from = [&](std::int32_t base) {
        for (std::int32_t t = 1; t < 200; ++t) {
          if (puck.vertical_speed == (base * 65536) / t + 29189 * t) return true;
        }
        return false;
      };
      EXPECT_TRUE(climbs_from(130)) << puck.vertical_speed;
      EXPECT_FALSE(climbs_from(80));
      EXPECT_FALSE(climbs_from(200));
    }
    Rebuild();
  }
}

// The after-pass request lasts as long as the pass clip, whose end clears it. A clip
// the skating of the same frame replaced never ends: the passer glided on without
// deciding again, and never answered a line change.
TEST_F(Passing, TheAfterPassRequestEndsWithThePassClip) {
  Player* p = Carrier(0, 0);
  Player* m = Skater(0, 2, 0, 2000);
  Refresh();
  ASSERT_EQ(p->PassTo(*m, game::kPassByLane), 1);
  EXPECT_EQ(p->AfterPassAction(), 1);
  EXPECT_NE(p->requests & game::kRequestAfterPass, 0u) << "in his pass clip";
  p->SetAnimState(game::AC_TURN_INLINE_LEFT, 0, 1, 1.0f);
  EXPECT_EQ(p->AfterPassAction(), 1);
  EXPECT_EQ(p->requests & game::kRequestAfterPass, 0u);
}

TEST_F(Passing, LeadPointMeetsOrFails) {
  // A receiver skating away faster than the pass never meets it within 60 frames: the
  // aim point goes to (0, 0).
  {
    Player* p = Carrier(0, 0);
    Player* m = Skater(0, 2, 0, 3000, 256);
    m->speed = ToFixed(150);
    Refresh();
    match->pass_aim_x = ToFixed(5);
    game::RinkPolar out;
    m->LeadPoint(out, ToFixed(100), game::kPassFlat);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(match->pass_aim_x, 0);
    EXPECT_EQ(p->PassTo(*m, game::kPassFlat), 0);
    Rebuild();
  }
  // A slow pass runs out of speed first: the aim point keeps its value.
  {
    Carrier(0, 0);
    Player* m = Skater(0, 2, 0, 5000, 256);
    Refresh();
    match->pass_aim_x = ToFixed(5);
    game::RinkPolar out;
    m->LeadPoint(out, ToFixed(10), game::kPassFlat);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(match->pass_aim_x, ToFixed(5));
    Rebuild();
  }
  // Round the goalie: with him on the pass's line the lead turns 40 away from him.
  struct Row {
    std::int32_t puck_y, receiver_x, receiver_y;
    std::int32_t turn;
  };
  const Row rows[] = {
      {5000, 3000, 7000, -40},   // puck x <= goalie x, goalie y >= 0
      {5000, -3000, 7000, 40},   // puck x > goalie x
      {-5000, 3000, -7000, 40},  // goalie below centre
      {-5000, -3000, -7000, -40},
  };
  for (const Row& r : rows) {
    Carrier(0, r.puck_y);
    Player* m = Skater(0, 2, r.receiver_x, r.receiver_y, 256);
    Refresh();
    game::RinkPolar clear;
    m->LeadPoint(clear, ToFixed(100), game::kPassFlat);
    ASSERT_GT(clear.length, 0);
    game::RinkVector half;
    game::PolarToVector(half, clear.heading, clear.length / 2);
    Player* g = Skater(1, 5, half.x >> 16, r.puck_y + (half.y >> 16), 768);
    ASSERT_NE(g, nullptr);
    Refresh();
    game::RinkPolar turned;
    m->LeadPoint(turned, ToFixed(100), game::kPassFlat);
    EXPECT_EQ(turned.heading, game::MaskHeading(clear.heading + r.turn)) << r.receiver_x << " " << r.receiver_y;
    Rebuild();
  }
}

TEST_F(Passing, SearchPassTakesTheBestOnsideReceiverAndNeverPassesFromTheBand) {
  match->puck_zone = 2;  // onside for the home team: y up to 2800
  // From the band 2300-2900 beyond his blue line: never.
  {
    Carrier(0, 2500);
    Skater(0, 2, 0, 2000);
    Refresh();
    EXPECT_EQ(game::g_Teams[0]->on_ice[1]->SearchPass(&Player::ForwardPassScore), 0);
    Rebuild();
  }
  // A receiver beyond the onside range is never chosen.
  {
    match->puck_zone = 2;
    Player* p = Carrier(0, 0);
    Skater(0, 2, 0, 3500);
    Refresh();
    EXPECT_EQ(p->SearchPass(&Player::ForwardPassScore), 0);
    EXPECT_EQ(game::g_Puck->carrier, p);
  }
}

TEST_F(Passing, SearchPassReachIsMeasuredToTheReceiverWhereHeStands) {
  // A team-mate racing back towards the carrier meets the pass well inside the scores'
  // 5000, so only the reach on his present distance decides: 9500 is in, 9501 is out.
  for (const std::int32_t gap : {9500, 9501}) {
    SCOPED_TRACE(gap);
    Rebuild();
    match->puck_zone = 2;
    Player* p = Carrier(0, -7000);
    Player* m = Skater(0, 2, 0, gap - 7000, 768);
    m->heading = 768;
    m->speed = ToFixed(400);
    Refresh();
    ASSERT_EQ(game::play::DistanceOf(*p, m), ToFixed(gap));
    const std::int32_t passed = p->SearchPass(&Player::ForwardPassScore);
    EXPECT_EQ(passed, gap <= 9500 ? 1 : 0);
    EXPECT_EQ(game::g_Puck->carrier == p, gap > 9500);
  }
}

TEST_F(Passing, ADefenderInTheLaneLetsThePassThroughOnceInTwenty) {
  // Twenty residues, as small words and as negative words: the signed remainder 1 lets
  // the pass through, and that defender is locked out; a negative word never does.
  struct Case {
    bool goalie_passer;
    std::int16_t lockout;
  };
  for (const Case c : {Case{false, 675}, Case{true, 1350}}) {
    for (const std::uint32_t base : {0u, 0xFFFFFFA0u}) {
      int through = 0;
      for (std::uint32_t r = 0; r < 20; ++r) {
        Player* p = c.goalie_passer ? Skater(0, 5, 0, -2000) : Skater(0, 1, 0, -2000);
        PuckTo(0, -2000);
        Player* d = Skater(1, 1, 0, -1000, 768);
        Refresh();
        ScriptedRandom words{base + r};
        const std::int32_t score = c.goalie_passer
                                       ? p->ForwardPassScore(256, ToFixed(2000), -ToFixed(10000), ToFixed(10000))
                                       : p->AttackPassScore(256, ToFixed(2000), -ToFixed(10000), ToFixed(10000));
        if (score != 0) {
          ++through;
          EXPECT_EQ(r, 1u);
          EXPECT_EQ(d->puck_lockout_timer, c.lockout);
        } else {
          EXPECT_EQ(d->puck_lockout_timer, 0);
        }
        Rebuild();
      }
      EXPECT_EQ(through, base == 0 ? 1 : 0) << std::hex << base << " goalie " << c.goalie_passer;
    }
  }
  // The attacked net in the lane blocks whatever the chance says.
  Player* p = Skater(0, 1, 0, 6000);
  PuckTo(0, 6000);
  Refresh();
  ScriptedRandom none;
  EXPECT_EQ(p->AttackPassScore(256, ToFixed(4000), -ToFixed(10000), ToFixed(10000)), 0);
}

TEST_F(Passing, AttackScorePaysForTheSlotBand) {
  // Passer at (2000, 4000) facing up, passing straight up the ice: landing outside the
  // slot band keeps the base score; landing in it adds |y| / 4.
  Player* p = Skater(0, 1, 2000, 4000, 256);
  PuckTo(2000, 4000);
  Refresh();
  const std::int32_t base = (512 << 16) + ToFixed(60) + ToFixed(125) - (ToFixed(1000) >> 5);
  ScriptedRandom none;
  // 1000 straight up lands at y 5000: no band.
  EXPECT_NEAR(p->AttackPassScore(256, ToFixed(1000), -ToFixed(10000), ToFixed(10000)), base, 2);
  // 3000 straight up lands at y 7000, x 2000 (|x| >= 1200, same side): + 7000 / 4.
  EXPECT_NEAR(p->AttackPassScore(256, ToFixed(3000), -ToFixed(10000), ToFixed(10000)), base + ToFixed(7000) / 4,
              ToFixed(1));
  // Outside the onside range: nothing.
  EXPECT_EQ(p->AttackPassScore(256, ToFixed(3000), -ToFixed(10000), ToFixed(6000)), 0);
  // Too long: nothing.
  EXPECT_EQ(p->AttackPassScore(256, ToFixed(5000), -ToFixed(10000), ToFixed(10000)), 0);
}

TEST_F(Passing, ClassifyPassTable) {
  struct Row {
    std::int32_t from, to, cls;
  };
  const Row rows[] = {
      {0, 9, 13},
      {5, 9, 4},
      {7, 9, 15},
      {16, 9, 16},
      {1, 10, 7},
      {3, 11, 5},
      {2, 11, 14},
      {3, 12, 11},
      {2, 12, 2},
      {1, 13, 6},
      {0, 14, 3},
      {5, 14, 12},
      {17, 15, 0},
      {22, 15, 9},
      {15, 17, 0},
      {21, 17, 9},
      {20, 19, 8},
      {15, 23, 10},
      {17, 21, 10},
      // Pairs not listed.
      {1, 9, 17},
      {4, 12, 17},
      {16, 17, 17},
      {0, 0, 17},
      {19, 19, 17},
      {-1, 9, 17},
      {0, 40, 17},
  };
  for (const Row& r : rows) EXPECT_EQ(game::ClassifyPass(r.from, r.to), r.cls) << r.from << "->" << r.to;
}

TEST_F(Passing, PassEventWordsAndTheMirrorForTheOtherEnd) {
  struct Row {
    std::uint32_t end;
    std::int32_t heading;
    std::uint32_t direction;
  };
  const Row rows[] = {
      {0, 256, 0}, {0, 768, 1}, {0, 0, 2}, {0, 384, 0}, {0, 385, 2}, {1, 768, 0}, {1, 256, 1},
  };
  for (const Row& r : rows) {
    game::g_Teams[0]->end_flag = r.end;
    Player* p = Skater(0, 1, 0, 0);
    PuckTo(0, 0);
    events->Clear();
    p->PostPassEvent(core::kEvtPass, game::RinkPolar{static_cast<std::uint16_t>(r.heading), ToFixed(1000)}, 160);
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtPass);
    ASSERT_NE(e, nullptr);
    using W = core::PassEvent;
    EXPECT_EQ(e->payload[W::kKind], 160u);
    EXPECT_EQ(e->payload[W::kDirection], r.direction) << r.end << " " << r.heading;
    EXPECT_EQ(e->payload[W::kPasserHomeFlag], 1u);
    EXPECT_EQ(e->payload[W::kPasserId], p->PlayerId());
    Rebuild();
  }
  // From the home team's zone (zone 2) into the far neutral corner (zone 9) is
  // class 4; for a team attacking -y the same pass, mirrored, is 21 -> 14: unlisted.
  for (const std::uint32_t end : {0u, 1u}) {
    game::g_Teams[0]->end_flag = end;
    Player* p = Skater(0, 1, 3500, -4000);
    PuckTo(3500, -4000);
    events->Clear();
    p->PostPassEvent(core::kEvtPass, game::RinkPolar{256, ToFixed(4000)}, 128);
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtPass);
    ASSERT_NE(e, nullptr);
    const std::int32_t from = game::g_RinkGeometry->Classify(ToFixed(3500), -ToFixed(4000));
    const std::int32_t to = game::g_RinkGeometry->Classify(ToFixed(3500), 0);
    const std::int32_t expected = end == 0 ? game::ClassifyPass(from, to) : game::ClassifyPass(23 - from, 23 - to);
    EXPECT_EQ(e->payload[core::PassEvent::kClass], static_cast<std::uint32_t>(expected));
    Rebuild();
  }
}

TEST_F(Passing, ReceptionHeadingBySideEndAndHand) {
  struct Row {
    std::int32_t puck_x;
    std::uint32_t end;
    std::uint8_t hand;
    std::uint16_t heading;
  };
  const Row rows[] = {
      {500, 1, 1, 0},    {500, 1, 0, 768},  {500, 0, 1, 256},  {500, 0, 0, 0},
      {-500, 1, 1, 768}, {-500, 1, 0, 512}, {-500, 0, 1, 512}, {-500, 0, 0, 256},
  };
  for (const Row& r : rows) {
    game::g_Teams[0]->end_flag = r.end;
    Player* p = Skater(0, 1, 0, 0, 100);
    p->entry->handedness = r.hand;
    PuckTo(r.puck_x, 200);
    EXPECT_EQ(p->ReceptionHeading(), r.heading) << r.puck_x << " " << r.end << " " << int(r.hand);
    Rebuild();
  }
  Player* p = Skater(0, 1, 0, 0, 100);
  PuckTo(-300, 2500);  // far up the ice: by the sign of dx alone
  EXPECT_EQ(p->ReceptionHeading(), 512);
  p->speed = ToFixed(54);  // a fast skater holds his heading
  EXPECT_EQ(p->ReceptionHeading(), 100);
}

TEST_F(Passing, LoosePuckReachByTeamFrameAndStickSide) {
  struct Row {
    bool own_team_controls;
    std::uint16_t frame;
    std::int32_t distance;
    std::int32_t facing;
    std::int32_t taken;
  };
  const Row rows[] = {
      {true, 0, 650, 256, 1},  {true, 0, 750, 256, 0},  {false, 4, 450, 256, 1}, {false, 4, 550, 256, 0},
      {false, 3, 150, 256, 1}, {false, 3, 250, 256, 0}, {true, 0, 300, 383, 1},  {true, 0, 300, 384, 0},
  };
  for (const Row& r : rows) {
    Player* p = Skater(0, 1, 0, 0, r.facing);
    PuckTo(0, r.distance);
    game::g_Puck->controlling_team = r.own_team_controls ? p->team : nullptr;
    match->frame_counter = r.frame;
    Refresh();
    // The puck straight ahead (256): 128 or more from his stick is out of reach.
    EXPECT_EQ(p->TryPickUpLoosePuck(), r.taken) << r.distance << " " << r.frame << " " << r.facing;
    EXPECT_EQ(game::g_Puck->carrier == p, r.taken == 1);
    Rebuild();
  }
  // A one-timer's stick side turns with his aim offset.
  Player* p = Skater(0, 1, 0, 0, 384);
  p->requests |= game::kRequestOneTimer;
  p->aim_offset = -128;
  PuckTo(0, 300);
  game::g_Puck->controlling_team = p->team;
  Refresh();
  EXPECT_EQ(p->TryPickUpLoosePuck(), 1);
}

TEST_F(Passing, ReceiverClosesInGivesUpAndReadiesAOneTimer) {
  // Closing in: the distance is kept; once it grows he is no longer the target.
  Player* p = Skater(0, 1, 0, 0);
  PlacePuck(0, 1500, 0, ToFixed(30), 768);
  game::g_Puck->SetPassTarget(p);
  game::g_Puck->pass_countdown = 4096;
  p->action_word = 32767;
  Refresh();
  match->frame_counter = 1;
  EXPECT_EQ(p->ReceivePassAction(), 1);
  EXPECT_EQ(p->action_word, 1500);
  EXPECT_EQ(game::g_Puck->pass_target, p);
  p->action_word = 1400;
  p->ReceivePassAction();
  EXPECT_EQ(game::g_Puck->pass_target, nullptr);
  Rebuild();
  // In the slot on an even frame: a one-timer.
  Player* q = Skater(0, 1, 500, 6500, 768);
  PlacePuck(-1000, 6500, 0, ToFixed(40), 0);
  game::g_Puck->SetPassTarget(q);
  game::g_Puck->pass_countdown = 4096;
  match->frame_counter = 2;
  Refresh();
  q->ReceivePassAction();
  EXPECT_NE(q->requests & game::kRequestOneTimer, 0u);
}

// The play script's pass: the receivers are the line positions in the controller's
// pass-target bytes (none in mode 0, the first in mode 1, the first then the second in
// mode 2). A position nobody on the ice holds, the carrier's own and a byte beyond the
// positions find nobody. A slap shot turned into a pass (kind 22) goes half as fast
// again, counts as a shot, and readies the receiver's deflection instead of a pass event.
TEST_F(Passing, ScriptedPassToThePlayScriptsPositions) {
  struct Row {
    const char* what;
    std::uint8_t mode, first, second;
    bool to_partner;
    bool passes;
  };
  const Row rows[] = {
      {"mode 0: no receivers", 0, 2, 2, false, false},
      {"the first position", 1, 2, 255, false, true},
      {"mode 1 reads no second", 1, 3, 2, false, false},
      {"an empty position, then the second", 2, 3, 2, false, true},
      {"his own position", 1, 1, 255, false, false},
      {"a byte beyond the positions, then the second", 2, 200, 2, false, true},
      {"a shot turned into a pass", 1, 2, 255, true, true},
  };
  std::int32_t plain_speed = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Player* p = Carrier(0, 3500);
    Player* mate = Skater(0, 2, 1500, 6500, 768);
    Refresh();
    gc().puck_zone = 4;  // the zone side 0 attacks: onside from 2900 up
    gc().pass_mode = r.mode;
    gc().pass_first_role = r.first;
    gc().pass_second_role = r.second;
    p->move_param = r.to_partner ? game::kShotToPartner : 0;
    events->Clear();
    std::int32_t result = 0;
    {
      ScriptedRandom words{0, 0, 0, 0, 0, 0, 0, 0};
      result = p->ScriptedPass();
    }
    events->Deliver();
    EXPECT_EQ(result, r.passes ? 1 : 0);
    if (!r.passes) {
      EXPECT_EQ(puck().carrier, p);
      continue;
    }
    EXPECT_EQ(puck().carrier, nullptr);
    EXPECT_EQ(puck().pass_target, mate);
    if (!r.to_partner) {
      EXPECT_EQ(events->Count(core::kEvtPass), 1);
      if (plain_speed == 0) plain_speed = puck().speed;
      EXPECT_EQ(puck().speed, plain_speed);
      continue;
    }
    ASSERT_NE(plain_speed, 0);
    EXPECT_EQ(puck().speed, plain_speed + plain_speed / 2);
    EXPECT_EQ(puck().shot_countdown, 2765);
    EXPECT_EQ(events->Count(core::kEvtPass), 0);
    EXPECT_EQ(mate->move_param, game::kShotDeflection);
    EXPECT_NE(mate->requests & game::kRequestOneTimer, 0u);
    EXPECT_EQ(mate->current_action, game::AC_DEFLECT_ON_ICE);
  }
}

}  // namespace
