// The match generator: R250 seeded by the classic runtime LCG, and the scripted seam.
#include <gtest/gtest.h>

#include <vector>

#include "game/sim_random.h"
#include "support/sim_fixture.h"

namespace {

std::vector<std::uint32_t> Draw(int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint32_t>(game::RandomNext()));
  return out;
}

TEST(SimRandom, GoldenWords) {
  // Worked out separately from the procedure: LCG 55902 -> products into words 249..0,
  // words 3 + 7k forced to top bit 31 - k, then w[i] ^= w[j] with i from 0, j from 103.
  game::RandomSeed();
  const std::vector<std::uint32_t> words = Draw(300);
  EXPECT_EQ(words[0], 0x167CFB70u);
  EXPECT_EQ(words[1], 0x0BFD50D8u);
  EXPECT_EQ(words[2], 0x3C550C4Eu);
  EXPECT_EQ(words[3], 0x8C85EA50u);
  EXPECT_EQ(words[4], 0x00EBF1E9u);
  EXPECT_EQ(words[5], 0x00BC1189u);
  // Around the second index wrapping past word 249 and the first one wrapping to 0.
  EXPECT_EQ(words[146], 0x16410F23u);
  EXPECT_EQ(words[147], 0x03FB308Du);
  EXPECT_EQ(words[148], 0x04C9FC08u);
  EXPECT_EQ(words[249], 0x22C09EDBu);
  EXPECT_EQ(words[250], 0x017ED5CFu);
  EXPECT_EQ(words[299], 0x30BB4A61u);
  // Read as signed, so rules can take a signed remainder.
  game::RandomSeed();
  for (int i = 0; i < 3; ++i) game::RandomNext();
  EXPECT_LT(game::RandomNext(), 0);
}

TEST(SimRandom, ReseedingReplaysTheSameSequence) {
  game::RandomSeed();
  const auto first = Draw(500);
  game::RandomSeed();
  EXPECT_EQ(Draw(500), first);
  Draw(37);
  game::RandomSeed();
  EXPECT_EQ(Draw(500), first);
}

TEST(SimRandom, ScriptedSourceReplacesAndRestores) {
  game::RandomSeed();
  const auto expected = Draw(3);
  game::RandomSeed();
  {
    simtest::ScriptedRandom scripted{5u, 0xFFFFFFFEu};
    game::RandomSeed();  // a match build does not disturb the script
    EXPECT_EQ(game::RandomNext(), 5);
    EXPECT_EQ(game::RandomNext(), -2);
    EXPECT_EQ(scripted.draws(), 2);
    EXPECT_EQ(scripted.left(), 0u);
  }
  // The built-in generator continues where it was.
  EXPECT_EQ(Draw(3), expected);
}

}  // namespace
