// The goal nets: their surfaces, the puck's net test (goals, posts, the crossbar, the
// outside of the cage, a carrier's stick behind the net), the bounce inside a net,
// and the nets as actors.
#include <gtest/gtest.h>

#include <array>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/net_surfaces.h"
#include "game/object_registry.h"
#include "game/rink.h"
#include "support/puck_scenario.h"

namespace {

using game::Puck;
using game::ToFixed;
using simtest::PuckScenario;

class PuckNet : public PuckScenario {
 protected:
  // A free puck that travelled from (x1, y1) to (x2, y2) (whole units) this frame.
  void Travel(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t z,
              std::int32_t speed = ToFixed(100), std::int32_t heading = 256) {
    PlacePuck(x2, y2, 0, speed, heading);
    game::g_FrameTicks = 2;
    puck().z = z;
    puck().prev_x = ToFixed(x1);
    puck().prev_y = ToFixed(y1);
    puck().shot_countdown = 3072;
    puck().shot_reported = false;
    puck().shot_flags = 0;
  }
  static game::SegmentPair Meet(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                const game::NetSurface& s) {
    game::SegmentPair p{x1, y1, x2, y2, s.from_x, s.from_y, s.to_x, s.to_y, 0, 0};
    EXPECT_EQ(game::SegmentIntersect(p), game::kSegmentsMeet);
    return p;
  }
};

TEST_F(PuckNet, HighNetTablesAreTheLowNetMirroredAboutTheGoalLine) {
  const std::array<std::int32_t, 10> outer_tangents = {512, 332, 256, 128, 32, 0, 992, 896, 768, 692};
  const std::array<std::int32_t, 4> inner_tangents = {768, 560, 464, 256};
  for (int i = 0; i < game::kOuterNetSurfaces; ++i) {
    const game::NetSurface& lo = game::kOuterSurfacesLow[i];
    const game::NetSurface& hi = game::kOuterSurfacesHigh[i];
    EXPECT_EQ(hi.tangent, outer_tangents[i]) << i;
    EXPECT_EQ(hi.from_x, lo.from_x);
    EXPECT_EQ(hi.to_x, lo.to_x);
    EXPECT_EQ(hi.from_y, -lo.from_y);
    EXPECT_EQ(hi.to_y, -lo.to_y);
    EXPECT_EQ(hi.offset_x, lo.offset_x);
    EXPECT_EQ(hi.offset_y, -lo.offset_y);
  }
  for (int i = 0; i < game::kInnerNetSurfaces; ++i) {
    EXPECT_EQ(game::kInnerSurfacesHigh[i].tangent, inner_tangents[i]) << i;
    EXPECT_EQ(game::kInnerSurfacesHigh[i].from_y, -game::kInnerSurfacesLow[i].from_y);
    EXPECT_EQ(game::kInnerSurfacesHigh[i].offset_y, -game::kInnerSurfacesLow[i].offset_y);
  }
  // The low net's mouth pushes toward centre ice, its back toward the end boards.
  EXPECT_EQ(game::kOuterSurfacesLow[0].offset_y, ToFixed(4));
  EXPECT_EQ(game::kOuterSurfacesLow[5].offset_y, -ToFixed(4));
}

TEST_F(PuckNet, MouthCrossingIsAGoalThePostOrTheCrossbar) {
  enum Outcome { kGoal, kCrossbar, kPost };
  struct Row {
    std::int32_t mx, z;
    Outcome outcome;
  };
  const Row rows[] = {{451, ToFixed(500), kGoal},
                      {-451, ToFixed(500), kGoal},
                      {0, ToFixed(200), kGoal},
                      {451, ToFixed(500) + ToFixed(1) / 2, kCrossbar},
                      {452, ToFixed(500), kPost},
                      {-452, ToFixed(100), kPost}};
  game::Player* goalie = Skater(1, 5, 0, 8200);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mx * 1000 + (r.z >> 15));
    events->Clear();
    gc().goal_scored = 0;
    gc().pending_calls = 0x43;
    goalie->move_kind = 55;
    puck().net_flag = 0;
    Travel(r.mx, 8550, r.mx, 8650, r.z);
    puck().vertical_speed = ToFixed(1);
    puck().CheckNet();
    events->Deliver();
    EXPECT_EQ(gc().pending_calls, 0);
    switch (r.outcome) {
      case kGoal:
        EXPECT_EQ(gc().goal_scored, 1);  // side 0 attacks +y
        EXPECT_EQ(puck().net_flag, Puck::kNetEntered);
        EXPECT_EQ(puck().vertical_speed, 0);
        EXPECT_EQ(puck().shot_flags & Puck::kShotHighGoal, r.z > ToFixed(300) ? Puck::kShotHighGoal : 0);
        EXPECT_EQ(events->Count(core::kEvtShotEnded), 0);
        break;
      case kCrossbar:
        EXPECT_EQ(gc().goal_scored, 0);
        EXPECT_EQ(puck().x, ToFixed(r.mx));
        EXPECT_EQ(puck().y, ToFixed(8615));  // pushed on at 15.0
        EXPECT_EQ(puck().speed, ToFixed(15));
        EXPECT_EQ(puck().vertical_speed, ToFixed(10));
        EXPECT_EQ(puck().shot_countdown, 3072);  // the shot goes on
        ASSERT_EQ(events->Count(core::kEvtShotEnded), 1);
        EXPECT_EQ(events->Last(core::kEvtShotEnded)->team & 7, 2);
        EXPECT_EQ(goalie->move_kind, 0);
        break;
      case kPost:
        EXPECT_EQ(gc().goal_scored, 0);
        EXPECT_EQ(puck().x, ToFixed(r.mx));
        EXPECT_EQ(puck().y, ToFixed(8585));  // mirrored out and pushed 15.0
        EXPECT_EQ(puck().heading, 768);
        EXPECT_EQ(puck().speed, ToFixed(25));
        EXPECT_EQ(puck().shot_countdown, 0);
        ASSERT_EQ(events->Count(core::kEvtShotEnded), 1);
        EXPECT_EQ(events->Last(core::kEvtShotEnded)->team & 7, 3);
        EXPECT_EQ(goalie->move_kind, 0);
        break;
    }
  }
}

