// Stick play: the stick check's slash or poke and its penalty chance, the poke's
// contact with a loose or carried puck, the hook and its drag, the blocks, and the
// handlers that end them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "support/anim_fields.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

// Fixes the timer step for every stick test and empties the global clip library afterwards, so
// that neither reaches the tests that follow.
class StickPlay : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    saved_step_ = game::g_TimerStep;
    // Each PokeAction call then adds 68 to the windup timer, which the frame count of the
    // computer's poke relies on.
    game::g_TimerStep = -68;
  }
  void TearDown() override {
    game::g_TimerStep = saved_step_;
    // The library is global and UsePokeClip may have filled it; a clip left behind would change
    // the poke's reach in later tests.
    game::g_AnimLibrary.Free();
    SkaterScenario::TearDown();
  }
  // A poke clip whose event frame is 10 frames after its first.
  static void UsePokeClip() {
    // Old records go first and the lists are made anew before the add, so the poke clip is the
    // only one in the library.
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.AllocLists();
    game::g_AnimLibrary.Add(
        game::AnimRecord::FromFields(support::AnimFields("AC_POKE_EXTEND", "poke", 0, 20, 0, 10, 20, 0, 0, 0)));
  }

 private:
  std::int16_t saved_step_ = 0;
};

// The same player checks seven times without a rebuild, so his chance builds up. The seventh step
// would be 30720 + 5120 = 35840, more than 16 signed bits hold; it becomes 26623 and not a
// negative number.
TEST_F(StickPlay, PenaltyChanceSaturatesInsteadOfWrapping) {
  Player* p = Skater(0, 1, 0, 0);
  PuckTo(0, 2000);
  Refresh();
  p->entry->flagB = 1;  // aggressive: 5120 a check
  ScriptedRandom words;
  for (int i = 0; i < 7; ++i) words.Push(0x7FFF);  // never below the chance: always a poke
  const std::int16_t expected[7] = {5120, 10240, 15360, 20480, 25600, 30720, 26623};
  for (std::int16_t e : expected) {
    p->StickCheck();
    EXPECT_EQ(p->penalty_chance, e);
  }
  EXPECT_EQ(game::contact::AddPenaltyChance(0, 2048), 2048);
  // 30719 + 2048 is exactly 32767, the largest value that fits, and it is kept.
  EXPECT_EQ(game::contact::AddPenaltyChance(30719, 2048), 32767);
  // One more makes 32768, and the result drops to 26623. The next line gets the same number from
  // another sum, so it does not depend on how far the sum goes over.
  EXPECT_EQ(game::contact::AddPenaltyChance(30720, 2048), 26623);
  EXPECT_EQ(game::contact::AddPenaltyChance(32767, 1), 26623);
}

