#pragma once
// Rink coordinates and headings of the simulation, all in integer maths.
//
// Positions, distances and speeds are signed 16.16 rink units. The origin is centre
// ice: x runs across the rink (side boards at +-4900), y along it (end boards at
// +-10000), z is the height above the ice. A heading is a 10-bit angle: 0 along +x,
// 256 along +y, 512 along -x, 768 along -y. The core maths works in 16-bit angles
// (65536 per turn), so conversions between the two live here too.
#include <cstdint>

#include "core/fixed_math.h"

namespace game {

constexpr std::int32_t kFixedOne = 0x10000;
constexpr std::int32_t ToFixed(std::int32_t whole) { return whole * kFixedOne; }

// Whole rink units of a 16.16 value, rounded quarter-up: a quarter unit is added
// before the fraction is dropped. Board tests, render positions and snapshots all use
// this rounding.
constexpr std::int32_t QuarterUpToWholeUnits(std::int32_t v) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(v) + 0x4000) >> 16);
}

// Whole rink units of a 16.16 value with the fraction dropped (towards minus infinity).
constexpr std::int32_t FloorToWholeUnits(std::int32_t v) { return v >> 16; }

constexpr std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }

constexpr std::uint16_t kHeadingMask = 0x3FF;
constexpr std::uint16_t MaskHeading(std::int32_t h) { return static_cast<std::uint16_t>(h & kHeadingMask); }
// A 16-bit core angle (negative ones first wrapped by a full turn) as a heading.
constexpr std::uint16_t HeadingFromAngle16(std::int32_t angle) {
  return MaskHeading((angle < 0 ? angle + 65536 : angle) >> 6);
}
constexpr std::int32_t Angle16FromHeading(std::int32_t heading) { return heading * 64; }

struct RinkVector {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A heading with a 16.16 length (or distance).
struct RinkPolar {
  std::uint16_t heading = 0;
  std::int32_t length = 0;
};

// Sine of the heading times an integer scale, as 16.16. (This and the point-to-point
// measures below run many times a frame, so they are defined here to be folded in.)
// A heading's sine is FixedSin of its 16-bit angle, read from the table of the 1,024.
inline std::int32_t SinTimes(const core::MathTables& tables, std::int32_t heading, std::int16_t scale) {
  // 64-bit product: a sine of -1.0 times a scale of -32768 would pass 2^31.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(tables.heading_sine[heading & kHeadingMask]) * scale);
}
inline std::int32_t SinTimes(std::int16_t heading, std::int16_t scale) {
  return SinTimes(core::GetMathTables(), heading, scale);
}
// Displacement of a 16.16 length along a heading, quantised to whole units of length.
// The value form is folded into the actors' moves: read back from PolarToVector's
// out-parameter, its two 4-byte results were loaded as one 8-byte word, which waited for
// both stores to settle on every move.
inline RinkVector PolarVector(std::int32_t heading, std::int32_t length) {
  const core::MathTables& tables = core::GetMathTables();
  const auto whole = static_cast<std::int16_t>(QuarterUpToWholeUnits(length));
  return RinkVector{SinTimes(tables, heading + 256, whole), SinTimes(tables, heading, whole)};
}
void PolarToVector(RinkVector& out, std::int32_t heading, std::int32_t length);
// Sum of two polar vectors, worked in half units.
void AddPolar(RinkPolar& out, std::int32_t heading1, std::int32_t length1, std::int32_t heading2,
              std::int32_t length2);
// Heading and rough distance from point 1 to point 2.
inline void PolarFromTo(RinkPolar& out, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int32_t dx = x2 - x1;
  const std::int32_t dy = y2 - y1;
  out.heading = HeadingFromAngle16(core::FixedAtan2(dx, dy));
  out.length = core::ApproxDistance2D(dx, dy);
}
inline std::int32_t DistanceTo(std::int32_t& out, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  out = core::ApproxDistance2D(x2 - x1, y2 - y1);
  return out;
}
inline void HeadingTo(std::uint16_t& out, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  out = HeadingFromAngle16(core::FixedAtan2(x2 - x1, y2 - y1));
}
// Signed turn from one heading to another, -511..512 (positive toward larger headings).
// The wrap is worked out by comparisons, not branches: which way players turn has no
// pattern a branch predictor could learn.
inline std::int32_t AngleDelta(std::int32_t from, std::int32_t to) {
  const std::int32_t d = static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
  return d - 1024 * static_cast<std::int32_t>(d > 512) + 1024 * static_cast<std::int32_t>(d <= -512);
}
// value > limit, or value < -limit when mirrored: one test serves both ends of the rink.
bool BeyondLine(std::int32_t value, std::int32_t limit, std::int16_t mirrored);
void ClampToRink(std::int32_t& x, std::int32_t& y);

// Two segments in whole units and the room for their meeting point.
struct SegmentPair {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int32_t x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  std::int32_t meet_x = 0, meet_y = 0;
};
enum SegmentResult : int { kSegmentsApart = 0, kSegmentsMeet = 1, kSegmentsCollinear = 2 };
// Integer line-segment intersection with bounding-box rejection first. Products are
// formed in 64 bits, so any 32-bit coordinates are safe.
int SegmentIntersect(SegmentPair& segments);

// One of the 24 rink zones: a rectangle and its centre, in whole units.
struct RinkZone {
  std::int16_t x1, y1, x2, y2;
  std::int16_t centre_x, centre_y;
};
constexpr int kRinkZoneCount = 24;
extern RinkZone g_RinkZones[kRinkZoneCount];
// The zone of a zone number, or null for a number outside 0..23 (numbers may come from data).
const RinkZone* FindRinkZone(std::int32_t zone);

class RinkGeometry {
 public:
  RinkGeometry(std::int16_t half_width, std::int16_t half_length, std::int16_t goal_line,
               std::int16_t attack_band, std::int16_t blue_line, std::int16_t mouth_half_width);
  // Zone 0..23 of a 16.16 point: eight bands along y, three lanes across.
  int Classify(std::int32_t x, std::int32_t y) const;

  std::int16_t half_width;
  std::int16_t half_length;
  std::int16_t goal_line;
  std::int16_t attack_band;
  std::int16_t blue_line;
  std::int16_t mouth_half_width;
  std::int16_t middle_lane_width;
  std::int16_t mouth_width;
};

// The match's rink, created by the game controller (null outside a match).
extern RinkGeometry* g_RinkGeometry;

}  // namespace game