TEST_F(PuckNet, PuckComingOutOfTheMouthOnlyClearsIcing) {
  gc().pending_calls = 0x43 | 0x300;
  gc().puck_zone = 5;
  Travel(0, 8650, 0, 8550, 0, ToFixed(50), 768);
  puck().CheckNet();
  EXPECT_EQ(gc().pending_calls, 0x300);
  EXPECT_EQ(gc().touch_zone, 5);
  EXPECT_EQ(gc().goal_scored, 0);
  EXPECT_EQ(puck().y, ToFixed(8550));
  EXPECT_EQ(puck().speed, ToFixed(50));
}

TEST_F(PuckNet, GoalCountsForTheSideAttackingThatNet) {
  struct Row {
    std::uint32_t home_end;
    int net_end;
    std::uint8_t scored;
  };
  const Row rows[] = {{0, 1, 1}, {0, 0, 2}, {1, 0, 1}, {1, 1, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.home_end * 10 + r.net_end);
    game::g_Teams[0]->end_flag = r.home_end;
    game::g_Teams[1]->end_flag = 1 - r.home_end;
    gc().goal_scored = 0;
    puck().net_flag = 0;
    const std::int32_t s = r.net_end == 1 ? 1 : -1;
    Travel(0, s * 8550, 0, s * 8650, ToFixed(350), ToFixed(100), r.net_end == 1 ? 256 : 768);
    puck().vertical_speed = -ToFixed(1);  // falling: no high-goal flag
    puck().CheckNet();
    EXPECT_EQ(gc().goal_scored, r.scored);
    EXPECT_EQ(puck().net_flag, Puck::kNetEntered);
    EXPECT_EQ(puck().shot_flags & Puck::kShotHighGoal, 0);
  }
  // Outside live play the puck still enters, but no goal is flagged.
  gc().situation = 4;
  gc().goal_scored = 0;
  puck().net_flag = 0;
  Travel(0, 8550, 0, 8650, 0);
  puck().CheckNet();
  EXPECT_EQ(gc().goal_scored, 0);
  EXPECT_EQ(puck().net_flag, Puck::kNetEntered);
}

