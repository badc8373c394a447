/*
 * Pins the exact results of the fixed-point, table-driven and float math routines and of the
 * random generators. Fixed-point values have 16 fraction bits, so 65536 is 1.0, and a full turn is
 * 65536 angle units, so 16384 is a right angle. Many expected values are deliberately the
 * routine's own approximation and not the true result. The generators share state between calls,
 * so their tests set it before drawing.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "core/fixed_math.h"
#include "core/random.h"

namespace {

TEST(Fixed, EdgeCases) {
  // FixedAtan2 takes x before y, unlike std::atan2: (0, 1) gives 16384, a quarter turn. Division
  // by zero saturates with the numerator's sign, and 0 / 0 is 0. Some rows pin inexact results:
  // the reciprocal of 2.0 is 32766 rather than 32768, and max / 0x12345678 is 460833, which is
  // 0x7FFFFFFF / 0x1234 with the divisor's low 16 bits gone, where the exact quotient is about
  // 460800.
  struct Case {
    const char* what;
    std::int32_t got, want;
  } cases[] = {
      {"FixedReciprocal(2.0)", core::FixedReciprocal(131072), 32766},
      {"FixedReciprocal(0)", core::FixedReciprocal(0), 0x7FFFFFFF},
      {"FixedReciprocal(-1)", core::FixedReciprocal(-1), 2},  // wraps, no overflow
      {"FixedDiv(1, 2)", core::FixedDiv(65536, 131072), 32768},
      {"FixedDiv(3, 0)", core::FixedDiv(3, 0), 0x7FFFFFFF},
      {"FixedDiv(-3, 0)", core::FixedDiv(-3, 0), -0x7FFFFFFF},
      {"FixedDiv(0, 0)", core::FixedDiv(0, 0), 0},
      {"FixedDiv(1.0, raw 1)", core::FixedDiv(65536, 1), 0x7FFFFFFF},
      {"FixedDiv(-6, 2)", core::FixedDiv(-6 * 65536, 2 * 65536), -3 * 65536},
      // The numerator's pre-shift (even steps, at most 16 bits) sets which bits the quotient keeps.
      {"FixedDiv(0x1FFFFFFF, 0x76543)", core::FixedDiv(0x1FFFFFFF, 0x76543), 74051160},
      {"FixedDiv(-0x3001, 0x7FFF)", core::FixedDiv(-0x3001, 0x7FFF), -24578},
      {"FixedDiv(max, 0x12345678)", core::FixedDiv(0x7FFFFFFF, 0x12345678), 460833},
      {"FixedAtan2(1, 1)", core::FixedAtan2(65536, 65536), 8192},
      {"FixedAtan2(0, 1)", core::FixedAtan2(0, 65536), 16384},
      {"FixedAtan2(-1, 0)", core::FixedAtan2(-65536, 0), 32768},
      {"FixedAtan2(1, -1)", core::FixedAtan2(65536, -65536), -8192},
      {"FixedAtan2(-1, -1)", core::FixedAtan2(-65536, -65536), -24576},
      {"FixedAtan2(0, 0)", core::FixedAtan2(0, 0), 0},
      {"FixedSin(0)", core::FixedSin(0), 0},
      {"FixedSin(16384)", core::FixedSin(16384), 65536},
      {"FixedSin(65536 + 16384)", core::FixedSin(65536 + 16384), 65536},
      {"FixedSin(32768)", core::FixedSin(32768), 0},
      {"FixedSin(49152)", core::FixedSin(49152), -65536},
      {"FixedAcos(1)", core::FixedAcos(65536), 0},
      {"FixedAcos(0)", core::FixedAcos(0), 16384},
      {"FixedAcos(-1)", core::FixedAcos(-65536), 32768},
      {"FixedAcos(2) clamps", core::FixedAcos(131072), 0},
      {"IntSqrt(max)", static_cast<std::int32_t>(core::IntSqrt(0xFFFFFFFFu)), 65535},
      {"IntSqrt(15)", static_cast<std::int32_t>(core::IntSqrt(15)), 3},
      {"IntSqrt(16)", static_cast<std::int32_t>(core::IntSqrt(16)), 4},
      {"Length2D(3, 4)", core::Length2D(3, 4), 5},
      {"Length2D(30000, 40000)", core::Length2D(30000, 40000), 50000},
      {"Length3D(2, 3, 6)", core::Length3D(2, 3, 6), 7},
      {"ApproxDistance2D(4, -3)", core::ApproxDistance2D(4, -3), 4},
      {"FastLength2D(3, 4)", core::FastLength2D(3, 4), 5},
      {"FixedAtan(huge)", core::FixedAtan(0x7FFFFFFF), 16384},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Fixed, TablesKeepTheirExactEntries) {
  const core::MathTables& t = core::GetMathTables();
  // The fixed sine table has 256 entries per turn and the float one 1024, so the peaks sit at 64
  // and 256. The half-turn entries must be exactly zero, although std::sin of a rounded pi is not.
  EXPECT_EQ(t.fixed_sine[64], 65536);
  EXPECT_EQ(t.fixed_sine[128], 0);
  EXPECT_EQ(t.fixed_sine[192], -65536);
  EXPECT_EQ(t.asin_table[256], 16384);
  EXPECT_EQ(t.atan_a1[8], 8192);
  EXPECT_EQ(t.atan_a2[1], 8192);
  EXPECT_EQ(t.sqrt_table[16], 16384);
  EXPECT_EQ(t.float_sine[256], 1.0f);
  EXPECT_EQ(t.float_sine[512], 0.0f);
  // Truncation towards zero in the negative half.
  EXPECT_EQ(t.fixed_sine[129], -static_cast<std::int32_t>(std::trunc(std::sin(2 * M_PI / 256) * 65536)));
}

// The parts shift down four bits at a time until their sum fits 16 bits, and the step
// count decides which table entry the length comes from. 4098 + 1044479 needs two steps
// as one sum, but its parts shifted once (256 + 65279) already fit: entry 254 at a
// shift of 12, where two steps would land on entry 253.
TEST(Fixed, FastLength2DShiftsByTheStepsItsPartsNeed) {
  const core::MathTables& t = core::GetMathTables();
  // With equal entries a wrong step count would go unnoticed, so the test requires them to differ.
  ASSERT_NE(t.sqrt_table[254], t.sqrt_table[253]);
  struct Case {
    std::int32_t x, y;
    // The index is the top byte of the sum of squares. After one step, 256 squared plus 65279
    // squared is 4261413377, and shifting it down 24 bits gives 254. After two steps, 16 squared
    // plus 4079 squared is 16638497, and 16 bits down gives 253.
    std::uint32_t entry;
    int shift;
  } cases[] = {
      {4098, 1044479, 254, 12},
      {-4098, -1044479, 254, 12},
      {1044479, 4098, 254, 12},
      {0, 0, 0, 28},
      {65535, 0, 255, 16},  // fits as it is: no step, the square brought down 24 bits
  };
  for (const Case& c : cases) {
    // Shifting up 16 and down 12 multiplies the entry by 16, which undoes the single four-bit
    // step; with no step the two shifts cancel.
    const auto want = static_cast<std::int32_t>((static_cast<std::uint32_t>(t.sqrt_table[c.entry]) << 16) >> c.shift);
    EXPECT_EQ(core::FastLength2D(c.x, c.y), want) << c.x << ", " << c.y;
  }
}

TEST(Fixed, IntSqrtIsExactOnSquaresAndNeighbours) {
  // 65535 is the largest root whose square fits 32 bits, and 46340 the largest whose square stays
  // below 2^31. The root 1 also covers an input of 0.
  for (std::uint32_t r : {1u, 2u, 255u, 4096u, 46340u, 65535u}) {
    EXPECT_EQ(core::IntSqrt(r * r), r);
    EXPECT_EQ(core::IntSqrt(r * r - 1), r - 1);
  }
}

TEST(Fixed, FloatRoutines) {
  core::Vec3f out{};
  // A zero vector has no direction, and the routine answers with the x axis instead of dividing by
  // zero.
  core::Vec3Normalize(out, {0, 0, 0});
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 0.0f);
  core::Vec3Normalize(out, {0, 3, 4});
  EXPECT_FLOAT_EQ(out.z, 0.8f);
  core::Vec3Cross(out, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(out.z, 1.0f);
  EXPECT_FLOAT_EQ(core::FastSin(16384), 1.0f);
  // 5461 is a twelfth of a turn, 30 degrees, where the sine is one half.
  EXPECT_NEAR(core::FastSin(5461), 0.5f, 1e-3f);
  EXPECT_EQ(core::FastSqrtf(4.0f), 2.0f);
  EXPECT_NEAR(core::FastSqrtf(2.0f), 1.4142f, 0.01f);
  // Zero does not give zero: the result is a tiny positive number, the approximate root of 2^-127,
  // so callers cannot test it against 0.
  EXPECT_EQ(core::FastSqrtf(0.0f), std::ldexp(1.4140625f, -64));
}

TEST(Fixed, FastFloatToIntFollowsTheRoundingMode) {
  // The rounding mode outlives the test, so it is put back at the end. The checks are EXPECT and
  // not ASSERT, since an early return would skip that.
  const int saved = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  EXPECT_EQ(core::FastFloatToInt(2.7f), 2);
  EXPECT_EQ(core::FastFloatToInt(-2.7f), -2);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(core::FastFloatToInt(2.7f), 3);
  EXPECT_EQ(core::FastFloatToInt(-2.7f), -3);
  std::fesetround(saved);
}

TEST(Random, SequenceAndShuffleFromStart) {
  // Needed because earlier draws in the same process would otherwise shift every value below.
  core::RestoreRandomStartState();
  EXPECT_EQ(core::RandomAdvance(0), 0xD8EC395Au);
  EXPECT_EQ(core::ShuffledRandom(), 0xBD0ECAD2u);  // the table's first entry
  EXPECT_EQ(core::SeedRandom(1), 1u);
  EXPECT_EQ(core::Random(), 0xD0EC395Au);
  EXPECT_EQ(core::Random(), 0x5E6B5890u);
  EXPECT_EQ(core::Random(), 0x7A1F639Eu);
  EXPECT_EQ(core::Random(), 0xCB3CC246u);
  core::SeedRandom(1);
  // 0x395A is the low half of the first draw, 0xD0EC395A. The following draw being the second of
  // the sequence shows that a range call uses up exactly one.
  EXPECT_EQ(core::RandomRange(0x10000), 0x395Au);
  EXPECT_EQ(core::Random(), 0x5E6B5890u);
}

TEST(Random, FloatsStayBelowMagnitudeOne) {
  core::SeedRandom(12345);
  // Without this, a signed generator that only returned positive values would pass.
  bool saw_negative = false;
  for (int i = 0; i < 1000000; ++i) {
    const float u = core::RandomFloat01();
    ASSERT_GE(u, 0.0f);
    // The upper bound is the risky one: a 32-bit integer near its maximum rounds up to 2^32 when
    // turned into a float, and scaling would then give exactly 1.0.
    ASSERT_LT(u, 1.0f);
    const float s = core::RandomFloatSigned();
    ASSERT_LT(std::fabs(s), 1.0f);
    saw_negative |= s < 0;
  }
  EXPECT_TRUE(saw_negative);
}

}  // namespace
