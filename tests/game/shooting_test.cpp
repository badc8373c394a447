// Shooting: the start routines' choice of shot, the slap shot's hold, the quick
// shot's forehand window, the clearing heading, the wind-up action, the release with
// its events, the computer's aim, the one-timer and the computer carrier's decision.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/event_catalogue.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/play_helpers.h"
#include "game/player.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/anim_fields.h"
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
  // The player's own copy of his league record with the heavy shot (F1) and the
  // shot style (C1) set.
  void SetShotRecord(Player& p, bool heavy, std::uint32_t style) {
    const std::uint8_t* from = p.entry->record.bytes();
    for (std::size_t i = 0; i < record_.size(); ++i) record_[i] = from != nullptr ? from[i] : 0;
    // Word 16: C1 in bits 26-27, F1 in bit 28.
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= std::uint32_t{record_[64 + i]} << (8 * i);
    w = (w & ~(7u << 26)) | ((style & 3u) << 26) | ((heavy ? 1u : 0u) << 28);
    for (int i = 0; i < 4; ++i) record_[64 + i] = static_cast<std::uint8_t>(w >> (8 * i));
    p.entry->record = game::GamePlayerRecord(record_.data());
  }
  // The heading the puck was sent along toward a whole-unit target.
  static std::uint16_t HeadingFromPuck(std::int32_t tx, std::int32_t ty) {
    std::uint16_t h = 0;
    game::HeadingTo(h, game::g_Puck->x, game::g_Puck->y, ToFixed(tx), ToFixed(ty));
    return h;
  }

 private:
  std::int16_t saved_step_ = 0;
  std::array<std::uint8_t, game::GamePlayerRecord::kSize> record_{};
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