// A slash needs both a word below the chance and an opponent close in front; if either is missing,
// the check becomes a poke.
TEST_F(StickPlay, StickCheckSlashesOrPokes) {
  struct Case {
    const char* name;
    std::int32_t victim_x, victim_y;  // the opponent, from the checker at the centre heading +y
    std::uint32_t word;               // & 32767 against the chance 2048
    bool slash;
    // Only the failed chance turns him to the puck. When the chance comes up but the opponent is
    // out of place, he pokes along his old facing.
    bool turns;  // to the puck, off at +x
  };
  // He faces +y, which is 256. The opponent at 400, 300 stands 500 away at about 105, so he is
  // some 150 off and still in front; the one at 500, 0 is just as near but 256 off.
  const Case cases[] = {
      {"chance, opponent in front", 0, 500, 100, true, false},
      {"chance, opponent 150 off the heading", 400, 300, 100, true, false},
      {"chance, opponent too far", 0, 650, 100, false, false},
      {"chance, opponent beside him", 500, 0, 100, false, false},
      {"no chance", 0, 500, 2048, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* p = Skater(0, 1, 0, 0, 256);
    Player* v = Skater(1, 2, k.victim_x, k.victim_y, 768);
    PuckTo(2000, 0);
    Refresh();
    events->Clear();
    // The second word is for the slash's event alone, which reports 100 + 21 = 121. A poke leaves
    // it undrawn.
    ScriptedRandom words{k.word, 21};
    p->StickCheck();
    events->Deliver();
    EXPECT_EQ(words.left(), k.slash ? 0u : 1u);
    if (k.slash) {
      EXPECT_EQ(p->requests & game::kRequestCheck, game::kRequestCheck);
      EXPECT_EQ(p->requests & game::kRequestPoke, 0u);
      EXPECT_EQ(p->move_kind, 3);
      EXPECT_EQ(p->current_action, game::AC_CHECK_SLASH);
      EXPECT_EQ(p->check_target, v);
      EXPECT_EQ(p->check_target_slot, 2);
      // The slasher drives on at full speed, while the poker's target speed goes to 0.
      EXPECT_EQ(p->base_speed, p->speed_limit);
      const simtest::RecordedEvent* e = events->Last(core::kEvtIllegalStick);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->value, 121);
      EXPECT_EQ(e->flags & 1, 0);
      EXPECT_EQ(e->controller_a, 255);
      EXPECT_EQ(e->controller_b, 255);
    } else {
      EXPECT_EQ(p->requests & game::kRequestPoke, game::kRequestPoke);
      EXPECT_EQ(p->current_action, game::AC_POKE_EXTEND);
      EXPECT_EQ(p->action, &Player::PokeAction);
      EXPECT_EQ(p->base_speed, 0);
      // The puck lies along +x, heading 0, so a turn to it takes him from 256 to 0.
      EXPECT_EQ(p->facing, k.turns ? 0 : 256);
      EXPECT_EQ(events->Count(core::kEvtIllegalStick), 0);
    }
  }
}

// Calls PokeAction by hand once a frame. With no puck in reach nothing but the timer can end the
// poke.
TEST_F(StickPlay, ComputerPokeEndsAfterSixteenFrames) {
  Player* p = Skater(0, 1, 0, 0, 256);
  PlacePuck(0, -700, 150, 0, 0);  // within 800 but out of the stick's reach, in the air
  Refresh();
  // The highest word there is, so the check is a poke and not a slash.
  ScriptedRandom words{0x7FFF};
  p->StickCheck();
  for (int frame = 1; frame <= 15; ++frame) {
    p->PokeAction();
    ASSERT_EQ(p->current_action, game::AC_POKE_EXTEND) << frame;
  }
  p->PokeAction();
  // After 15 calls the timer stands at 15 x 68 = 1020 and the poke goes on; the 16th brings it to
  // 1088 and starts the recover clip.
  EXPECT_EQ(p->windup_timer, 16 * 68);
  EXPECT_EQ(p->current_action, game::AC_POKE_RECOVER);
  // The recover clip's end gives him back his skating and clears the poke.
  p->requests |= game::kRequestCheck;
  p->OnPokeRecoverAnim(game::kAnimStepEvent);
  EXPECT_EQ(p->current_action, game::AC_POKE_RECOVER);
  p->OnPokeRecoverAnim(game::kAnimStepEnded);
  EXPECT_EQ(p->current_action, game::AC_SKATE_FORWARD);
  EXPECT_EQ(p->requests & (game::kRequestPoke | game::kRequestCheck), 0u);
}

