/*
 * Holds the rink's plane geometry: polar vector sums, segment intersection and the division of the
 * ice into numbered zones. Building a RinkGeometry fills the shared g_RinkZones table, and
 * Classify maps a position to an index into it, using the same band and lane edges. FindRinkZone
 * turns such an index back into a zone, so a geometry has to be built before the table means
 * anything.
 */
#include "game/rink.h"

#include "core/fixed_math.h"

namespace game {

// Rewritten by every RinkGeometry constructed, so it matches the one built last.
RinkZone g_RinkZones[kRinkZoneCount];
RinkGeometry* g_RinkGeometry = nullptr;

void PolarToVector(RinkVector& out, std::int32_t heading, std::int32_t length) {
  out = PolarVector(heading, length);
}

namespace {
std::int16_t HalfUnits(std::int32_t length) {
  // Goes from 16.16 to half units, rounding up only from three quarters of a step: 10.0 gives 20,
  // while lengths below 0.375 give 0 and vanish from a sum. The result must fit 16 bits, so
  // lengths have to stay under about 16384.0.
  return static_cast<std::int16_t>((static_cast<std::int64_t>(length) + 0x2000) >> 15);
}
}  // namespace

void AddPolar(RinkPolar& out, std::int32_t heading1, std::int32_t length1, std::int32_t heading2,
              std::int32_t length2) {
  const std::int16_t l1 = HalfUnits(length1);
  const std::int16_t l2 = HalfUnits(length2);
  const core::MathTables& tables = core::GetMathTables();
  // The cosine is read as the sine a quarter turn (256) on, so heading 0 points along +x and 256
  // along +y. Both sums are in doubled units, which the final shift of the length undoes.
  const std::int32_t x = SinTimes(tables, heading1 + 256, l1) + SinTimes(tables, heading2 + 256, l2);
  const std::int32_t y = SinTimes(tables, heading1, l1) + SinTimes(tables, heading2, l2);
  out.heading = HeadingFromAngle16(core::FixedAtan2(x, y));
  out.length = core::FastLength2D(x, y) >> 1;
}

bool BeyondLine(std::int32_t value, std::int32_t limit, std::int16_t mirrored) {
  // The test is strict: with a limit of 100 mirrored, -101 is beyond and -100 is not.
  return mirrored != 0 ? value < -limit : value > limit;
}

// Each axis is clamped by itself, so the bound is a plain rectangle, corners included.
void ClampToRink(std::int32_t& x, std::int32_t& y) {
  constexpr std::int32_t kX = ToFixed(4900);
  constexpr std::int32_t kY = ToFixed(10000);
  if (x < -kX) x = -kX;
  if (x > kX) x = kX;
  if (y < -kY) y = -kY;
  if (y > kY) y = kY;
}

namespace {
// Rejects on one axis when the two segments' extents do not overlap.
bool ExtentsApart(std::int64_t a1, std::int64_t a2, std::int64_t b1, std::int64_t b2) {
  // The two differences are taken in opposite directions, so a positive d_b means b1 is the upper
  // end. Extents that merely touch still overlap.
  const std::int64_t d_a = a2 - a1;
  const std::int64_t d_b = b1 - b2;
  const std::int64_t a_lo = d_a < 0 ? a2 : a1;
  const std::int64_t a_hi = d_a < 0 ? a1 : a2;
  if (d_b > 0) return a_hi < b2 || b1 < a_lo;
  return a_hi < b1 || b2 < a_lo;
}

// Rounded quotient: half the denominator, signed like the numerator, is added first.
std::int64_t RoundedQuotient(std::int64_t num, std::int64_t den) {
  // Halves round away from zero: 7 / 2 gives 4 and -7 / 2 gives -4. The denominator must not be
  // zero.
  const bool same_signs = (num < 0) == (den < 0);
  const std::int64_t offset = same_signs ? den / 2 : -den / 2;
  return (num + offset) / den;
}
}  // namespace

// Finds how far along each segment the lines cross as fractions d/f and e/f, and checks both lie
// in 0 to 1 without dividing. For (0,0)-(10,0) against (4,-5)-(4,5), d is 40, e is 50 and f is
// 100, so they meet at x 4. Shared end points count as meeting; meet_x and meet_y are written only
// when the segments meet.
int SegmentIntersect(SegmentPair& s) {
  if (ExtentsApart(s.x1, s.x2, s.x3, s.x4)) return kSegmentsApart;
  if (ExtentsApart(s.y1, s.y2, s.y3, s.y4)) return kSegmentsApart;

  const std::int64_t ax = std::int64_t{s.x2} - s.x1;
  const std::int64_t ay = std::int64_t{s.y2} - s.y1;
  const std::int64_t bx = std::int64_t{s.x3} - s.x4;
  const std::int64_t by = std::int64_t{s.y3} - s.y4;
  const std::int64_t cx = std::int64_t{s.x1} - s.x3;
  const std::int64_t cy = std::int64_t{s.y1} - s.y3;

  const std::int64_t d = by * cx - bx * cy;  // alpha numerator
  const std::int64_t f = ay * bx - ax * by;  // common denominator
  if (f > 0) {
    if (d < 0 || d > f) return kSegmentsApart;
  } else if (d > 0 || d < f) {
    return kSegmentsApart;
  }
  const std::int64_t e = ax * cy - ay * cx;  // beta numerator
  if (f > 0) {
    if (e < 0 || e > f) return kSegmentsApart;
  } else if (e > 0 || e < f) {
    return kSegmentsApart;
  }
  // With f at 0 the tests above let through only d and e of 0, so parallel segments on separate
  // lines are already gone. This return also keeps the divisions below from dividing by zero.
  if (f == 0) return kSegmentsCollinear;

  // Three coordinate differences are multiplied here, so inputs should be whole units; large 16.16
  // values could overflow even 64 bits.
  s.meet_x = static_cast<std::int32_t>(s.x1 + RoundedQuotient(d * ax, f));
  s.meet_y = static_cast<std::int32_t>(s.y1 + RoundedQuotient(d * ay, f));
  return kSegmentsMeet;
}

const RinkZone* FindRinkZone(std::int32_t zone) {
  if (zone < 0 || zone >= kRinkZoneCount) return nullptr;
  return &g_RinkZones[zone];
}

RinkGeometry::RinkGeometry(std::int16_t half_width_in, std::int16_t half_length_in, std::int16_t goal_line_in,
                           std::int16_t attack_band_in, std::int16_t blue_line_in,
                           std::int16_t mouth_half_width_in)
    : half_width(half_width_in),
      half_length(half_length_in),
      goal_line(goal_line_in),
      attack_band(attack_band_in),
      blue_line(blue_line_in),
      mouth_half_width(mouth_half_width_in),
      middle_lane_width(static_cast<std::int16_t>((2 * half_width_in) / 3)),
      mouth_width(static_cast<std::int16_t>(2 * mouth_half_width_in)) {
  // Band edges along y, from the -y end board to the +y one.
  const std::int16_t edges[9] = {
      static_cast<std::int16_t>(-half_length), static_cast<std::int16_t>(-goal_line),
      static_cast<std::int16_t>(-attack_band), static_cast<std::int16_t>(-blue_line),
      0, blue_line, attack_band, goal_line, half_length};
  // A half width of 3000 gives a middle lane of 2000 and a lane_half of 1000, so the three lanes
  // are equally wide.
  const std::int16_t lane_half = static_cast<std::int16_t>(middle_lane_width / 2);
  for (int band = 0; band < 8; ++band) {
    // Behind the goal lines the middle lane narrows to the goal mouth; Classify makes the same
    // choice and must change with it.
    const std::int16_t w = (band == 0 || band == 7) ? mouth_half_width : lane_half;
    const std::int16_t lane_x[4] = {static_cast<std::int16_t>(-half_width), static_cast<std::int16_t>(-w), w,
                                    half_width};
    // y1 is the band's upper edge: nearer centre ice on the -y side, farther on the +y side.
    const std::int16_t y1 = edges[band + 1];
    const std::int16_t y2 = edges[band];
    for (int lane = 0; lane < 3; ++lane) {
      RinkZone& z = g_RinkZones[3 * band + lane];
      z.x1 = lane_x[lane];
      z.x2 = lane_x[lane + 1];
      z.y1 = y1;
      z.y2 = y2;
      z.centre_x = static_cast<std::int16_t>((z.x1 + z.x2) / 2);
      z.centre_y = static_cast<std::int16_t>((z.y1 + z.y2) / 2);
    }
  }
}

// The outer bands and lanes have no outer limit, so a point off the ice still gets a zone from 0
// to 23. Centre ice (0, 0) is band 4, lane 1, zone 13.
int RinkGeometry::Classify(std::int32_t x, std::int32_t y) const {
  const auto f = [](std::int16_t v) { return ToFixed(v); };
  int band;
  if (y >= 0) {
    if (y >= f(goal_line)) band = 7;
    else if (y < f(blue_line)) band = 4;
    else if (y < f(attack_band)) band = 5;
    else band = 6;
  } else {
    // Edges are not mirrored exactly: y at +blue_line falls in band 5, outside the line, but at
    // -blue_line in band 3, inside it.
    if (y >= -f(blue_line)) band = 3;
    else if (y >= -f(attack_band)) band = 2;
    else if (y < -f(goal_line)) band = 0;
    else band = 1;
  }
  const std::int32_t w = f((band == 0 || band == 7) ? mouth_half_width : static_cast<std::int16_t>(middle_lane_width / 2));
  const int lane = x < -w ? 0 : (x < w ? 1 : 2);
  return 3 * band + lane;
}

}  // namespace game
