// Shooting: the start routines' choice of shot, the slap shot's hold, the quick
// shot's forehand window, the clearing heading, the wind-up action, the release with
// its events, the computer's aim, the one-timer and the computer carrier's decision.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/game_controller.h"
#include "game/player.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

class Shooting : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_step_ = game::g_TimerStep;
    game::g_TimerStep = -68;
  }
  void TearDown() override {
    game::g_TimerStep = saved_step_;
    SkaterScenario::TearDown();
  }
  // A home skater (attacking +y) with the puck at his feet.
  Player* Carrier(std::int32_t x, std::int32_t y, std::int32_t facing = 256) {
    game::g_TimerStep = -68;  // a rebuilt match starts it at 0
    Player* p = Skater(0, 1, x, y, facing);
    PuckTo(x, y);
    Take(p);
    Refresh();
    return p;
  }
  // The heading the puck was sent along toward a whole-unit target.
  static std::uint16_t HeadingFromPuck(std::int32_t tx, std::int32_t ty) {
    std::uint16_t h = 0;
    game::HeadingTo(h, game::g_Puck->x, game::g_Puck->y, ToFixed(tx), ToFixed(ty));
    return h;
  }

 private:
  std::int16_t saved_step_ = 0;
};

TEST_F(Shooting, StartShotChoosesByDistanceToTheGoalLine) {
  struct Row {
    std::int32_t y;
    std::uint32_t t_word;  // T = ((word & 7) + 30) * 100
    std::int32_t kind;
  };
  const Row rows[] = {
      {3600, 0, game::kShotSlapRandomHold},  // 5000 from the line, beyond T = 3000
      {5100, 0, game::kShotSlapRandomHold},  // 3500 > 3000
      {5100, 7, game::kShotQuickWrist},      // 3500 < 3700: a quick shot
      {-3500, 0, game::kShotQuickWrist},     // 12100: too far for a slap shot
  };
  for (const Row& r : rows) {
    Player* p = Carrier(0, r.y);
    p->ai_behaviour = 4;
    p->timer0 = 99;
    {
      ScriptedRandom words{r.t_word, 0, 0};
      p->StartShot();
    }
    EXPECT_EQ(p->move_param, r.kind) << r.y;
    EXPECT_NE(p->requests & game::kRequestShotWindup, 0u);
    EXPECT_EQ(p->ai_behaviour, 0);
    EXPECT_EQ(p->timer0, 0);
    Rebuild();
  }
  // Without the puck only the behaviour and the wait are cleared.
  Player* p = Skater(0, 1, 0, 3600);
  p->ai_behaviour = 4;
  ScriptedRandom none;
  p->StartShot();
  EXPECT_EQ(p->requests & game::kRequestShotWindup, 0u);
  EXPECT_EQ(p->ai_behaviour, 0);
  EXPECT_EQ(none.draws(), 0);
}

TEST_F(Shooting, SlapShotHoldBySignedRemainderAndItsEvent) {
  // The first word & 14 = 0 gives 3276 / 4 = 819; the second word's signed remainder
  // by 4 adds 512 * (1 - 1 / (k + 1)), nothing for k = -1.
  struct Row {
    std::uint32_t word;
    std::int16_t hold;
  };
  const Row rows[] = {
      {0xFFFFFFFDu, 819 + 768}, {0xFFFFFFFEu, 819 + 1024}, {0xFFFFFFFFu, 819}, {0, 819}, {1, 819 + 256}, {2, 819 + 341},
      {3, 819 + 384},
  };
  for (const Row& r : rows) {
    Player* p = Carrier(0, 3000);
    events->Clear();
    {
      ScriptedRandom words{0, r.word};
      p->StartSlapShot();
    }
    EXPECT_EQ(p->slap_hold, r.hold) << std::hex << r.word;
    EXPECT_EQ(p->current_action, game::AC_WINDUP_SLAP);
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtSlapWindup), 1);
    EXPECT_EQ(events->Last(core::kEvtSlapWindup)->value, 0);
    Rebuild();
  }
  // The largest divisor: word & 14 = 14 gives 3276 / 18 = 182.
  Player* p = Carrier(0, 3000);
  ScriptedRandom words{14, 0};
  p->StartSlapShot();
  EXPECT_EQ(p->slap_hold, 182);
}