TEST_F(PuckNet, ShotOffTheOutsideOfTheNet) {
  struct Row {
    const char* what;
    std::int32_t x1, y1;
    bool shot;
    std::int32_t heading, speed, kind;
  };
  // The puck travels +x into the left of the low net; a crossing within 100 of the
  // goal line is reported as a post.
  const Row rows[] = {
      {"side near the goal line", -800, -50, true, 360, ToFixed(75), 3},
      {"side further back", -800, -300, true, 512, ToFixed(75), 1},
      {"fast: 90.0", -1000, -300, true, 512, ToFixed(90), 1},
      {"no shot running", -800, -300, false, 512, ToFixed(75), -1},
  };
  game::Player* goalie = Skater(0, 5, 0, -8200);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    events->Clear();
    goalie->move_kind = 55;
    Travel(r.x1, -8600 + r.y1, -500, -8600 + r.y1, 0, ToFixed(150), 0);
    if (!r.shot) puck().shot_countdown = 0;
    puck().CheckNet();
    events->Deliver();
    EXPECT_EQ(puck().heading, r.heading);
    EXPECT_EQ(puck().speed, r.speed);
    EXPECT_EQ(puck().shot_countdown, 0);
    EXPECT_EQ(gc().goal_scored, 0);
    EXPECT_EQ(events->Count(core::kEvtShotEnded), r.kind < 0 ? 0 : 1);
    if (r.kind >= 0) {
      EXPECT_EQ(events->Last(core::kEvtShotEnded)->team & 7, r.kind);
    }
    EXPECT_EQ(goalie->move_kind, r.kind < 0 ? 55 : 0);
  }
}

TEST_F(PuckNet, CarriersStickBehindTheNetStopsAtTheBackNetting) {
  game::Player* p = Skater(0, 1, 0, -9400);
  PlacePuck(0, -9000, 0, 0, 256);
  Take(p);
  puck().shot_countdown = 100;
  puck().CheckNet();
  EXPECT_EQ(puck().x, 0);
  EXPECT_EQ(puck().y, ToFixed(-8600 - 570) - ToFixed(4));
  EXPECT_EQ(p->net_block, 1);
  EXPECT_EQ(puck().shot_countdown, 0);
  EXPECT_EQ(puck().carrier, p);
}

TEST_F(PuckNet, NetBlockKeepsACarriedPuckOut) {
  // Reaching round the right post from in front: the stick meets the side netting
  // (surface 9) heading into it, and the puck stops at its outside.
  game::Player* p = Skater(0, 1, 700, -8500);
  PlacePuck(450, -8650, 0, 0, 600);
  Take(p);
  puck().CheckNet();
  const game::SegmentPair m = Meet(700, 100, 450, -50, game::kOuterSurfacesLow[9]);
  EXPECT_EQ(puck().x, ToFixed(m.meet_x) + 234487);
  EXPECT_EQ(puck().y, ToFixed(-8600 + m.meet_y) + 117243);
  EXPECT_EQ(p->net_block, 1);

  // With the flag set the puck does not go in through the mouth either: it stays at
  // the mouth's outside.
  p->SetPosition(0, ToFixed(-8300), 0);
  PlacePuck(0, -8650, 0, 0, 768);
  Take(p);
  gc().goal_scored = 0;
  puck().CheckNet();
  EXPECT_EQ(gc().goal_scored, 0);
  EXPECT_EQ(puck().net_flag, 0);
  EXPECT_EQ(puck().y, ToFixed(-8600 + 4));

  // Clear of every surface the flag is dropped, and the puck is carried in.
  PlacePuck(0, -8100, 0, 0, 768);
  Take(p);
  p->SetPosition(0, ToFixed(-8000), 0);
  puck().CheckNet();
  EXPECT_EQ(p->net_block, 0);
  PlacePuck(0, -8650, 0, 0, 768);
  Take(p);
  p->SetPosition(0, ToFixed(-8300), 0);
  puck().CheckNet();
  EXPECT_EQ(gc().goal_scored, 2);  // into the net side 0 defends
  EXPECT_EQ(puck().net_flag, Puck::kNetEntered);
}

TEST_F(PuckNet, OwnNetGuardTurnsTheCarriedPuckBack) {
  game::Player* p = Skater(0, 3, 0, -8300);
  PlacePuck(0, -8650, 0, ToFixed(30), 768);
  Take(p);
  puck().speed = ToFixed(30);
  puck().heading = 768;
  puck().own_net_guard = 1;
  puck().CheckNet();
  events->Deliver();
  EXPECT_EQ(gc().goal_scored, 0);
  EXPECT_EQ(puck().net_flag, 0);
  EXPECT_EQ(puck().x, 0);
  EXPECT_EQ(puck().y, ToFixed(-8585));
  EXPECT_EQ(puck().heading, 256);
  EXPECT_EQ(puck().speed, ToFixed(30) / 4);
  EXPECT_EQ(puck().own_net_guard, 0);
  EXPECT_EQ(events->Count(core::kEvtShotEnded), 0);
}