// A tired line dumps the puck from its own half once the mean of its five skaters is
// above the limit, the same mean at which its coach changes it; a line whose sum over
// the six slots is above twice the limit but whose mean is not plays on.
TEST_F(Shooting, ATiredLineDumpsInOnceItsMeanIsOverTheLimit) {
  const std::int32_t saved_limit = game::g_LineFatigueLimit;
  game::g_LineFatigueLimit = 4095;
  setup->icing = 1;
  setup->line_change = 1;
  struct Row {
    const char* what;
    std::uint16_t others, carrier;
    bool dumps;
  };
  const Row rows[] = {
      {"sum 10000 over the six slots, mean 2000", 2000, 2000, false},
      {"mean exactly the limit", 4095, 4095, false},
      {"mean one above the limit", 4095, 4100, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player* p = Carrier(0, -2000);
    for (int slot : {0, 2, 3, 4}) Skater(0, slot, 1000 * slot - 2000, -3000)->entry->fatigue = r.others;
    p->entry->fatigue = r.carrier;
    Refresh();
    EXPECT_EQ(p->CarrierShootDecision(), r.dumps ? 1 : 0);
    EXPECT_EQ((p->requests & game::kRequestShotWindup) != 0, r.dumps);
    Rebuild();
  }
  game::g_LineFatigueLimit = saved_limit;
}

// The release by kind: a wind-up of 1150 adds 50 units to a 100-unit shot. The slap
// shot keeps it all, and a heavy shooter (F1) who is nearly stopped (below 26) between
// the blue line and 4300 quadruples it; the one-timer snap, the quick wrist and the
// quick backhand keep half. Each posts its own event; the computer aims at the net.
TEST_F(Shooting, ReleaseBonusByKindAndTheHeavyShot) {
  struct Row {
    const char* what;
    std::int32_t kind;
    bool heavy;
    std::int32_t y, speed;  // the shooter's, speed in 16.16
    std::int32_t event;
    std::int32_t puck_speed;  // whole units
  };
  const Row rows[] = {
      {"slap shot", game::kShotSlapRandomHold, false, 3500, 0, core::kEvtSlapShot, 150},
      {"heavy slap shot", game::kShotSlapRandomHold, true, 3500, ToFixed(26) - 1, core::kEvtSlapShot, 300},
      {"heavy but skating 26", game::kShotSlapRandomHold, true, 3500, ToFixed(26), core::kEvtSlapShot, 150},
      {"heavy past 4300", game::kShotSlapRandomHold, true, 4400, 0, core::kEvtSlapShot, 150},
      {"heavy short of the blue line", game::kShotSlapRandomHold, true, 2700, 0, core::kEvtSlapShot, 150},
      {"one-timer snap", game::kShotOneTimerSnap, true, 3500, 0, core::kEvtOneTimerSnap, 125},
      {"quick wrist", game::kShotQuickWrist, true, 3500, 0, core::kEvtWristShot, 125},
      {"quick backhand", game::kShotQuickBackhand, true, 3500, 0, core::kEvtBackhandShot, 125},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Options(0, 0);
    Player* p = Carrier(0, r.y);
    SetShotRecord(*p, r.heavy, 0);
    p->move_param = r.kind;
    p->requests |= game::kRequestShotWindup;
    p->windup_timer = 1150;
    p->shot_speed = ToFixed(100);
    p->speed = r.speed;
    events->Clear();
    {
      ScriptedRandom words{0, 0, 0, 0, 0, 0, 0, 0};
      p->ReleaseShot();
    }
    EXPECT_EQ(game::g_Puck->carrier, nullptr);
    EXPECT_EQ(game::g_Puck->speed, ToFixed(r.puck_speed));
    events->Deliver();
    EXPECT_EQ(events->Count(r.event), 1);
    if (r.event != core::kEvtOneTimerSnap) {
      const simtest::RecordedEvent* e = events->Last(r.event);
      ASSERT_NE(e, nullptr);
      // 150 units show as 54, 300 as 300 x 0.53 x 0.6818 = 108, 125 as 45.
      const std::uint32_t shown = r.puck_speed == 300 ? 108u : r.puck_speed == 150 ? 54u : 45u;
      EXPECT_EQ(e->payload[core::ShotAttemptEvent::kDisplaySpeed], shown);
    }
  }
}

// A person's shot goes where his pad points: 390 to either side of the net's centre,
// 200 higher or lower than the 200 every aimed shot is lifted by; codes the table does
// not list (opposite directions at once, anything above 12) shoot at the centre. His
// quick backhand leaves at three quarters of its speed.
TEST_F(Shooting, HumanAimByPadCode) {
  struct Row {
    std::uint32_t code;
    std::int32_t x;      // across from the net's centre
    std::int32_t lift;   // 0 flat, 1 the plain lift, 2 the higher one
  };
  const Row rows[] = {{0, 0, 1},     {1, 390, 1},    {2, 0, 2},     {3, 390, 2},  {4, -390, 1},
                      {5, 0, 1},     {6, -390, 2},   {8, 0, 0},     {9, 390, 0},  {12, -390, 0},
                      {10, 0, 1},    {15, 0, 1},     {0x13, 390, 2}};  // only the low 4 bits count
  std::int32_t plain_lift = 0, higher_lift = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    Rebuild();
    Player* p = Carrier(0, 6000);
    p->aim_offset = 0;
    p->shot_speed = ToFixed(100);
    p->move_param = game::kShotQuickWrist;
    const game::Actor* net = game::play::AttackedNet(*p);
    ASSERT_NE(net, nullptr);
    {
      ScriptedRandom words{0, 0, 0, 0, 0, 0};
      p->HumanAimAndShoot(r.code, 0, nullptr);
    }
    EXPECT_EQ(game::g_Puck->speed, ToFixed(100));
    EXPECT_EQ(game::g_Puck->heading, HeadingFromPuck((net->x >> 16) + r.x, net->y >> 16));
    const std::int32_t vz = game::g_Puck->vertical_speed;
    if (r.lift == 0) {
      EXPECT_EQ(vz, ToFixed(2));  // not lifted: 2 + (word & 7)
    } else {
      std::int32_t& seen = r.lift == 1 ? plain_lift : higher_lift;
      if (seen == 0) seen = vz;
      EXPECT_EQ(vz, seen);
    }
  }
  EXPECT_GT(plain_lift, ToFixed(2));
  EXPECT_GT(higher_lift, plain_lift);
  // The backhand: 100 units leave at 75.
  Rebuild();
  Player* p = Carrier(0, 6000);
  p->shot_speed = ToFixed(100);
  p->move_param = game::kShotQuickBackhand;
  ScriptedRandom words{0, 0, 0, 0, 0, 0};
  p->HumanAimAndShoot(0, 0, nullptr);
  EXPECT_EQ(game::g_Puck->speed, ToFixed(75));
}

// The wind-up clip's rate by shot style: style 1 takes half off it while that leaves
// it above 0, style 2 adds half, the others leave the clip's own rate (one over its
// frame divisor).
TEST_F(Shooting, WindupRateByShotStyle) {
  struct Row {
    std::int16_t divisor;
    std::uint32_t style;
    float rate;
  };
  const Row rows[] = {{1, 0, 1.0f}, {1, 3, 1.0f}, {1, 1, 0.5f}, {2, 1, 0.5f},  // 0.5 - 0.5 would be 0
                      {1, 2, 1.5f}, {30, 2, 0.5f + 1.0f / 30.0f}};
  // The library is emptied again at the end.
  struct ClipLibrary {
    ~ClipLibrary() { game::g_AnimLibrary.Free(); }
  } library;
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "divisor " << r.divisor << " style " << r.style);
    Rebuild();
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.AllocLists();
    game::g_AnimLibrary.Add(
        game::AnimRecord::FromFields(support::AnimFields("AC_WINDUP_SLAP", "clip", 0, 12, r.divisor, 12, 12, 1)));
    Player* p = Carrier(0, 3000);
    ASSERT_NE(p->anim_controller, nullptr);
    SetShotRecord(*p, false, r.style);
    p->StartWindup();
    EXPECT_EQ(p->current_action, game::AC_WINDUP_SLAP);
    EXPECT_FLOAT_EQ(p->anim_controller->ActiveChannel().rate, r.rate);
  }
}