TEST_F(Shooting, QuickShotForehandWindowByHandedness) {
  // The net is straight up the ice (heading 256); d = facing - 256.
  struct Row {
    std::uint8_t hand;
    std::int32_t facing;
    std::int32_t kind;
    std::int16_t offset;
  };
  const Row rows[] = {
      {0, 256, game::kShotQuickWrist, 0},      {0, 320, game::kShotQuickWrist, 0},  // d = 64: the edge
      {0, 321, game::kShotQuickBackhand, 170}, {0, 700, game::kShotQuickBackhand, 170},
      {1, 192, game::kShotQuickWrist, 0},      {1, 191, game::kShotQuickBackhand, -170},
      {1, 400, game::kShotQuickWrist, 0},
  };
  for (const Row& r : rows) {
    Player* p = Carrier(0, 2000, r.facing);
    p->entry->handedness = r.hand;
    p->StartQuickShot();
    EXPECT_EQ(p->move_param, r.kind) << int(r.hand) << " " << r.facing;
    EXPECT_EQ(p->aim_offset, r.offset) << int(r.hand) << " " << r.facing;
    EXPECT_EQ(p->target_facing, game::MaskHeading(256 + r.offset));
    EXPECT_EQ(p->current_action, r.kind == game::kShotQuickWrist ? game::AC_SHOT_WRIST : game::AC_SHOT_BACKHAND);
    Rebuild();
  }
}

TEST_F(Shooting, ClearingHeadingByEndPositionAndFacing) {
  struct Row {
    std::uint32_t end;
    std::int32_t puck_y, x, y, facing;
    std::int32_t result;
    std::uint16_t heading;
  };
  const Row rows[] = {
      // Own net at -y: in front of the goal line, deep in his zone, clear up the boards.
      {0, -8000, -3000, -3000, 256, 1, 384},
      {0, -8000, 3000, -3000, 256, 1, 128},
      {0, -8000, 0, -3000, 256, 0, 0},      // the middle: shoot
      {0, -8000, -3000, -2000, 256, 0, 0},  // not deep enough
      // Behind his goal line: round the back (512) when facing that way, else 0.
      {0, -9000, 0, -9000, 512, 1, 512},
      {0, -9000, 0, -9000, 0, 1, 0},
      {0, -9000, -3000, -9000, 640, 1, 512},
      {0, -9000, -3000, -9000, 641, 1, 0},
      {0, -9000, 3000, -9000, 384, 1, 0},  // strictly inside 384..896
      {0, -9000, 3000, -9000, 385, 1, 512},
      // Own net at +y, mirrored.
      {1, 8000, -3000, 3000, 768, 1, 640},
      {1, 8000, 3000, 3000, 768, 1, 896},
      {1, 8000, 3000, 2000, 768, 0, 0},
      {1, 9000, -3000, 9000, 384, 1, 512},
      {1, 9000, 3000, 9000, 128, 1, 0},
      {1, 9000, 3000, 9000, 129, 1, 512},
  };
  for (const Row& r : rows) {
    game::g_Teams[0]->end_flag = r.end;
    Player* p = Skater(0, 1, r.x, r.y, r.facing);
    PuckTo(r.x, r.puck_y);
    std::uint16_t h = 0;
    EXPECT_EQ(p->ClearingHeading(h), r.result) << r.end << " " << r.x << " " << r.y << " " << r.facing;
    if (r.result == 1) {
      EXPECT_EQ(h, r.heading) << r.end << " " << r.x << " " << r.y << " " << r.facing;
    }
    Rebuild();
  }
}

TEST_F(Shooting, WindupFillsByDifficultyAndIsGivenUpWhenHeldTooLong) {
  // Kind 22 is a computer wind-up that only waits: no draws, only the fill.
  struct Row {
    std::uint8_t difficulty;
    std::int16_t per_frame;
  };
  const Row rows[] = {{0, 68}, {1, 102}, {2, 119}, {7, 119}};  // a stored 7 plays as 2
  for (const Row& r : rows) {
    Player* p = Carrier(0, 3000);
    Options(0, r.difficulty);
    p->requests |= game::kRequestShotWindup;
    p->move_param = game::kShotToPartner;
    p->windup_timer = 1000;
    ScriptedRandom none;
    EXPECT_EQ(p->ShotWindupAction(), 1);
    EXPECT_EQ(p->windup_timer, 1000 + r.per_frame) << int(r.difficulty);
    EXPECT_EQ(none.draws(), 0);
    Rebuild();
  }
  Player* p = Carrier(0, 3000);
  Options(0, 1);
  p->requests |= game::kRequestShotWindup;
  p->move_param = game::kShotToPartner;
  p->windup_timer = 2971;  // 3073 after this frame
  p->ShotWindupAction();
  EXPECT_EQ(p->windup_timer, 0);
  EXPECT_EQ(p->requests & game::kRequestShotWindup, 0u);
  EXPECT_EQ(p->current_action, game::AC_SKATE_FORWARD);
}