// A slow puck is taken whatever the poker's control. A faster one needs word + control of at least
// 140, or it is knocked away with two more words for its speed and heading.
TEST_F(StickPlay, PokeAtALoosePuck) {
  struct Case {
    const char* name;
    std::int32_t puck_speed;
    std::int32_t control;
    std::vector<std::uint32_t> words;
    bool taken;
  };
  // 37 + 103 = 140 just reaches the limit, while 0 + 40 falls short. The first row has the same 0
  // and 40 but takes the puck, because 31 is slow enough.
  const Case cases[] = {
      {"31 is always taken", 31, 40, {0}, true},
      {"faster, c below 140, knocked", 32, 40, {0, 2, 265}, false},
      {"faster, c reaches 140, taken", 32, 103, {37}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* p = Skater(0, 1, 0, 0, 256);
    p->puck_control = k.control;
    PlacePuck(0, 650, 0, ToFixed(k.puck_speed), 100);
    Refresh();
    events->Clear();
    ScriptedRandom words;
    for (std::uint32_t w : k.words) words.Push(w);
    p->PokeContact(0);
    events->Deliver();
    // Every scripted word must be used, which also fixes how many draws each outcome makes.
    EXPECT_EQ(words.left(), 0u);
    if (k.taken) {
      EXPECT_EQ(puck().carrier, p);
      EXPECT_EQ(p->possession_timer, 1024);
      // The poke is over once he has the puck, so no per-frame action is left to run.
      EXPECT_EQ(p->action, nullptr);
      // Straight onto the stick: none of a reception's events.
      EXPECT_EQ(events->Count(core::kEvtPuckAction), 0);
      EXPECT_EQ(events->Count(core::kEvtPassEnded), 0);
    } else {
      EXPECT_EQ(puck().carrier, nullptr);
      EXPECT_EQ(puck().speed, ToFixed(16));
      EXPECT_EQ(puck().vertical_speed, ToFixed(16));  // (2 + 30) x 53 / 100
      EXPECT_EQ(puck().heading, 110);                 // 100 + 265 - 255
      EXPECT_EQ(p->puck_lockout_timer, 675);
    }
  }
}

// Each case runs twice, one step apart, to pin its adjustment exactly: a tie leaves the puck with
// the carrier, and one point more for the poker frees it.
TEST_F(StickPlay, PokeAtACarrierByDifficultyAndControllers) {
  // c = word + 60 + adjustment against word' + 40 + 20: with words 0 and adjustment - 1
  // the puck comes loose, with words 0 and adjustment it stays.
  struct Case {
    const char* name;
    std::uint8_t difficulty;
    bool poker_human, carrier_human;
    // At difficulty 2 no row has a person on either player, so these counts alone move the
    // adjustment between 60, -20 and 80.
    std::int16_t poker_team_controllers, carrier_team_controllers;
    bool winding;
    std::int32_t adjustment;
  };
  const Case cases[] = {
      {"computers at 1", 1, false, false, 0, 0, false, 0},
      {"a person pokes at 1", 1, true, false, 1, 0, false, 40},
      {"a computer pokes a person at 1", 1, false, true, 0, 1, false, -60},
      {"people both at 1", 1, true, true, 1, 1, false, 0},
      {"computer teams at 2", 2, false, false, 0, 0, false, 60},
      {"people's team pokes at 2", 2, false, false, 1, 0, false, -20},
      {"computer team pokes people's team at 2", 2, false, false, 0, 1, false, 80},
      {"carrier winding up", 1, false, false, 0, 0, true, 60},
  };
  // Stands for a person on either side; the cases only set the players' pointers to it or to null.
  game::TeamController person;
  for (const Case& k : cases) {
    for (const bool loose : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (loose ? " loose" : " kept"));
      Rebuild();
      // Passes the offsides setting back as it was, so that only the difficulty changes.
      Options(setup->offsides, k.difficulty);
      Player* p = Skater(0, 1, 0, 0, 256);
      Player* c = Skater(1, 2, 0, 600, 768);
      p->puck_control = 60;
      c->puck_control = 40;
      p->controller = k.poker_human ? &person : nullptr;
      c->controller = k.carrier_human ? &person : nullptr;
      p->team->controller_count = k.poker_team_controllers;
      c->team->controller_count = k.carrier_team_controllers;
      if (k.winding) c->requests |= game::kRequestShotWindup;
      PuckTo(0, 600);
      Take(c);
      Refresh();
      // The threshold word takes what fits in six bits; his control takes the rest.
      const std::int32_t word = k.adjustment - (loose ? 1 : 0);
      // For adjustment 80 the word is 63 and the carrier's control rises by 17 to 57: 63 + 57 + 20
      // = 140 meets 60 + 80. For -60 the word is 0 and his control falls to -20, so both sides are
      // 0.
      const std::int32_t w2 = word < 0 ? 0 : word > 63 ? 63 : word;
      c->puck_control += word - w2;
      ScriptedRandom words{0, static_cast<std::uint32_t>(w2)};
      if (loose) {
        // This word decides between keeping and knocking away: up to 2 the poker would hold the
        // puck, so 3 is the first that sends it off. The next word sets the speed.
        words.Push(3);  // knocked away along his facing
        words.Push(0);
      }
      p->PokeContact(0);
      EXPECT_EQ(puck().carrier == nullptr, loose);
      EXPECT_EQ(words.left(), 0u);
      // The controller is a local and the counts belong to the teams, so both are undone before
      // the next case.
      p->controller = nullptr;
      c->controller = nullptr;
      p->team->controller_count = 0;
      c->team->controller_count = 0;
    }
  }
}

