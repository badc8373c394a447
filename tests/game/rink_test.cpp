// Rink geometry: headings, polar helpers, zones, the classifier and segment tests.
// Expected values are worked out from the formulas and the core sine, arc-tangent and
// square-root tables (sin(2*pi*i/256) * 65536 truncated, and so on).
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "game/rink.h"

namespace {

using game::ToFixed;

// Checks the integer geometry helpers against literal results, many of them raw 16.16 values, so a
// change in rounding or in a table shows up as a failure. Headings run 1024 to a turn, 0 along +x
// and 256 along +y. The free helpers need no setup, while the zone tests build a RinkGeometry in
// their fixture before reading the shared g_RinkZones. Zone numbers tie the stored rectangles to
// Classify: three lanes to a band, eight bands from -y to +y.
TEST(SimGeometry, AngleDeltaAndSmallHelpers) {
  struct Case {
    int from, to, delta;
  };
  // Results lie in -511..512. Exactly half a turn is +512 in either direction, and 1020 to 10
  // wraps as -1010 + 1024 = 14.
  const Case cases[] = {{0, 512, 512}, {512, 0, 512},   {10, 1020, -14}, {1020, 10, 14},
                        {0, 511, 511}, {0, 513, -511},  {256, 768, 512}, {100, 100, 0}};
  for (const Case& c : cases) EXPECT_EQ(game::AngleDelta(c.from, c.to), c.delta) << c.from << " -> " << c.to;

  // Rounding goes up from three quarters, like adding 0x4000 and flooring: 5 + 0x3FFF stays 5, 5 +
  // 0xC000 becomes 6. Below zero, -0x4000 gives 0 and one raw unit less gives -1.
  EXPECT_EQ(game::QuarterUpToWholeUnits(ToFixed(5) + 0x3FFF), 5);
  EXPECT_EQ(game::QuarterUpToWholeUnits(ToFixed(5) + 0xC000), 6);
  EXPECT_EQ(game::QuarterUpToWholeUnits(-0x4000), 0);
  EXPECT_EQ(game::QuarterUpToWholeUnits(-0x4001), -1);
  // There are 64 angle steps to one heading step: -16384 / 64 = -256, which wraps to 768.
  EXPECT_EQ(game::HeadingFromAngle16(-16384), 768);
  EXPECT_EQ(game::HeadingFromAngle16(32768), 512);

  // The line itself does not count as beyond. A last argument of 1 mirrors the test to the -y
  // side, where +2801 is not beyond.
  EXPECT_TRUE(game::BeyondLine(ToFixed(2801), ToFixed(2800), 0));
  EXPECT_FALSE(game::BeyondLine(ToFixed(2800), ToFixed(2800), 0));
  EXPECT_TRUE(game::BeyondLine(ToFixed(-2801), ToFixed(2800), 1));
  EXPECT_FALSE(game::BeyondLine(ToFixed(2801), ToFixed(2800), 1));

  std::int32_t x = ToFixed(5000), y = ToFixed(-12000);
  // Changes both arguments in place, each limited on its own.
  game::ClampToRink(x, y);
  EXPECT_EQ(x, ToFixed(4900));
  EXPECT_EQ(y, ToFixed(-10000));
  x = ToFixed(-4899);
  y = ToFixed(9999);
  game::ClampToRink(x, y);
  EXPECT_EQ(x, ToFixed(-4899));
  EXPECT_EQ(y, ToFixed(9999));
}

// Headings between table entries, which lie four apart, are interpolated: heading 1 takes 1608 / 4
// = 402 for y and 65536 - 20 / 4 = 65531 for x, each times the length of 10.
TEST(SimGeometry, PolarToVectorInEveryQuadrant) {
  // sin(pi/4) * 65536 truncates to 46340; a length of 10.0 is 10 whole units.
  struct Case {
    int heading;
    std::int32_t x, y;
  };
  const Case cases[] = {
      {0, 655360, 0},          {1, 655310, 4020},     {128, 463400, 463400},   {256, 0, 655360},
      {300, -174790, 631620},  {384, -463400, 463400}, {512, -655360, 0},      {640, -463400, -463400},
      {700, -265570, -599130}, {768, 0, -655360},     {896, 463400, -463400},  {1000, 648260, -96160},
  };
  for (const Case& c : cases) {
    game::RinkVector v;
    game::PolarToVector(v, c.heading, ToFixed(10));
    EXPECT_EQ(v.x, c.x) << "heading " << c.heading;
    EXPECT_EQ(v.y, c.y) << "heading " << c.heading;
  }
  // The length is rounded to whole units first: below 0.75 nothing moves.
  game::RinkVector v;
  game::PolarToVector(v, 100, 49151);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  // 49152 is 0.75 and rounds up to 1, so the results are the bare table values for heading 100.
  game::PolarToVector(v, 100, 49152);
  EXPECT_EQ(v.x, 53581);
  EXPECT_EQ(v.y, 37736);
}

// Lengths are table approximations: (1, 1) measures 81920, which is 1.25 and not 1.41, so exact
// raw values are compared. The first sum is a 3-4-5 triangle, 327680 being 5.0.
TEST(SimGeometry, AddPolarAndPolarFromTo) {
  struct AddCase {
    int h1;
    std::int32_t l1;
    int h2;
    std::int32_t l2;
    int heading;
    std::int32_t length;
  };
  const AddCase adds[] = {
      {0, ToFixed(3), 256, ToFixed(4), 151, 327680},
      {600, ToFixed(5), 700, ToFixed(2), 627, 440848},
      {100, ToFixed(7), 900, ToFixed(3), 39, 532416},
  };
  for (const AddCase& c : adds) {
    game::RinkPolar out;
    game::AddPolar(out, c.h1, c.l1, c.h2, c.l2);
    EXPECT_EQ(out.heading, c.heading) << c.h1 << "+" << c.h2;
    EXPECT_EQ(out.length, c.length) << c.h1 << "+" << c.h2;
  }

  struct FromTo {
    int x1, y1, x2, y2;
    int heading;
    std::int32_t distance;
  };
  const FromTo cases[] = {
      {0, 0, 1, 1, 128, 81920},     {0, 0, -3, 1, 459, 212992},          {0, 0, -2, -5, 705, 360448},
      {0, 0, 4, -1, 984, 278528},   {10, 10, 10, -20, 768, 1966080},     {0, 0, 0, 0, 0, 0},
  };
  for (const FromTo& c : cases) {
    game::RinkPolar out;
    game::PolarFromTo(out, ToFixed(c.x1), ToFixed(c.y1), ToFixed(c.x2), ToFixed(c.y2));
    EXPECT_EQ(out.heading, c.heading);
    EXPECT_EQ(out.length, c.distance);
    // Starts at a value no row expects, so the row with coincident points shows that heading 0 is
    // really written.
    std::uint16_t h = 999;
    game::HeadingTo(h, ToFixed(c.x1), ToFixed(c.y1), ToFixed(c.x2), ToFixed(c.y2));
    EXPECT_EQ(h, c.heading);
    std::int32_t d = -1;
    EXPECT_EQ(game::DistanceTo(d, ToFixed(c.x1), ToFixed(c.y1), ToFixed(c.x2), ToFixed(c.y2)), c.distance);
    EXPECT_EQ(d, c.distance);
  }
}

class SimGeometryZones : public ::testing::Test {
 protected:
  // Half width, half length, the lines at 8600, 6000 and 2800, and half the goal mouth, in whole
  // units.
  game::RinkGeometry rink{4900, 10000, 8600, 6000, 2800, 600};
};

TEST_F(SimGeometryZones, StoredRectanglesAndCentres) {
  // A third of the full 9800, truncated. Half of it, 1633, is the lane edge used below.
  EXPECT_EQ(rink.middle_lane_width, 3266);
  EXPECT_EQ(rink.mouth_width, 1200);
  const game::RinkZone& z0 = game::g_RinkZones[0];
  EXPECT_EQ((std::array<int, 4>{z0.x1, z0.y1, z0.x2, z0.y2}), (std::array<int, 4>{-4900, -8600, -600, -10000}));
  const game::RinkZone& z23 = game::g_RinkZones[23];
  EXPECT_EQ((std::array<int, 4>{z23.x1, z23.y1, z23.x2, z23.y2}), (std::array<int, 4>{600, 10000, 4900, 8600}));

  const int band_y[9] = {-10000, -8600, -6000, -2800, 0, 2800, 6000, 8600, 10000};
  for (int n = 0; n < game::kRinkZoneCount; ++n) {
    const game::RinkZone& z = game::g_RinkZones[n];
    // Zone 16, for example, is band 5, lane 1: y from 2800 to 6000, x from -1633 to 1633.
    const int band = n / 3, lane = n % 3;
    // The two bands behind the goal lines are split at the goal mouth instead of into thirds.
    const int w = (band == 0 || band == 7) ? 600 : 1633;
    const int lane_x[4] = {-4900, -w, w, 4900};
    EXPECT_EQ(z.x1, lane_x[lane]) << n;
    EXPECT_EQ(z.x2, lane_x[lane + 1]) << n;
    EXPECT_LT(z.x1, z.x2) << n;
    // Every band stores its upper edge first: nearer centre on -y, farther on +y.
    EXPECT_EQ(z.y1, band_y[band + 1]) << n;
    EXPECT_EQ(z.y2, band_y[band]) << n;
    EXPECT_EQ(z.centre_x, (z.x1 + z.x2) / 2) << n;
    EXPECT_EQ(z.centre_y, (z.y1 + z.y2) / 2) << n;
  }
  // Signed division truncates toward zero: (-1633 + 1633) / 2 and (-4900 - 600) / 2.
  EXPECT_EQ(game::g_RinkZones[0].centre_x, -2750);
  EXPECT_EQ(game::g_RinkZones[0].centre_y, -9300);
  // (1633 + 4900) / 2 = 3266.5 loses its half.
  EXPECT_EQ(game::g_RinkZones[5].centre_x, 3266);
  EXPECT_EQ(game::g_RinkZones[5].centre_y, -7300);
}

TEST_F(SimGeometryZones, ZoneLookupIsBounded) {
  EXPECT_EQ(game::FindRinkZone(0), &game::g_RinkZones[0]);
  EXPECT_EQ(game::FindRinkZone(23), &game::g_RinkZones[23]);
  // An index outside 0..23 yields null, so a caller has to check before using the zone.
  for (int bad : {-1, 24, 255, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    EXPECT_EQ(game::FindRinkZone(bad), nullptr) << bad;
  }
}

TEST_F(SimGeometryZones, ClassifyBandAndLaneEdges) {
  struct Case {
    std::int32_t x, y;
    int zone;
  };
  const std::int32_t one = 1;  // one raw unit
  // Bands and lanes include their lower edge and exclude their upper one on both halves of the
  // rink: -2800 belongs to zone 10, one raw unit less to zone 7, while 2800 already belongs to
  // zone 16.
  const Case cases[] = {
      // The stated points.
      {0, 0, 13},
      {ToFixed(-4900), ToFixed(-10000), 0},
      {0, ToFixed(8600), 22},
      // Band edges along y, in the middle lane; "on" an edge follows the rules.
      {0, -one, 10},
      {0, ToFixed(2800) - one, 13},
      {0, ToFixed(2800), 16},
      {0, ToFixed(6000) - one, 16},
      {0, ToFixed(6000), 19},
      {0, ToFixed(8600) - one, 19},
      {0, ToFixed(-2800), 10},
      {0, ToFixed(-2800) - one, 7},
      {0, ToFixed(-6000), 7},
      {0, ToFixed(-6000) - one, 4},
      {0, ToFixed(-8600), 4},
      {0, ToFixed(-8600) - one, 1},
      // Lane edges of an ordinary band: x = w is lane 2, x = -w is lane 1.
      {ToFixed(1633), ToFixed(100), 14},
      {ToFixed(1633) - one, ToFixed(100), 13},
      {ToFixed(-1633), ToFixed(100), 13},
      {ToFixed(-1633) - one, ToFixed(100), 12},
      // ... and of the goal-mouth bands behind the goal lines.
      {ToFixed(600), ToFixed(9000), 23},
      {ToFixed(600) - one, ToFixed(9000), 22},
      {ToFixed(-600), ToFixed(-9000), 1},
      {ToFixed(-600) - one, ToFixed(-9000), 0},
      {ToFixed(1000), ToFixed(-9000), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(rink.Classify(c.x, c.y), c.zone) << c.x << ", " << c.y;
}

// The result is 0 for no meeting, 1 for a single point and 2 for a collinear overlap. Halves round
// away from zero: 1.5 becomes 2 and -2.5 becomes -3. Products need more than 32 bits, as 3000000 *
// 1000000 does.
TEST(SimGeometry, SegmentIntersect) {
  struct Case {
    const char* name;
    game::SegmentPair s;
    int result;
    std::int32_t meet_x, meet_y;
  };
  // Marks a meeting point that must stay unwritten, as it does for results 0 and 2.
  constexpr std::int32_t kUnset = 12345;
  const Case cases[] = {
      {"crossing", {0, 0, 10, 10, 0, 10, 10, 0, kUnset, kUnset}, 1, 5, 5},
      {"rounds half away from zero", {0, 0, 10, 3, 0, 3, 10, 0, kUnset, kUnset}, 1, 5, 2},
      {"negative meeting point", {-7, 0, 3, -5, -7, -6, 3, 1, kUnset, kUnset}, 1, -2, -3},
      {"touching at an end point", {0, 0, 10, 0, 10, 0, 10, 10, kUnset, kUnset}, 1, 10, 0},
      {"collinear overlap", {0, 0, 10, 0, 5, 0, 15, 0, kUnset, kUnset}, 2, kUnset, kUnset},
      {"bounding boxes apart", {0, 0, 1, 1, 5, 5, 6, 7, kUnset, kUnset}, 0, kUnset, kUnset},
      {"parallel, boxes overlapping", {0, 0, 10, 10, 0, 1, 10, 11, kUnset, kUnset}, 0, kUnset, kUnset},
      {"lines cross beyond a segment", {0, 0, 3, 3, 8, 0, 2, 6, kUnset, kUnset}, 0, kUnset, kUnset},
      {"products beyond 32 bits",
       {0, 0, 3000000, 1000000, 0, 1000000, 3000000, 0, kUnset, kUnset}, 1, 1500000, 500000},
  };
  for (const Case& c : cases) {
    // The call writes the meeting point into its argument, so it works on a copy of the constant
    // row.
    game::SegmentPair s = c.s;
    EXPECT_EQ(game::SegmentIntersect(s), c.result) << c.name;
    EXPECT_EQ(s.meet_x, c.meet_x) << c.name;
    EXPECT_EQ(s.meet_y, c.meet_y) << c.name;
  }
}

}  // namespace