TEST_F(Shooting, ComputerSlapShotWaitsForItsHoldThenForAClearLane) {
  Options(0, 0);
  Player* p = Carrier(0, 3000);
  p->StartWindup();
  p->move_param = game::kShotSlapRandomHold;
  p->slap_hold = 500;
  p->facing = 256;
  // A defender blocking in the lane, 1500 ahead.
  Player* d = Skater(1, 1, 0, 4500, 768);
  d->requests |= game::kRequestHookOrBlock;
  Refresh();
  p->windup_timer = 1000;  // 1068 after the fill: not yet beyond 1638 - 500
  {
    ScriptedRandom none;
    p->ShotWindupAction();
    EXPECT_EQ(none.draws(), 0);
  }
  EXPECT_EQ(p->current_action, game::AC_WINDUP_SLAP);
  p->windup_timer = 1100;  // 1168: his hold is over
  {
    ScriptedRandom words{1};  // & 7 non-zero: the defender blocks; no partner: glide
    p->ShotWindupAction();
    EXPECT_EQ(words.left(), 0u);
  }
  EXPECT_EQ(p->current_action, game::AC_WINDUP_SLAP);
  {
    ScriptedRandom words{8};  // & 7 = 0: he misses his chance; the shot goes
    p->ShotWindupAction();
  }
  EXPECT_EQ(p->current_action, game::AC_SHOT_SLAP_DOWNSWING);
}

TEST_F(Shooting, ASlapShotReleasedPostsItsEventWithTheDisplaySpeed) {
  Options(0, 1);
  Player* p = Carrier(-3000, 6500);
  p->move_param = game::kShotSlapRandomHold;
  p->requests |= game::kRequestShotWindup;
  p->windup_timer = 1150;
  p->shot_speed = ToFixed(100);
  events->Clear();
  {
    ScriptedRandom words{0, 0, 0, 0};
    p->ReleaseShot();
  }
  EXPECT_EQ(game::g_Puck->carrier, nullptr);
  EXPECT_EQ(p->puck_lockout_timer, 337);
  events->Deliver();
  const simtest::RecordedEvent* e = events->Last(core::kEvtSlapShot);
  ASSERT_NE(e, nullptr);
  using W = core::ShotAttemptEvent;
  // Speed 100 + 1150 / 23 = 150 units: w = 150 * 53 / 100 = 79.5, shown as
  // 79.5 * 44683 / 65536 = 54.
  EXPECT_EQ(e->payload[W::kDisplaySpeed], 54u);
  EXPECT_EQ(e->payload[W::kShooterHomeFlag], 1u);
  EXPECT_EQ(e->payload[W::kController], 0u);
  EXPECT_EQ(e->payload[W::kOneTimer], 0u);
  EXPECT_EQ(e->payload[W::kOwnHalf], 0u);
  EXPECT_EQ(e->payload[W::kSharpAngle], 1u);  // 6500 toward the goal line, |x| 3000
  EXPECT_EQ(e->slots & 0xFF, p->roster_index);
  EXPECT_EQ(game::DisplayShotSpeed(ToFixed(190)), 68);  // 100.7 * 0.6818
}

TEST_F(Shooting, DumpInsPostTheirEventAndSendTheForechecker) {
  Player* p = Carrier(0, -1000);
  p->move_param = game::kShotSlapOrCrossIce;
  p->requests |= game::kRequestShotWindup;
  events->Clear();
  {
    ScriptedRandom words{1, 0, 0, 0, 0, 0, 0};  // & 3 non-zero: lift 400; the shot's spread
    p->ReleaseShot();
  }
  EXPECT_EQ(game::g_Puck->carrier, nullptr);
  EXPECT_EQ(p->puck_lockout_timer, 675);
  // Across the ice from x = 0: toward x = -4900 at the attacked net's y.
  EXPECT_EQ(game::g_Puck->heading, HeadingFromPuck(-4900, 8600));
  events->Deliver();
  const simtest::RecordedEvent* e = events->Last(core::kEvtDumpIn);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->value, 170);
  EXPECT_EQ(e->payload, (std::vector<std::uint32_t>{0, 170}));
  EXPECT_EQ(events->Count(core::kEvtSlapShot), 0);
}