// Control 100 against 40 wins the contest with both of its words at 0, which leaves the later
// words to be tested. The second half follows the poker who keeps the puck, the goalie who cannot
// lose it and the goalie who pokes.
TEST_F(StickPlay, StealSpeedsGoalieCarrierAndTheGoaliePoke) {
  // The steal knocks the puck along his facing at ((word & 40) + 50) x 53 / 100.
  const std::pair<std::uint32_t, std::int32_t> speeds[] = {{0, 26}, {8, 30}, {32, 43}, {40, 47}};
  // The mask lets through just the bits 8 and 32, so there are four speeds: for w = 40, 90 x 53 /
  // 100 = 47.7, cut to 47.
  for (const auto& [w, speed] : speeds) {
    Rebuild();
    Player* p = Skater(0, 1, 0, 0, 256);
    Player* c = Skater(1, 2, 0, 600, 768);
    p->puck_control = 100;
    c->puck_control = 40;
    PuckTo(0, 600);
    Take(c);
    Refresh();
    // Two words for the contest, 31 to knock the puck away and w for its speed.
    ScriptedRandom words{0, 0, 31, w};
    p->PokeContact(0);
    EXPECT_EQ(puck().carrier, nullptr);
    EXPECT_EQ(puck().speed, ToFixed(speed)) << w;
    EXPECT_EQ(puck().heading, 256);
    EXPECT_EQ(c->puck_lockout_timer, 2048);
    // The carrier and the poker are both locked out for the same time, so neither can pick the
    // loose puck straight up again.
    EXPECT_EQ(p->puck_lockout_timer, 2048);
  }
  // With the word's low five bits at most 2 the poker keeps it.
  Rebuild();
  Player* p = Skater(0, 1, 0, 0, 256);
  Player* c = Skater(1, 2, 0, 600, 768);
  p->puck_control = 100;
  c->puck_control = 40;
  PuckTo(0, 600);
  Take(c);
  Refresh();
  {
    // Three words are enough here, since a puck that is kept needs no speed.
    ScriptedRandom words{0, 0, 2};
    p->PokeContact(0);
  }
  EXPECT_EQ(puck().carrier, p);
  // A goalie holding the puck is never poked loose (the chance word is still drawn).
  Rebuild();
  p = Skater(0, 1, 0, 7400, 256);
  Player* g = Skater(1, 5, 0, 8000, 768);
  PuckTo(0, 8000);
  Take(g);
  Refresh();
  {
    // 63 is the best a poker can draw from six bits, and the goalie still holds on.
    ScriptedRandom words{63};
    p->PokeContact(0);
    EXPECT_EQ(words.left(), 0u);
  }
  EXPECT_EQ(puck().carrier, g);
  // A goalie's poke takes a loose puck with his own rules.
  Rebuild();
  g = Skater(1, 5, 0, 8000, 768);
  PlacePuck(0, 7400, 0, 0, 0);
  Refresh();
  {
    // More zeros than the poke may need: how many the goalie's rules draw is not checked.
    ScriptedRandom words{0, 0, 0, 0, 0, 0, 0, 0};
    g->PokeContact(1);
  }
  EXPECT_EQ(puck().carrier, g);
}

