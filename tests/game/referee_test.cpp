// The referee: where he comes from, his states from waiting to leaving with a small
// in-memory animation table, the puck drop, the fight break-up, his turns and his
// snapshot slot.
#include <gtest/gtest.h>

#include <cfenv>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/referee.h"
#include "support/anim_fields.h"
#include "support/puck_scenario.h"

namespace {

using game::ToFixed;
using simtest::PuckScenario;

class Referee : public PuckScenario {
 protected:
  void SetUp() override {
    PuckScenario::SetUp();
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.AllocLists();
    // Loops for standing and gliding; one-shots with event frames for the rest.
    Add("AC_STAND_REF", "AF_Rstand", 30, 30, 15);
    Add("AC_SKATE_PUSH_REF", "AF_REFS03", 10, 0, 5);
    Add("AC_SKATE_GLIDE_REF", "AF_REFS01", 30, 30, 15);
    Add("AC_SKATE_STOP_REF", "AF_REFS04", 10, 0, 5);
    Add("AC_DROP_PUCK_REF", "AF_REFS02", 20, 0, 8);
    Add("AC_BREAK_UP_FIGHT_REF", "AF_REFS05", 12, 0, 6);
    game::g_FightGoing = 0;
  }
  void TearDown() override {
    game::g_AnimLibrary.Free();
    game::g_FightGoing = 0;
    PuckScenario::TearDown();
  }
  static void Add(const char* action, const char* clip, std::int16_t last, std::int16_t divisor,
                  std::int16_t event) {
    game::g_AnimLibrary.Add(game::AnimRecord::FromFields(
        support::AnimFields(action, clip, 0, last, divisor, event, last, 0, 0, divisor != 0 ? last : 0)));
  }
  // One frame of his: "MovePass", "AnimPass", then "ThinkPass"; the activity's answer.
  static std::int32_t Frame(game::Referee& r) {
    game::g_FrameTicks = 2;
    r.movement(r);
    r.anim_controller->Update(0.0f);
    return r.activity(r);
  }
};

TEST_F(Referee, StartsOffToTheSideOfThePoint) {
  struct Row {
    std::int32_t point_x, x, target_x, heading;
  };
  const Row rows[] = {{0, -1500, -200, 0}, {-2400, -3900, -2600, 0}, {2400, 3900, 2600, 512}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.point_x);
    game::Referee ref(ToFixed(r.point_x), ToFixed(300));
    EXPECT_EQ(ref.x, ToFixed(r.x));
    EXPECT_EQ(ref.y, ToFixed(300));
    EXPECT_EQ(ref.target_x, ToFixed(r.target_x));
    EXPECT_EQ(ref.target_y, ToFixed(300));
    EXPECT_EQ(ref.heading, r.heading);
    EXPECT_EQ(ref.facing, r.heading);
    EXPECT_EQ(ref.desired_heading, r.heading);
    EXPECT_EQ(ref.state, game::Referee::kWaiting);
    EXPECT_EQ(ref.current_action, game::AC_STAND_REF);
    EXPECT_EQ(ref.speed | ref.base_speed, 0);
    // The official's snapshot slot, bound to his animation.
    ASSERT_NE(ref.snapshot, nullptr);
    EXPECT_EQ(ref.snapshot_slot, game::kOfficialSnapshotSlot);
    EXPECT_TRUE(slots->IsPresent(game::kOfficialSnapshotSlot));
    EXPECT_EQ(slots->FigureAnimation(ref.snapshot->figure), ref.anim_controller);
  }
  EXPECT_FALSE(slots->IsPresent(game::kOfficialSnapshotSlot));
}

TEST_F(Referee, CentreFaceoffAfterRunningPlayIsAnnounced) {
  struct Row {
    std::int32_t clock_at_faceoff, clock_at_stoppage;
    std::uint16_t spot;
    int announced;
  };
  const Row rows[] = {{ToFixed(500), ToFixed(520), 0, 1}, {ToFixed(500), ToFixed(500), 0, 0}, {ToFixed(500), ToFixed(520), 3, 0}};
  for (const Row& r : rows) {
    events->Clear();
    gc().clock_at_faceoff = r.clock_at_faceoff;
    gc().clock_at_stoppage = r.clock_at_stoppage;
    gc().faceoff_spot = r.spot;
    game::Referee ref(0, 0);
    EXPECT_EQ(game::Referee::Activity(ref), 1);
    EXPECT_EQ(ref.state, game::Referee::kSkatingIn);
    EXPECT_EQ(ref.current_action, game::AC_SKATE_PUSH_REF);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtRefereeSkatesIn), r.announced);
    if (r.announced == 1) {
      EXPECT_EQ(events->Last(core::kEvtRefereeSkatesIn)->value, 100);
    }
  }
}

TEST_F(Referee, DoneFourPeriodSecondsAfterCreation) {
  game::g_PeriodClock->Set(ToFixed(600), 0, game::kGameTimeRate);
  game::Referee ref(0, 0);
  game::g_PeriodClock->Set(ToFixed(596), 0, game::kGameTimeRate);
  EXPECT_FALSE(ref.IsDone());
  game::g_PeriodClock->Set(ToFixed(596) - 1, 0, game::kGameTimeRate);
  EXPECT_TRUE(ref.IsDone());
}