TEST_F(Shooting, AimAndShootPicksThePostAwayFromTheGoalie) {
  struct Row {
    bool goalie;
    std::int32_t goalie_x;
    std::int32_t target_x;
  };
  const Row rows[] = {
      {false, 0, 0},                         // no goalie: the middle
      {true, -100, 400},                     // nearer the first post (-400): the second
      {true, 100, -400}, {true, -900, 200},  // beyond the first post's ray: half the second post
      {true, 900, -200},
  };
  for (const Row& r : rows) {
    Player* p = Carrier(0, 4000);
    if (r.goalie) Skater(1, 5, r.goalie_x, 8200, 768);
    Refresh();
    {
      ScriptedRandom words{0, 0, 0, 0, 0, 0};
      p->AimAndShoot(0, nullptr);
    }
    EXPECT_EQ(game::g_Puck->heading, HeadingFromPuck(r.target_x, 8600)) << r.goalie_x;
    EXPECT_EQ(game::g_Puck->carrier, nullptr);
    Rebuild();
  }
}

TEST_F(Shooting, OnNetAndOpenNetFlags) {
  struct Row {
    std::int32_t goalie_x;
    std::int32_t target_x;
    std::uint32_t on_net;
    bool open_net;
  };
  const Row rows[] = {
      {0, 0, 1, false}, {0, 2000, 0, false}, {-3000, 0, 1, true},  // the goalie far out of the cone
  };
  for (const Row& r : rows) {
    Player* p = Carrier(0, 4000);
    Skater(1, 5, r.goalie_x, 8200, 768);
    Refresh();
    game::GameEvent* e = p->PostShotEvent(core::kEvtWristShot, 0);
    {
      ScriptedRandom words{0, 0, 0, 0, 0, 0};
      game::g_Puck->Shoot(ToFixed(r.target_x), ToFixed(8600), ToFixed(100), ToFixed(100), 90, 256, 0);
    }
    game::g_Puck->shot_flags = 0;
    p->ShotOnNetInfo(e);
    EXPECT_EQ((game::g_Puck->shot_flags & game::Puck::kShotOpenNet) != 0, r.open_net) << r.goalie_x;
    events->Deliver();
    const simtest::RecordedEvent* rec = events->Last(core::kEvtWristShot);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->payload[core::ShotAttemptEvent::kOnTarget], r.on_net) << r.target_x;
    EXPECT_EQ(rec->value, r.on_net);
    Rebuild();
  }
}

TEST_F(Shooting, OneTimerReadiesADeflectionNearTheNetOnly) {
  struct Row {
    std::uint8_t hand;
    bool force;
    std::int32_t kind;
  };
  const Row rows[] = {
      {0, true, game::kShotDeflection},
      {1, true, game::kShotDeflection},
  };
  for (const Row& r : rows) {
    // On the right side of the slot with the pass coming from the left.
    Player* p = Skater(0, 1, 1500, 6000, 512);
    p->entry->handedness = r.hand;
    PlacePuck(-3000, 6000, 0, ToFixed(60), 0);
    match->pass_aim_x = ToFixed(1500);
    match->pass_aim_y = ToFixed(6000);
    Refresh();
    p->PrepareOneTimer(r.force ? 1 : 0);
    EXPECT_EQ(p->move_param, r.kind) << int(r.hand) << r.force;
    EXPECT_NE(p->requests & game::kRequestOneTimer, 0u);
    Rebuild();
  }
  // Too far from the net: nothing.
  Player* far = Skater(0, 1, 0, -2000, 256);
  Refresh();
  far->PrepareOneTimer(1);
  EXPECT_EQ(far->requests & game::kRequestOneTimer, 0u);
}