// The reach grows by 50 a frame from 100 to 600 at the event frame and then stays. The puck is
// touched up to 300 beyond it: at frame 5 that is 350 + 300 = 650, so 649 is in.
TEST_F(StickPlay, PokeReachGrowsUntilTheEventFrame) {
  UsePokeClip();
  struct Case {
    float time;
    std::int32_t puck_ahead;
    bool touches;
  };
  const Case cases[] = {
      {0.0f, 399, true},                       // reach 100
      {0.0f, 401, false},  {5.0f, 649, true},  // reach 350
      {2.0f, 501, false},                      // reach 200
      {12.0f, 899, true},                      // past the event frame: 600
      {12.0f, 901, false},
  };
  for (const Case& k : cases) {
    Rebuild();
    Player* p = Skater(0, 1, 0, 0, 256);
    // A lying puck is slow enough to be taken on contact whatever the word, so who carries it
    // shows whether the stick touched it.
    p->puck_control = 103;
    p->SetAnimState(game::AC_POKE_EXTEND, 0, 0, 1.0f);
    // The reach is read from the running clip, so the test means nothing without its record.
    ASSERT_NE(p->anim_controller->channel0.record, nullptr);
    p->anim_controller->channel0.time = k.time;
    PlacePuck(0, k.puck_ahead, 0, 0, 0);
    Refresh();
    ScriptedRandom words{0};
    p->PokeContact(0);
    EXPECT_EQ(puck().carrier == p, k.touches) << k.time << " " << k.puck_ahead;
    // A poke that misses draws nothing, so the word is still there.
    EXPECT_EQ(words.left(), k.touches ? 0u : 1u);
  }
}

// Three opponents stand ahead and the nearest was hooked a moment ago, so the next one is taken.
// The second call shows that the wait alone had ruled him out.
TEST_F(StickPlay, TryHookTakesTheNearestInTheConeNotOneJustHooked) {
  Player* h = Skater(0, 1, 0, 0, 256);
  Player* out = Skater(1, 1, 500, 600, 768);   // 70 off his facing
  Player* near = Skater(1, 2, 200, 700, 768);  // about 46 off
  Player* nearer = Skater(1, 3, -200, 600, 768);
  Refresh();
  // 100 - 95 is 5 frames, still too soon; 94 below makes it 6 and frees him to be hooked.
  gc().frame_counter = 100;
  nearer->last_hooked_frame = 95;  // dragged 5 frames ago: not yet
  events->Clear();
  {
    // Goes into the hook event, which reports 100 + 7 = 107.
    ScriptedRandom words{7};
    EXPECT_EQ(h->TryHook(), 1);
  }
  events->Deliver();
  EXPECT_EQ(h->check_target, near);
  EXPECT_NE(h->check_target, out);
  EXPECT_EQ(h->check_target_slot, 2);
  EXPECT_EQ(h->current_action, game::AC_HOOK_EXTEND);
  EXPECT_EQ(h->move_kind, 33);
  EXPECT_EQ(h->requests & game::kRequestHookOrBlock, game::kRequestHookOrBlock);
  EXPECT_EQ(h->base_speed, 0);
  const simtest::RecordedEvent* e = events->Last(core::kEvtHook);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->value, 107);
  // Six frames on he may be hooked again, and he is the nearer.
  nearer->last_hooked_frame = 94;
  ScriptedRandom words{0};
  // The hooker keeps no memory of his first victim: a new call chooses again and replaces the
  // target.
  EXPECT_EQ(h->TryHook(), 1);
  EXPECT_EQ(h->check_target, nearer);
  // Nobody in the cone.
  Rebuild();
  h = Skater(0, 1, 0, 0, 0);
  Skater(1, 1, 0, 600, 768);
  Refresh();
  // He faces 0 and the opponent stands at 256. A refused hook must leave no request behind, or he
  // would count as hooking.
  EXPECT_EQ(h->TryHook(), 0);
  EXPECT_EQ(h->requests & game::kRequestHookOrBlock, 0u);
}

