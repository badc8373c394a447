// GameClock: advancing by frame ticks, expiry, and the start/stop/set rules.
#include <gtest/gtest.h>

#include "game/game_clock.h"
#include "game/rink.h"

namespace {

using game::GameClock;
using game::ToFixed;

// Checks the countdown and count-up arithmetic of GameClock and its state changes. A clock moves
// by its rate times the global g_FrameTicks on each Advance, so a test sets that global before
// advancing. TearDown puts it back to zero because it outlives the clock and would carry over into
// the next test.
class GameClockTest : public ::testing::Test {
 protected:
  void TearDown() override { game::g_FrameTicks = 0; }
};

TEST_F(GameClockTest, AdvanceTable) {
  struct Case {
    const char* name;
    std::int32_t value, limit, rate;
    bool start;
    std::int32_t ticks;
    int frames;
    std::int32_t state, final_value;
  };
  // Limits given as 0 act as 6552 here, since the constructor replaces them; the count-up rows
  // keep their 10000. With 2 ticks at rate 3000 the value goes 6000, then 12000, which is cut back
  // to 10000.
  const Case cases[] = {
      {"stopped clock never moves", ToFixed(10), 0, -2184, false, 2, 5, GameClock::kStopped, ToFixed(10)},
      {"count-down moves 4368 per frame", ToFixed(10), 0, -2184, true, 2, 3, GameClock::kRunning,
       ToFixed(10) - 3 * 4368},
      // 65536 - 14 * 4368 = 4384 is at or below the 6552 limit: expired on the 14th frame.
      {"count-down not yet expired", ToFixed(1), 0, -2184, true, 2, 13, GameClock::kRunning, 65536 - 13 * 4368},
      {"count-down expires and reads its limit", ToFixed(1), 0, -2184, true, 2, 14, GameClock::kExpired, 6552},
      {"count-up expires and is clamped", 0, 10000, 3000, true, 2, 2, GameClock::kExpired, 10000},
      {"count-up short of its limit", 0, 10000, 3000, true, 1, 3, GameClock::kRunning, 9000},
      {"zero ticks change nothing", ToFixed(5), 0, -2184, true, 0, 4, GameClock::kRunning, ToFixed(5)},
      {"zero ticks at the limit expire", 6552, 0, -2184, true, 0, 1, GameClock::kExpired, 6552},
  };
  for (const Case& c : cases) {
    GameClock clock(c.value, c.limit, c.rate);
    if (c.start) {
      EXPECT_EQ(clock.Start(), 1) << c.name;
    }
    game::g_FrameTicks = c.ticks;
    std::int32_t last = -1;
    // Only the last frame's result is kept, so expiry is pinned by two rows: 13 frames leave 8752,
    // above 6552, and the 14th crosses it.
    for (int i = 0; i < c.frames; ++i) last = clock.Advance();
    EXPECT_EQ(last, c.state) << c.name;
    EXPECT_EQ(clock.GetState(), c.state) << c.name;
    EXPECT_EQ(clock.GetValue(), c.final_value) << c.name;
  }
}

TEST_F(GameClockTest, ExpiredClockRefusesStartAndStopUntilSet) {
  // The value already equals the limit, yet the clock still starts; it takes an Advance to expire
  // it.
  GameClock clock(6552, 0, -2184);
  clock.Start();
  game::g_FrameTicks = 2;
  ASSERT_EQ(clock.Advance(), GameClock::kExpired);
  EXPECT_EQ(clock.Start(), 0);
  EXPECT_EQ(clock.Stop(), 0);
  EXPECT_EQ(clock.GetState(), GameClock::kExpired);

  // Set is the way out of the expired state, and it leaves the clock stopped, so Start must
  // follow.
  EXPECT_EQ(clock.Set(ToFixed(3), 0, -1092), 1);
  EXPECT_EQ(clock.GetState(), GameClock::kStopped);
  EXPECT_EQ(clock.Start(), 1);
  EXPECT_EQ(clock.Stop(), 1);
  EXPECT_EQ(clock.GetState(), GameClock::kStopped);
}

TEST_F(GameClockTest, ConstructorReplacesZeroLimitButSetDoesNot) {
  // Arguments are (value, limit, rate); the fields keep (value, rate, limit).
  GameClock built(ToFixed(2), 0, -2184);
  EXPECT_EQ(built.GetLimit(), 6552);
  EXPECT_EQ(built.GetRate(), -2184);
  EXPECT_EQ(built.GetValue(), ToFixed(2));
  EXPECT_EQ(built.GetState(), GameClock::kStopped);

  GameClock reset(1, 1, 1);
  reset.Set(ToFixed(2), 0, -2184);
  EXPECT_EQ(reset.GetLimit(), 0);
  reset.Start();
  game::g_FrameTicks = 2;
  // 29 is the first frame count that tells the two limits apart: after 28 the value is 8768, above
  // both.
  for (int i = 0; i < 29; ++i) reset.Advance();
  // 131072 - 29 * 4368 = 4400: still above a limit of 0; a built clock would have expired.
  EXPECT_EQ(reset.GetState(), GameClock::kRunning);
  EXPECT_EQ(reset.GetValue(), 4400);
}

TEST_F(GameClockTest, SetValueOutcomes) {
  struct Case {
    const char* name;
    std::int32_t v;
    std::int32_t state, value;
  };
  const Case cases[] = {
      {"unchanged value stops", ToFixed(5), GameClock::kStopped, ToFixed(5)},
      {"new value runs", ToFixed(4), GameClock::kRunning, ToFixed(4)},
      {"at the limit expires", 6552, GameClock::kExpired, 6552},
      {"below the limit expires at the limit", -100, GameClock::kExpired, 6552},
  };
  for (const Case& c : cases) {
    GameClock clock(ToFixed(5), 0, -2184);
    // The clock must be running first, or the unchanged-value row could not show that SetValue
    // stops it.
    clock.Start();
    // The result is the limit in every row, not the value just set.
    EXPECT_EQ(clock.SetValue(c.v), 6552) << c.name;
    EXPECT_EQ(clock.GetState(), c.state) << c.name;
    EXPECT_EQ(clock.GetValue(), c.value) << c.name;
  }
}

}  // namespace