TEST_F(Shooting, OneTimerShootsOrMuffsThePuck) {
  // Facing the net with a good roll: event 45, value 190 for a timer below 2.
  {
    Player* p = Carrier(0, 6000);
    p->requests |= game::kRequestOneTimer;
    p->move_param = game::kShotDeflection;
    p->windup_timer = 0;
    events->Clear();
    {
      ScriptedRandom words{0, 0, 0, 0, 0, 0, 0, 0};
      p->OneTimerAction();
    }
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtOneTimerShot);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value & 0xFF, 1u);  // on net
    EXPECT_EQ(e->payload[core::ShotAttemptEvent::kOneTimer], 1u);
    EXPECT_EQ(events->Count(core::kEvtPuckGlancedOffPlayer), 1);  // the deflection attempt
    EXPECT_EQ(game::g_Puck->carrier, nullptr);
    EXPECT_EQ(p->requests & game::kRequestOneTimer, 0u);  // a deflection ends at once
    Rebuild();
  }
  // Facing away from the net: the puck is muffed, an eighth of its speed, popping up.
  Player* p = Carrier(0, 6000, 768);
  p->requests |= game::kRequestOneTimer;
  p->move_param = game::kShotOneTimerReleased;
  game::g_Puck->speed = game::g_Puck->base_speed = ToFixed(80);
  events->Clear();
  {
    ScriptedRandom words{7};
    p->OneTimerAction();
  }
  EXPECT_EQ(game::g_Puck->speed, ToFixed(10));
  EXPECT_EQ(game::g_Puck->vertical_speed, ToFixed(18));
  EXPECT_EQ(game::g_Puck->carrier, nullptr);
  events->Deliver();
  EXPECT_EQ(events->Count(core::kEvtOneTimerShot), 0);
  EXPECT_NE(p->requests & game::kRequestOneTimer, 0u);  // the released kind waits for its clip
}

TEST_F(Shooting, ShotClipEventsReleaseAndEndTheirRequest) {
  Player* p = Carrier(0, 5000);
  p->move_param = game::kShotQuickWrist;
  p->requests |= game::kRequestShotWindup | game::kRequestOneTimer;
  {
    ScriptedRandom words{0, 0, 0, 0, 0, 0, 0, 0};
    p->OnShotAnim(2);
  }
  EXPECT_EQ(game::g_Puck->carrier, nullptr);
  p->OnShotAnim(1);  // a one-timer's end clears only its own request
  EXPECT_EQ(p->requests & game::kRequestOneTimer, 0u);
  EXPECT_NE(p->requests & game::kRequestShotWindup, 0u);
  p->OnShotAnim(1);
  EXPECT_EQ(p->requests & game::kRequestShotWindup, 0u);
  EXPECT_EQ(p->current_action, game::AC_SKATE_FORWARD);
}

TEST_F(Shooting, CarrierShootDecisionSteps) {
  // Inside the band with timer 3 running and the goalie set: he holds on (no draw).
  {
    Player* p = Carrier(0, 6000);
    Player* g = Skater(1, 5, 0, 8200, 768);
    g->SetAnimState(game::AC_CROUCH_GOALIE, 0, 1, 1.0f);
    p->possession_timer = 200;
    ScriptedRandom none;
    EXPECT_EQ(p->CarrierShootDecision(), 0);
    EXPECT_EQ(p->requests & game::kRequestShotWindup, 0u);
    EXPECT_EQ(none.draws(), 0);
    Rebuild();
  }
  // Outside the band: nothing; wide in the band: a pass is tried, no shot.
  for (const auto& [x, y] : {std::pair{0, 4000}, std::pair{0, 8500}, std::pair{3000, 6000}}) {
    Player* p = Carrier(x, y);
    EXPECT_EQ(p->CarrierShootDecision(), 0) << x << " " << y;
    EXPECT_EQ(p->requests & game::kRequestShotWindup, 0u);
    Rebuild();
  }
  // Ready, deep, with the goalie on the other side of the puck: a shot.
  {
    Player* p = Carrier(500, 7000);
    Skater(1, 5, -300, 8200, 768);
    ScriptedRandom words{0, 0, 0};
    EXPECT_EQ(p->CarrierShootDecision(), 1);
    Rebuild();
  }
  // Beyond 5600: a positive signed remainder by 3 shoots, a negative one does not.
  for (const auto& [word, shoots] : {std::pair{1u, 1}, std::pair{0xFFFFFFFEu, 0}, std::pair{3u, 0}}) {
    Player* p = Carrier(0, 5800);
    ScriptedRandom words{word, 0, 0, 0};
    EXPECT_EQ(p->CarrierShootDecision(), shoots) << std::hex << word;
    Rebuild();
  }
  // The last seconds: anywhere in front of the goal line.
  {
    Player* p = Carrier(0, -2000);
    game::g_PeriodClock->Set(ToFixed(4), 0, game::g_PeriodClock->GetRate());
    ClockRunning(true);
    ScriptedRandom words{0, 0, 0};
    EXPECT_EQ(p->CarrierShootDecision(), 1);
  }
}

}  // namespace