// Sets up a hook already under way with chosen strengths, so that HookDrag can be called without
// TryHook and its random word.
class HookDragFixture : public StickPlay {
 protected:
  // Hooker at the centre facing 320 (his stick side points along +y); victim 500 up.
  void Place(std::uint32_t hooker_weight, std::uint32_t hooker_control, std::uint32_t victim_weight,
             std::uint32_t victim_control) {
    hooker = Skater(0, 1, 0, 0, 320);
    victim = Skater(1, 2, 0, 500, 256);
    SetRecord(*hooker, hooker_weight, hooker_control, bytes_[0]);
    SetRecord(*victim, victim_weight, victim_control, bytes_[1]);
    // Target and slot go together: HookDrag lets go when the victim is no longer in the slot noted
    // here.
    hooker->check_target = victim;
    hooker->check_target_slot = 2;
    hooker->current_action = game::AC_HOOK_EXTEND;
    hooker->move_kind = 33;
    Refresh();
  }
  // Copies the player's record, changes weight and control in the copy and gives him a new record
  // made from it. The weight is byte 3; the control is six bits within the four bytes that follow.
  static void SetRecord(Player& p, std::uint32_t weight, std::uint32_t control, std::uint8_t (&b)[68]) {
    const std::uint8_t* from = p.entry->record.bytes();
    for (int i = 0; i < 68; ++i) b[i] = from[i];
    b[3] = static_cast<std::uint8_t>(weight);
    std::uint32_t w1 = b[4] | b[5] << 8 | b[6] << 16 | static_cast<std::uint32_t>(b[7]) << 24;
    // Clears the six bits from bit 20 up and leaves the other 26 alone. A control of 30 becomes
    // 0x01E00000, which spreads over bytes 6 and 7; anything above 63 would lose its high bits.
    w1 = (w1 & ~(63u << 20)) | (control & 63u) << 20;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(w1 >> (8 * i));
    p.entry->record = game::GamePlayerRecord(b);
  }
  Player* hooker = nullptr;
  Player* victim = nullptr;

 private:
  // One buffer for each player, kept in the fixture so that the bytes last as long as the test.
  std::uint8_t bytes_[2][68] = {};
};

// One drag moves the victim, slows both players alike and marks the frame. The two rows differ
// only in the victim's target speed, which decides whether the extra quarter is lost before the
// five eighths.
TEST_F(HookDragFixture, PullsAQuarterAndSlowsBothToFiveEighths) {
  struct Case {
    std::int32_t victim_target_speed;
    std::int32_t speed_after;  // 16.16
  };
  // Strengths 50 + 30 + 30 = 110 and 40 + 10 + 30 = 80: q = target x 111 / 192.
  const Case cases[] = {
      {30, ToFixed(15)},  // q 17.3 below 32: s = 32 - 8 = 24, five eighths 15
      {60, ToFixed(20)},  // q 34.7: s stays 32
  };
  for (const Case& k : cases) {
    Rebuild();
    Place(200, 30, 180, 10);
    EXPECT_EQ(game::contact::HookStrength(*hooker), 110);
    EXPECT_EQ(game::contact::HookStrength(*victim), 80);
    // Set after Place, which builds both players anew.
    victim->speed = ToFixed(32);
    victim->base_speed = ToFixed(k.victim_target_speed);
    gc().frame_counter = 40;
    // A word whose low six bits are not 0, so the drag calls no penalty.
    ScriptedRandom words{1};
    EXPECT_EQ(hooker->HookDrag(), 1);
    EXPECT_EQ(victim->x, 0);
    // The victim is drawn a quarter of the way from 500 to a point 450 out: 500 - 12.5 = 487.5.
    EXPECT_EQ(victim->y, ToFixed(500) + (ToFixed(450 - 500) >> 2));
    EXPECT_EQ(victim->speed, k.speed_after);
    EXPECT_EQ(hooker->speed, k.speed_after);
    EXPECT_EQ(hooker->heading, victim->heading);
    EXPECT_EQ(hooker->target_facing, 320);
    // TryHook counts its six frames from this mark, so a victim just dragged cannot be hooked
    // again at once.
    EXPECT_EQ(victim->last_hooked_frame, 40);
  }
  // A weightless record's strength is an absolute value.
  Rebuild();
  Place(0, 0, 0, 0);
  // The weight counts as half of what lies above 100: 200 gives 50 and 180 gives 40, so 0 gives
  // -50. With 0 control and 30 that makes -20, and its size is 20.
  EXPECT_EQ(game::contact::HookStrength(*hooker), 20);
}

