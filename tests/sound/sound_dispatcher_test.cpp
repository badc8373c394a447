// The dispatcher's tables and the rows built so far.
#include <gtest/gtest.h>

#include <algorithm>

#include "sound/sound_dispatcher.h"

namespace sound {
namespace {

TEST(Dispatcher, MenuTableMatchesTheFrontEndIds) {
  const int expected[21] = {0, 2, 3, 4, 6, 7, 8, 9, kMenuLoop | 10, 11, 0, 0, 14, 15, -1, 16, 1, 17, 18, 19, 20};
  EXPECT_TRUE(std::equal(kMenuEffects.begin(), kMenuEffects.end(), std::begin(expected)));
  for (const EffectRow& row : kEffectRows)
    for (std::uint32_t i = 0; i < row.count; ++i) EXPECT_LT(row.ids[i], 100u) << row.event;
}

TEST(Dispatcher, SoundRandomKeepsItsOwnSequence) {
  const std::uint32_t saved = SoundRandomState();
  SeedSoundRandom(99);
  const std::uint32_t a = SoundRandomRange(1000), b = SoundRandomRange(1000);
  SeedSoundRandom(99);
  EXPECT_EQ(SoundRandomRange(1000), a);
  EXPECT_EQ(SoundRandomRange(1000), b);
  SetSoundRandomState(saved);
}

TEST(Dispatcher, EventsBeforeStartAnswerMinusOne) { EXPECT_EQ(DispatchSoundEvent(87, 1), -1); }

}  // namespace
}  // namespace sound