TEST_F(Referee, SkatesInStopsDropsThePuckAndLeaves) {
  puck().PlaceForFaceoff(0, 0, 0);
  ASSERT_TRUE(puck().IsHidden());
  game::Referee ref(0, 0);
  bool glided = false;
  int frames = 0;
  while (ref.state != game::Referee::kStanding && frames < 400) {
    ASSERT_EQ(Frame(ref), 1);
    glided = glided || ref.current_action == game::AC_SKATE_GLIDE_REF;
    EXPECT_LE(ref.speed, ToFixed(15));
    ++frames;
  }
  ASSERT_EQ(ref.state, game::Referee::kStanding);
  EXPECT_TRUE(glided);  // the push clip's end starts the glide
  EXPECT_EQ(ref.speed, 0);
  EXPECT_LT(ref.x, ToFixed(-100));
  EXPECT_GT(ref.x, ToFixed(-400));
  EXPECT_EQ(ref.current_action, game::AC_STAND_REF);

  // The rules move him on to the drop; at the clip's event frame the puck appears at 200.0.
  ref.state = game::Referee::kDropping;
  frames = 0;
  while (puck().IsHidden() && frames < 100) {
    Frame(ref);
    ++frames;
  }
  EXPECT_EQ(ref.current_action, game::AC_DROP_PUCK_REF);
  EXPECT_EQ(puck().tumble_mode, game::Puck::kTumbleFlat);
  EXPECT_FALSE(puck().IsHidden());
  EXPECT_EQ(puck().z, ToFixed(200));
  EXPECT_EQ(puck().x, 0);
  while (ref.state == game::Referee::kDropping && frames < 100) {
    Frame(ref);
    ++frames;
  }
  ASSERT_EQ(ref.state, game::Referee::kLeaving);
  // He turns his back on the point and skates off; gone once 1300.0 from his stop.
  const std::int32_t stop_x = ref.target_x;
  frames = 0;
  while (Frame(ref) != 0 && frames < 400) ++frames;
  EXPECT_EQ(ref.heading, 512);
  EXPECT_GT(stop_x - ref.x, ToFixed(1300));
}

TEST_F(Referee, BreaksUpAFight) {
  gc().situation = 2048;
  game::Referee ref(0, 0);
  ref.state = game::Referee::kStopping;
  ref.x = ToFixed(-150);  // already inside his stop point
  EXPECT_EQ(Frame(ref), 1);
  EXPECT_EQ(ref.state, game::Referee::kStopping);
  EXPECT_EQ(ref.current_action, game::AC_BREAK_UP_FIGHT_REF);
  int frames = 0;
  while (game::g_FightGoing == 0 && frames < 100) {
    Frame(ref);
    ++frames;
  }
  EXPECT_EQ(game::g_FightGoing, 1);
  EXPECT_EQ(ref.state, game::Referee::kStopping);
}

TEST_F(Referee, TurnsAQuarterOnTheSpotWhenTooSharp) {
  struct Row {
    std::uint16_t heading, desired;
    std::int32_t speed;
    std::uint16_t heading_after;
    std::int32_t speed_after;
  };
  // A turn of more than 469 slows him by 2.75 a tick; once stopped he turns a quarter,
  // left or right by whether the two headings differ in their lowest bit.
  const Row rows[] = {{0, 512, ToFixed(1), 768, 0},
                      {1, 512, ToFixed(1), 257, 0},
                      {0, 512, ToFixed(10), 0, ToFixed(10) - 2 * 180224}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heading * 100 + r.speed);
    game::Referee ref(0, 0);
    ref.heading = r.heading;
    ref.desired_heading = r.desired;
    ref.speed = r.speed;
    ref.base_speed = ToFixed(10);
    game::g_FrameTicks = 2;
    game::Referee::Move(ref);
    EXPECT_EQ(ref.heading, r.heading_after);
    EXPECT_EQ(ref.speed, r.speed_after);
  }
  // Standing still: friction four times over; none with a negative base speed.
  game::Referee ref(0, 0);
  ref.speed = ToFixed(5);
  ref.base_speed = 0;
  game::Referee::Move(ref);
  EXPECT_EQ(ref.speed, ToFixed(5) - 8 * 16824);
  ref.base_speed = -1;
  const std::int32_t x = ref.x;
  game::Referee::Move(ref);
  EXPECT_EQ(ref.x, x);
}

TEST_F(Referee, SnapshotCarriesFacingAndClip) {
  game::Referee ref(ToFixed(2400), ToFixed(-600));
  ref.SyncRenderNode();
  EXPECT_EQ(ref.snapshot->x, 3900);
  EXPECT_EQ(ref.snapshot->y, -600);
  EXPECT_EQ(ref.snapshot->heading, 512u);
  const game::AnimChannel& c = ref.anim_controller->ActiveChannel();
  EXPECT_EQ(ref.snapshot->animation >> 24, static_cast<std::uint32_t>(c.clip_index) & 0xFF);
}

}  // namespace