TEST_F(PuckNet, InsideTheNetThePuckBouncesAtAFifthOfItsSpeed) {
  const game::SegmentPair m = Meet(200, -300, 200, -700, game::kInnerSurfacesLow[2]);
  const std::int32_t bounce_x = ToFixed(m.meet_x) - 76642;
  const std::int32_t bounce_y = ToFixed(-8600 + m.meet_y) + 251002;
  // Free: heading 768 mirrored about the tangent 48 is 352.
  PlacePuck(200, -9300, 0, ToFixed(50) + 1, 768);
  puck().prev_y = ToFixed(-8900);
  puck().net_flag = Puck::kNetEntered;
  puck().CheckNet();
  EXPECT_EQ(puck().x, bounce_x);
  EXPECT_EQ(puck().y, bounce_y);
  EXPECT_EQ(puck().heading, 352);
  EXPECT_EQ(puck().speed, ToFixed(10));  // truncated

  // Carried in: the carrier loses it at 10.0 at most, locked out of the puck.
  game::Player* p = Skater(0, 1, 200, -8850);
  PlacePuck(200, -9300, 0, 0, 0);
  Take(p);
  puck().prev_y = ToFixed(-8900);
  puck().net_flag = Puck::kNetEntered;
  puck().CheckNet();
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().state & Puck::kStateMask, Puck::kFree);
  EXPECT_EQ(p->puck_lockout_timer, 675);
  EXPECT_EQ(puck().x, bounce_x);
  EXPECT_EQ(puck().y, bounce_y);
  EXPECT_EQ(puck().heading, 352);
  EXPECT_EQ(puck().speed, ToFixed(2));
}

TEST_F(PuckNet, CarriedPuckMeetingANetWithNoTicksThisFrame) {
  // A frame whose Update list did not run still moves the carried puck in "DrawPass".
  // A carrier standing in the cage reaches out through the back netting: the travel
  // meets it from inside (rel < 0), which takes the travel speed over the frame's
  // ticks, here at least one.
  game::Player* p = Skater(0, 5, 0, -8900);
  PlacePuck(0, -9300, 0, 0, 0);
  Take(p);
  puck().prev_y = ToFixed(-9200);
  puck().shot_countdown = 500;
  game::g_FrameTicks = 0;
  puck().CheckNet();
  EXPECT_EQ(puck().speed, ToFixed(100));
  EXPECT_EQ(puck().heading, 768);
  EXPECT_EQ(puck().shot_countdown, 0);
  EXPECT_EQ(puck().y, ToFixed(-9300));
}

class GoalNets : public PuckScenario {};

TEST_F(GoalNets, EachTeamDefendsTheNetOfItsEnd) {
  game::Team& home = *game::g_Teams[0];
  home.end_flag = 1;
  EXPECT_EQ(home.GetOwnNet(), game::g_GoalNets->nets[1]);
  EXPECT_EQ(home.GetOpponentNet(), game::g_GoalNets->nets[0]);
  home.end_flag = 0;
  EXPECT_EQ(home.GetOwnNet(), game::g_GoalNets->nets[0]);
  EXPECT_EQ(home.GetOpponentNet(), game::g_GoalNets->nets[1]);
}

TEST_F(GoalNets, NetsStandOnTheGoalLinesInRegistrySlotsZeroAndOne) {
  struct Row {
    int end;
    std::int32_t y;
    std::uint32_t heading;
  };
  const Row rows[] = {{0, -8600, 768}, {1, 8600, 256}};
  for (const Row& r : rows) {
    const game::GoalNet& net = *game::g_GoalNets->nets[r.end];
    EXPECT_EQ(net.registry_slot, r.end);
    EXPECT_EQ(game::g_ObjectRegistry->GetActor(r.end), &net);
    EXPECT_EQ(net.kind, game::kKindGoalNet);
    EXPECT_EQ(net.radius, 400);
    ASSERT_NE(net.snapshot, nullptr);
    EXPECT_EQ(net.snapshot->x, 0);
    EXPECT_EQ(net.snapshot->y, r.y);
    EXPECT_EQ(net.snapshot->z, 0);
    EXPECT_EQ(net.snapshot->heading, r.heading);
    EXPECT_EQ(net.snapshot->animation, 0u);
  }
  EXPECT_EQ(puck().registry_slot, 2);
}

TEST_F(GoalNets, ClearContactsEmptiesBothLists) {
  game::g_GoalNets->nets[0]->contact_count = 3;
  game::g_GoalNets->nets[1]->contact_count = 1;
  game::g_GoalNets->ClearContacts();
  EXPECT_EQ(game::g_GoalNets->nets[0]->contact_count, 0);
  EXPECT_EQ(game::g_GoalNets->nets[1]->contact_count, 0);
}

}  // namespace