// Follows one hook through a penalty, a victim who slips out of the cone and one whose slot no
// longer matches. Only the last gives up the target.
TEST_F(HookDragFixture, OneInSixtyFourRollsForAPenaltyAndLostVictimsEndIt) {
  Place(200, 30, 180, 10);
  gc().penalty_test_mark = 1;
  {
    ScriptedRandom words{64};  // & 63 = 0
    EXPECT_EQ(hooker->HookDrag(), 1);
  }
  EXPECT_EQ(hooker->team->DelayedPenaltyCount(), 1);
  // Out of the cone: kept as target but not dragged.
  victim->SetPosition(ToFixed(600), ToFixed(0), 0);
  Refresh();
  // Returns 0 because nothing was dragged, though the hook may catch him again while he remains
  // the target.
  EXPECT_EQ(hooker->HookDrag(), 0);
  EXPECT_EQ(hooker->check_target, victim);
  // No longer in his slot: let go.
  hooker->check_target_slot = 3;
  // The victim still sits in slot 2, so the noted 3 no longer leads to him and the target is
  // cleared.
  EXPECT_EQ(hooker->HookDrag(), 0);
  EXPECT_EQ(hooker->check_target, nullptr);
}

// After each drag a computer player draws a word to decide whether to hold on; roughness widens
// the range in which he does.
TEST_F(HookDragFixture, ComputerHooksOnByRoughness) {
  struct Case {
    std::int32_t roughness;
    std::uint32_t word;  // & 511 against roughness + 350
    bool goes_on;
  };
  // The limit itself still goes on: 99 + 350 = 449 holds and 450 lets go.
  const Case cases[] = {{99, 449, true}, {99, 450, false}, {0, 350, true}, {0, 351, false}};
  for (const Case& k : cases) {
    Rebuild();
    Place(200, 30, 180, 10);
    hooker->roughness = k.roughness;
    // The first word is the drag's own penalty draw, where 1 means none; the second decides on
    // holding.
    ScriptedRandom words{1, k.word};
    hooker->HookOrBlockAction();
    EXPECT_EQ(hooker->current_action, k.goes_on ? game::AC_HOOK_EXTEND : game::AC_HOOK_RECOVER) << k.word;
  }
  // A hook that holds nobody ends without a word.
  Rebuild();
  Place(200, 30, 180, 10);
  hooker->check_target = nullptr;
  // An empty script: with no target the hook ends before any draw.
  ScriptedRandom none;
  hooker->HookOrBlockAction();
  EXPECT_EQ(hooker->current_action, game::AC_HOOK_RECOVER);
}

// HookOrBlockAction goes by the current clip, so the same player is tried kneeling and then
// sliding against one carrier, and the handlers end the block.
TEST_F(StickPlay, BlocksSlowTheBlockerAndKnockThePuckOff) {
  Player* b = Skater(0, 1, 0, 0, 256);
  b->KneelBlock();
  EXPECT_EQ(b->current_action, game::AC_BLOCK_SHOT_KNEELING);
  EXPECT_EQ(b->move_kind, 34);
  EXPECT_EQ(b->requests & game::kRequestHookOrBlock, game::kRequestHookOrBlock);
  // The extra half shows where the fraction goes: 33.5 x 7 / 8 would give 29, but the whole part
  // alone gives 231 / 8, cut to 28.
  b->speed = ToFixed(33) + 0x8000;
  // Within the 400 at which a slide knocks the puck off, so the kneel leaves it for its own
  // reasons and not for distance.
  Player* c = Skater(1, 1, 0, 300, 768);
  c->speed = ToFixed(12);
  PuckTo(0, 300);
  Take(c);
  Refresh();
  b->HookOrBlockAction();
  EXPECT_EQ(b->speed, ToFixed(28));  // 33 x 7 / 8, the fraction dropped
  EXPECT_EQ(puck().carrier, c);      // the kneel never knocks the puck off
  // Sliding: 31/32, and a carrier within 400 loses the puck along his course.
  b->current_action = game::AC_BLOCK_SLIDE_LEFT;
  // A round number for the new factor: 32 x 31 / 32 = 31.
  b->speed = ToFixed(32);
  b->HookOrBlockAction();
  EXPECT_EQ(b->speed, ToFixed(31));
  EXPECT_EQ(puck().carrier, nullptr);
  EXPECT_EQ(puck().heading, 768);
  // The loose puck keeps the carrier's own heading and speed, as if he had simply left it behind.
  EXPECT_EQ(puck().speed, ToFixed(12));
  EXPECT_EQ(c->puck_lockout_timer, 1433);
  // Nothing while his own lock-out runs.
  b->puck_lockout_timer = 10;
  b->HookOrBlockAction();
  // The lock-out skips the slowing as well; another pass would have taken him below 31.
  EXPECT_EQ(b->speed, ToFixed(31));
  // The handlers: slide to its recover, recover to skating.
  b->OnBlockSlideAnim(game::kAnimStepEnded);
  EXPECT_EQ(b->current_action, game::AC_BLOCK_SLIDE_RECOVER_LEFT);
  b->SetAnimState(game::AC_BLOCK_SLIDE_RIGHT, 0, 1, 1.0f);
  b->OnBlockSlideAnim(game::kAnimStepEnded);
  EXPECT_EQ(b->current_action, game::AC_BLOCK_SLIDE_RECOVER_RIGHT);
  b->OnBlockRecoverAnim(game::kAnimStepEvent);
  // The event in the middle of the clip ends nothing; the request goes only with the clip's end.
  EXPECT_EQ(b->requests & game::kRequestHookOrBlock, game::kRequestHookOrBlock);
  b->OnBlockRecoverAnim(game::kAnimStepEnded);
  EXPECT_EQ(b->current_action, game::AC_SKATE_FORWARD);
  EXPECT_EQ(b->requests & game::kRequestHookOrBlock, 0u);
}

