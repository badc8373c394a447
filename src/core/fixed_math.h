#pragma once
// Numeric toolbox of the core: 16.16 fixed-point division, roots and lengths,
// table-driven sine, arc tangent and arc cosine on 16-bit angles (65536 per turn,
// 0 along +x, growing towards +y), and a few float 3-vector routines.
// Every routine is pure and may run on any thread.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace core {

// About 1 / v in 16.16: (0x7FFFFFFF / v) * 2, or 0x7FFFFFFF for 0.
std::int32_t FixedReciprocal(std::int32_t v);
// Angle 0..32768 whose cosine is c (16.16, clamped to -1.0..1.0).
std::int32_t FixedAcos(std::int32_t c);
// FixedAcos of a float cosine (clamped to -1.0..1.0).
std::int32_t AcosToAngle(float c);
// floor(sqrt(v)) for every unsigned 32-bit v.
std::uint32_t IntSqrt(std::uint32_t v);
std::int32_t Length2D(std::int32_t x, std::int32_t y);
std::int32_t Length3D(std::int32_t x, std::int32_t y, std::int32_t z);
// Rough length from the square-root table.
std::int32_t FastLength2D(std::int32_t x, std::int32_t y);

struct Spherical {
  std::int32_t radius;
  std::int32_t azimuth;
  std::int32_t polar;
};
struct FixedVec3 {
  std::int32_t x, y, z;
};
void SphericalToCartesian(const Spherical& in, FixedVec3& out);

// Float sine of a 16-bit angle from the float sine table.
float FastSin(std::int32_t angle);
// Square root with a 7-bit mantissa (0.0 gives about 2^-64).
float FastSqrtf(float v);
float Length2Df(float x, float y);
float Length3Df(float x, float y, float z);

struct Vec3f {
  float x, y, z;
};
float Vec3Dot(const Vec3f& a, const Vec3f& b);
void Vec3Cross(Vec3f& out, const Vec3f& a, const Vec3f& b);
void Vec3Scale(Vec3f& out, const Vec3f& v, float s);
float Vec3Distance(const Vec3f& a, const Vec3f& b);
// out = v / |v|; a length of exactly 0.0 gives (1, 0, 0). Returns out.
Vec3f& Vec3Normalize(Vec3f& out, const Vec3f& v);

// Float to integer in the calling thread's current rounding mode (the game
// thread runs with truncation), without touching the mode.
inline std::int32_t FastFloatToInt(float value) { return static_cast<std::int32_t>(std::lrintf(value)); }

// The turn from 16-bit angle a to b the shorter way round, as a float: b - a read as
// a signed 16-bit number. Interpolating along it never spins through the far side.
inline float Signed16(std::uint16_t a, std::uint16_t b) {
  return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a)));
}

// The computed tables, exposed for tests and the benchmarks.
struct MathTables {
  std::uint16_t sqrt_table[256];
  std::int32_t fixed_sine[257];
  // FixedSin at every 64th angle, the sines of the simulation's 1,024 headings.
  std::int32_t heading_sine[1024];
  float float_sine[1025];
  float float_step[64];
  std::int16_t asin_table[257];
  std::uint16_t asin_slope[257];
  std::int32_t atan_a1[64], atan_s1[64];
  std::int32_t atan_a2[32], atan_s2[32];
  std::int32_t atan_a3[16], atan_s3[16];
  std::uint8_t sqrt_mantissa[256];
};
namespace detail {
MathTables BuildMathTables();
inline std::uint32_t Magnitude(std::int32_t v) {
  return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}
// The same by the sign mask, for the arc tangent, where the compiler would otherwise
// branch on the sign (elsewhere the plain form is as fast, or faster).
inline std::uint32_t MagnitudeByMask(std::int32_t v) {
  const auto sign = static_cast<std::uint32_t>(v >> 31);
  return (static_cast<std::uint32_t>(v) ^ sign) - sign;
}
}  // namespace detail
// Built on first use (thread-safe), one copy for the program.
inline const MathTables& GetMathTables() {
  static const MathTables tables = detail::BuildMathTables();
  return tables;
}

// The routines every simulated frame runs many times over are defined here, so the
// callers' compiler can fold them in.

