// The remainder of a random word as the rules take it: signed, with the sign of the
// word. Each rule that draws one is fed a negative word whose unsigned remainder would
// decide the other way; the few rules that name a range from 0 keep the unsigned one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "game/game_controller.h"
#include "game/game_player_record.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using simtest::ScriptedRandom;

struct Case {
  std::int32_t word;
  std::int32_t n;
  std::int32_t remainder;
};

class SignedRemainder : public simtest::SkaterScenario {
 protected:
  // The side-0 goalie at end 0 in front of his net, every rating stored 0 (Q + 40 = 40).
  Player* Goalie() {
    game::g_Teams[0]->end_flag = 0;
    game::g_Teams[1]->end_flag = 1;
    Player* g = Skater(0, 5, 0, -8000, 256);
    auto* bytes = const_cast<std::uint8_t*>(g->entry->record.bytes());
    for (const auto* f : {&game::GamePlayerRecord::R1, &game::GamePlayerRecord::R2, &game::GamePlayerRecord::R3,
                          &game::GamePlayerRecord::R4, &game::GamePlayerRecord::R5}) {
      std::uint8_t* w = bytes + 4 * f->word;
      std::uint32_t v =
          std::uint32_t{w[0]} | std::uint32_t{w[1]} << 8 | std::uint32_t{w[2]} << 16 | std::uint32_t{w[3]} << 24;
      v &= ~(((1u << f->width) - 1u) << f->bit);
      for (int i = 0; i < 4; ++i) w[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    g->goalie_bonus = 0;
    g->requests = 0;
    g->save_row = 9;
    return g;
  }
};

TEST_F(SignedRemainder, TheHelperKeepsTheSignOfTheWord) {
  const Case cases[] = {
      {7, 5, 2},    {-7, 5, -2},      {-5, 5, 0},      {4, 30, 4}, {-31, 30, -1},
      {-1, 10, -1}, {INT_MIN, 3, -2}, {INT_MAX, 3, 1}, {0, 1, 0},  {-127, 128, -127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::SignedRemainder(c.word, c.n), c.remainder) << c.word << " % " << c.n;
    ScriptedRandom words{static_cast<std::uint32_t>(c.word)};
    EXPECT_EQ(game::RandomRemainder(c.n), c.remainder) << c.word << " % " << c.n;
  }
}

// A carrier looks for a quick pass when the word's remainder by 5 is 1: a negative word
// never gives 1 (0xFFFFFFFB is 1 by 5 only unsigned), so he does not look, and in a
// period's last seconds he does not shoot either.
TEST_F(SignedRemainder, TheCarriersQuickLook) {
  struct Row {
    std::uint32_t word;
    bool shoots;
  };
  for (const Row r : {Row{0xFFFFFFFBu, false}, Row{6u, true}, Row{0xFFFFFFFCu, false}}) {
    UseBehaviour(8);
    game::g_PeriodClock->Set(ToFixed(3), 0, game::g_PeriodClock->GetRate());
    ClockRunning(true);
    match->frame_counter = 1;  // not his side's frame: no script
    Player* p = Skater(0, 0, 0, 0);
    Take(p);
    Options(0, 1);
    {
      ScriptedRandom words{r.word};
      if (r.shoots) {
        for (int i = 0; i < 3; ++i) words.Push(0);
      }
      EXPECT_EQ(game::DecidePlayerAI(*p), 1);
      EXPECT_EQ(words.left(), 0u) << std::hex << r.word;
    }
    EXPECT_EQ((p->requests & game::kRequestShotWindup) != 0, r.shoots) << std::hex << r.word;
    Rebuild();
  }
}

// Crossing the blue line with nothing to raise: timer 4 := 2048 x (word mod 3) + 4,
// negative for a negative remainder (the next tick clears it).
TEST_F(SignedRemainder, TheBlueLineDecisionTimer) {
  const Case cases[] = {{5, 3, 2 * 2048 + 4}, {-1, 3, -2048 + 4}, {-3, 3, 4}};
  for (const Case& c : cases) {
    UseRules(0);
    Player* p = Skater(0, 0, 0, 2900);
    p->prev_y = ToFixed(2700);
    Take(p);
    p->blue_line_request_lock = 500;
    ScriptedRandom words{static_cast<std::uint32_t>(c.word)};
    EXPECT_EQ(p->CheckBlueLineCrossing(), 0);
    EXPECT_EQ(p->decision_timer, c.remainder) << c.word;
    Rebuild();
  }
}

// A rebound off a bad hold lifts the puck by a quarter of its speed when the word's
// remainder by 3 is 1, else by an eighth: 0xFFFFFFFD is -3 (remainder 0), 1 unsigned.
TEST_F(SignedRemainder, TheReboundsLift) {
  struct Row {
    std::uint32_t word;
    int divisor;
  };
  for (const Row r : {Row{0xFFFFFFFDu, 8}, Row{1u, 4}, Row{0xFFFFFFFEu, 8}}) {
    ScriptedRandom words({127, 7, 0, 25, r.word});
    Player* g = Goalie();
    g->save_row = 0;
    PlacePuck(0, -7800, 50, ToFixed(100), 768);
    puck().shot_origin_y = -ToFixed(2000);
    puck().shot_countdown = 100;
    g->GoalieResolveSave();
    EXPECT_EQ(puck().vertical_speed, puck().speed / r.divisor) << std::hex << r.word;
    EXPECT_EQ(words.left(), 0u);
    Rebuild();
  }
}

// A beaten goalie lets the rebound past him when (word mod (Q + 40)) + distance / 64 is
// below 15: from about 2000 away, -100 gives -20 + 31 = 11 and goes past (turned by
// (32 & 48) - 24 = 8); unsigned it would give 36 + 31 and be reflected (276).
TEST_F(SignedRemainder, TheBeatenGoaliesRebound) {
  struct Row {
    std::uint32_t word;
    std::uint16_t heading;
  };
  for (const Row r : {Row{0xFFFFFF9Cu, 776}, Row{36u, 276}, Row{0xFFFFFFE0u, 776}}) {
    ScriptedRandom words({r.word, 32});
    Player* g = Goalie();
    g->beaten_mark = 1;
    PlacePuck(0, -7800, 0, ToFixed(100), 768);
    puck().shot_origin_y = -ToFixed(6000);
    EXPECT_EQ(g->GoalieReboundHeading(), r.heading) << std::hex << r.word;
    Rebuild();
  }
}

// The rebound's speed adds a part from 0 to 9: here the word is taken unsigned, so
// 0xFFFFFFFF adds 5 (4294967295 mod 10), never a negative part.
TEST_F(SignedRemainder, TheReboundSpeedKeepsItsUnsignedPart) {
  struct Row {
    std::uint32_t word;
    std::uint32_t half;  // the second word: even / 4, odd / 8
    std::int32_t speed;
  };
  for (const Row r :
       {Row{0xFFFFFFFFu, 0, (100 + 5) / 4}, Row{9u, 1, (100 + 9) / 8}, Row{0xFFFFFFF6u, 0, (100 + 6) / 4}}) {
    ScriptedRandom words({r.word, r.half});
    Player* g = Goalie();
    PlacePuck(0, -7800, 0, ToFixed(100), 768);
    EXPECT_EQ(g->GoalieReboundSpeed(), ToFixed(r.speed)) << std::hex << r.word;
    Rebuild();
  }
}

}  // namespace