// A slide starts only when the carrier is from 2800 up to 6599 deep and the blocker skates across
// his path. The rows test both ends of the depth, then hand and skating direction, then two wrong
// courses.
TEST_F(StickPlay, SlideBlockWindow) {
  // Side 0 defends -y. The carrier comes down the middle; the blocker stands 800 to his
  // right and 1000 nearer the net, skating across (heading 512): a = -256, b about -110.
  struct Case {
    const char* name;
    std::int32_t carrier_y;
    std::uint8_t hand;
    bool backwards;
    std::int32_t heading;
    int started;
    // Hand and skating backwards each swap the side, so a left-handed blocker going backwards
    // slides to the right again.
    std::int32_t clip;
    // Added to his facing to get the target. Its sign follows the skating direction alone, not the
    // hand.
    std::int32_t offset;
  };
  const Case cases[] = {
      {"2799 deep: too shallow", -2799, 0, false, 512, 0, 0, 0},
      {"2800 deep", -2800, 0, false, 512, 1, game::AC_BLOCK_SLIDE_RIGHT, -226},
      {"6599 deep", -6599, 0, false, 512, 1, game::AC_BLOCK_SLIDE_RIGHT, -226},
      {"6600 deep: too deep", -6600, 0, false, 512, 0, 0, 0},
      {"left-handed", -4000, 1, false, 512, 1, game::AC_BLOCK_SLIDE_LEFT, -226},
      {"left-handed backwards", -4000, 1, true, 512, 1, game::AC_BLOCK_SLIDE_RIGHT, 226},
      {"backwards", -4000, 0, true, 512, 1, game::AC_BLOCK_SLIDE_LEFT, 226},
      {"skating at the carrier", -4000, 0, false, 768 + 100, 0, 0, 0},
      {"skating the wrong way across", -4000, 0, false, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rebuild();
    Player* c = Skater(1, 1, 0, k.carrier_y, 768);
    // Placed relative to the carrier, so the angles between them stay the same in every row and
    // the depth can be tested by itself.
    Player* b = Skater(0, 1, 800, k.carrier_y - 1000, k.heading);
    b->entry->handedness = k.hand;
    b->skating_backwards = k.backwards ? 1 : 0;
    PuckTo(0, k.carrier_y);
    Take(c);
    Refresh();
    // Kept from before the call, since the expected target is measured from where he faced when
    // the slide began.
    const std::int32_t facing = b->facing;
    EXPECT_EQ(b->TrySlideBlock(), k.started);
    if (k.started != 0) {
      EXPECT_EQ(b->current_action, k.clip);
      // The mask wraps the sum into one turn: from 512 the target is 286 skating forwards and 738
      // backwards.
      EXPECT_EQ(b->target_facing, game::MaskHeading(facing + k.offset));
      EXPECT_EQ(b->move_kind, 34);
      EXPECT_EQ(b->requests & game::kRequestHookOrBlock, game::kRequestHookOrBlock);
    } else {
      // A refused slide leaves him free, with no block request set.
      EXPECT_EQ(b->requests & game::kRequestHookOrBlock, 0u);
    }
  }
}

}  // namespace
