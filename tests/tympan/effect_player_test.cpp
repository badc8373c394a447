// The effect player: plays by sound id, forgets ended effects, and stops the
// effects of bank levels about to be unloaded.
#include <gtest/gtest.h>

#include "sound_set_fixture.h"
#include "tympan/sound_misses.h"
#include "tympan/sound_voice.h"

namespace tympan::testing {
namespace {

using EffectPlayerTest = SoundSetTest;

TEST_F(EffectPlayerTest, PlaysForgetsAndStopsByLevel) {
  const std::uint32_t set = 0x01020304;
  PutOutputFormat();
  // Every level gets sound 0 with length 2000 and sound 1 with length 20, so a case can choose an
  // effect that outlasts it or one that ends within a few ticks.
  for (std::uint32_t level = 0; level < 4; ++level) PutBank(set, level, {Tone(0, 2000), Tone(1, 20)});
  // This set differs from the first only in its third byte, 05 against 03, which belongs to level
  // 2. Levels 0 and 1 can therefore stay loaded, while level 3 is replaced along with level 2
  // although its own byte is 04 in both.
  PutBank(0x01020504, 2, {Tone(0, 2000)});
  PutBank(0x01020504, 3, {Tone(0, 2000)});
  ASSERT_EQ(LoadFile("qsgio.wap"), 0);
  EffectPlayer player(device);
  ASSERT_EQ(device.unload_contexts[kEffectPlayerUnloadSlot], &player);

  struct Case {
    const char* what;
    std::function<void()> run;
  };
  // The cases share one device and player, and their order matters: the first needs no bank
  // loaded, and the third plays from the set that the second loads.
  const Case cases[] = {
      {"an id whose level has no bank plays nothing",
       [&] {
         // The miss counters outlive a single test, so only the difference is checked.
         const std::uint64_t misses = SoundMisses().count[static_cast<std::size_t>(SoundMiss::kBankId)];
         EXPECT_EQ(player.Play(0x00000000), -1);
         EXPECT_EQ(player.Play(0x03000000), -1);
         EXPECT_EQ(SoundMisses().count[static_cast<std::size_t>(SoundMiss::kBankId)] - misses, 2u);
         EXPECT_EQ(SoundMisses().last_id[static_cast<std::size_t>(SoundMiss::kBankId)], 0x03000000u);
         EXPECT_EQ(player.voices.head(), nullptr);
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
       }},
      {"an effect that ends is deleted and leaves the list",
       [&] {
         ASSERT_EQ(device.LoadBankSet(set, ""), 0);
         // The top byte selects level 1 and the low part sound 1, the short one.
         ASSERT_EQ(player.PlayWithVolume(0x01000001, 30000, -20), 0);
         ASSERT_NE(player.voices.head(), nullptr);
         EXPECT_EQ(player.voices.head()->voice->volume, 30000);
         for (int i = 0; i < 4; ++i) {
           Tick();
           player.Service();
         }
         EXPECT_EQ(player.voices.head(), nullptr);
         EXPECT_EQ(Playing(), 0u);
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 0u);
       }},
      {"a new level-2 bank stops the effects of levels 2 and 3 only",
       [&] {
         // Shifting gives 0x00000000 to 0x03000000, the long sound 0 of each level, so none ends
         // by itself before the load.
         for (std::uint32_t level = 0; level < 4; ++level) ASSERT_EQ(player.Play(level << 24), 0);
         Tick();
         ASSERT_EQ(player.voices.Count(), 4u);
         ASSERT_EQ(device.LoadBankSet(0x01020504, ""), 0);
         std::vector<std::uint32_t> levels;
         // Service has not run since the load, so the load itself must have removed the stopped
         // effects.
         for (VoiceNode* node = player.voices.head(); node; node = node->next)
           levels.push_back(LevelOf(node->voice->sample->level));
         EXPECT_EQ(levels, (std::vector<std::uint32_t>{0, 1}));
         EXPECT_EQ(Playing(), 2u);
         EXPECT_EQ(device.budgets[kBudgetAll].in_use, 2u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

}  // namespace
}  // namespace tympan::testing