// A skater winding up while he skates back out of the zone he attacks (within 226 of
// straight down the ice) within 500 of the line at 3300 glides: friction, and a quarter
// of the turn back up the ice.
TEST_F(Shooting, WindupGlideNearTheAttackingBlueLineOnly) {
  struct Row {
    const char* what;
    std::int32_t y;
    std::uint16_t heading;
    std::uint16_t after;  // the same heading: no glide
  };
  const Row rows[] = {
      {"straight back at the line", 3300, 768, 768 + 128},        // 512 / 4
      {"226 off straight back", 3300, 768 - 226, 768 - 226 - 71},  // -286 / 4
      {"227 off: no glide", 3300, 768 - 227, 768 - 227},
      {"499 beyond the line", 3799, 700, 700 - 111},  // -444 / 4
      {"500 beyond: no glide", 3800, 700, 700},
      {"499 short of the line", 2801, 768, 768 + 128},
      {"skating up the ice: no glide", 3300, 256, 256},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Player* p = Carrier(0, r.y);
    p->heading = r.heading;
    p->speed = ToFixed(20);
    p->WindupGlide();
    EXPECT_EQ(p->heading, r.after);
    EXPECT_EQ(p->speed < ToFixed(20), r.after != r.heading) << p->speed;
  }
}

// The one-timer partner: a team-mate deep in the zone (6800 to 8600 out, at least 900
// deeper than the carrier) within 1400 of the middle, across from the carrier or, with
// the pad pushed left or right, on that side.
TEST_F(Shooting, OneTimerPartnerAcrossTheSlot) {
  struct Row {
    const char* what;
    std::int32_t mate_x, mate_y;
    std::uint32_t code;
    bool found;
  };
  const Row rows[] = {
      {"across from the carrier", -1000, 7500, 0, true},
      {"same side as the carrier", 1000, 7500, 0, false},
      {"at 1400 across", -1400, 7500, 0, false},
      {"only 899 deeper", -1000, 6899, 0, false},
      {"at 6800", -1000, 6800, 0, false},
      {"at 8600", -1000, 8600, 0, false},
      {"pad right: a mate on the carrier's side", 1000, 7500, 1, true},
      {"pad left: not the mate on the right", 1000, 7500, 4, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Player* p = Carrier(500, 6000);
    Player* mate = Skater(0, 2, r.mate_x, r.mate_y);
    Refresh();
    p->action_word = 99;
    EXPECT_EQ(p->FindOneTimerPartner(r.code), r.found ? 1 : 0);
    if (r.found) {
      EXPECT_EQ(p->action_word, mate->slot);
    }
  }
}

// A one-timer away from the net's mouth: he faces halfway between the pass's aim and
// the puck, and when that leaves the net on his backhand side (past 128 from his
// stick side) he winds up a backhand one-timer, else the snap shot: its own clip for a
// puck under 20 frames away, the slap wind-up otherwise. The aim goes off to the side
// the net lies on.
TEST_F(Shooting, OneTimerClipBySideAndHand) {
  struct Row {
    const char* what;
    std::int32_t puck_x, puck_y, aim_x;
    std::uint8_t hand;
    std::int32_t puck_speed;
    std::int32_t kind;
    std::int16_t clip;
    std::int16_t aim_offset;
  };
  const Row rows[] = {
      {"from the left, left hand", -3000, 4000, 0, 0, 60, game::kShotOneTimerBackhand, game::AC_WINDUP_ONETIME_BACK, 170},
      {"from the left, right hand", -3000, 4000, 0, 1, 60, game::kShotOneTimerSnap, game::AC_WINDUP_SLAP, 170},
      {"from the left, right hand, quick puck", -3000, 4000, 0, 1, 200, game::kShotOneTimerSnap,
       game::AC_WINDUP_ONETIME_SNAP, 170},
      {"from the right aimed right, right hand", 3000, 5000, 3000, 1, 60, game::kShotOneTimerBackhand,
       game::AC_WINDUP_ONETIME_BACK, -170},
      {"from the right aimed right, left hand", 3000, 5000, 3000, 0, 60, game::kShotOneTimerSnap, game::AC_WINDUP_SLAP,
       -170},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Player* p = Skater(0, 1, 0, 5000, 256);
    p->entry->handedness = r.hand;
    PlacePuck(r.puck_x, r.puck_y, 0, ToFixed(r.puck_speed), 0);
    match->pass_aim_x = ToFixed(r.aim_x);
    match->pass_aim_y = ToFixed(8600);
    Refresh();
    p->PrepareOneTimer(0);
    EXPECT_NE(p->requests & game::kRequestOneTimer, 0u);
    EXPECT_EQ(p->move_param, r.kind);
    EXPECT_EQ(p->current_action, r.clip);
    EXPECT_EQ(p->aim_offset, r.aim_offset);
  }
}

}  // namespace