// 16.16 a / b. A divisor that shifts down to 0 saturates to +-0x7FFFFFFF (0 for 0 / 0).
// Signs and the saturation are selects, not branches: the arc tangents of moving
// players divide numbers of every sign, which a branch predictor keeps guessing wrong.
inline std::int32_t FixedDiv(std::int32_t a, std::int32_t b) {
  const std::uint32_t negative = static_cast<std::uint32_t>((a ^ b) >> 31);  // all ones when the signs differ
  std::uint32_t num = detail::Magnitude(a), den = detail::Magnitude(b);
  // The numerator moves up two bits at a time while its top three bits are clear, at
  // most 16 bits in all: the count of its leading zeros gives the steps at once (a
  // numerator of 0 counts like 1, which also moves it the whole 16).
  const int shifted = std::min(16, 2 * ((std::countl_zero(num | 1u) - 1) / 2));
  num <<= shifted;
  den >>= (16 - shifted);
  const bool saturated = den == 0;
  const std::uint32_t q = num / (den | static_cast<std::uint32_t>(saturated));
  const std::uint32_t magnitude = saturated ? (a == 0 ? 0u : 0x7FFFFFFFu) : q;
  return static_cast<std::int32_t>((magnitude ^ negative) - negative);
}

namespace detail {
// The arc tangent of a ratio of 8.0 and more (steep directions, a few in a hundred).
inline std::int32_t AtanOfSteepMagnitude(const MathTables& t, std::uint32_t a) {
  if (a < 0x200000u) {
    const std::uint32_t i = a >> 16, f = a & 0xFFFF;
    return t.atan_a2[i] + static_cast<std::int32_t>((static_cast<std::uint64_t>(t.atan_s2[i]) * f) >> 22);
  }
  if (a < 0x1000000u) {
    const std::uint32_t i = a >> 20, f = (a >> 4) & 0xFFFF;
    return t.atan_a3[i] + static_cast<std::int32_t>((static_cast<std::uint64_t>(t.atan_s3[i]) * f) >> 23);
  }
  if (a < 0x4000000u) return 16330 + static_cast<std::int32_t>(((a >> 18) * 54) >> 8);
  return 16384;
}
}  // namespace detail

// Angle (-16384..16384) whose tangent is the 16.16 ratio r.
inline std::int32_t FixedAtan(std::int32_t r) {
  const MathTables& t = GetMathTables();
  const std::uint32_t a = detail::Magnitude(r);
  std::int32_t angle;
  if (a < 0x80000u) [[likely]] {
    const std::uint32_t i = a >> 13, f = a & 0x1FFF;
    angle = t.atan_a1[i] + static_cast<std::int32_t>((static_cast<std::uint32_t>(t.atan_s1[i]) * f) >> 18);
  } else {
    angle = detail::AtanOfSteepMagnitude(t, a);
  }
  const std::int32_t sign = r >> 31;  // all ones for a negative ratio
  return (angle ^ sign) - sign;
}

// Direction angle of (x, y), -32768..32768; the zero vector gives 0.
inline std::int32_t FixedAtan2(std::int32_t x, std::int32_t y) {
  const std::int32_t t = FixedAtan(FixedDiv(static_cast<std::int32_t>(detail::MagnitudeByMask(y)),
                                            static_cast<std::int32_t>(detail::MagnitudeByMask(x))));
  // Quadrants by masks, not branches: t, -t, 32768 - t, t - 32768.
  const std::int32_t below = y >> 31, behind = x >> 31;  // all ones for y < 0, x < 0
  const std::int32_t s = (t ^ below) - below;
  const std::int32_t half_turn = (32768 ^ below) - below;
  return s + ((half_turn - 2 * s) & behind);
}

// 16.16 sine of a 16-bit angle (only the low 16 bits count).
inline std::int32_t FixedSin(std::int32_t angle) {
  const MathTables& t = GetMathTables();
  const std::uint32_t i = (static_cast<std::uint32_t>(angle) >> 8) & 0xFF;
  const std::int32_t f = angle & 0xFF;
  return t.fixed_sine[i] + (((t.fixed_sine[i + 1] - t.fixed_sine[i]) * f) >> 8);
}

// max(|x|, |y|) + min(|x|, |y|) / 4.
// The larger and smaller come from a mask, not a branch: among moving players which of
// the two is larger is a coin toss the branch predictor keeps losing.
inline std::int32_t ApproxDistance2D(std::int32_t x, std::int32_t y) {
  const std::uint32_t ax = detail::Magnitude(x), ay = detail::Magnitude(y);
  const std::uint32_t swap = (ax ^ ay) & (0u - static_cast<std::uint32_t>(ax < ay));
  return static_cast<std::int32_t>((ax ^ swap) + ((ay ^ swap) >> 2));
}

}  // namespace core
