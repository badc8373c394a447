/*
 * Computes the lookup tables in long double and answers arc cosine, float sine, rough roots and
 * lengths from them or by integer arithmetic. The interpolating routines split an angle or cosine
 * into index and fraction, so a table's scale here and the shift in its reader must change
 * together. The fixed-point lengths shrink their components until the squares fit 32 bits, then
 * shift the root back up.
 */
#include "core/fixed_math.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace core {
namespace {

// Results that are exact in mathematics (sin of a quarter turn, atan(1) in
// angle units, asin(1)) come out of long double a hair below the integer;
// snap those before flooring so 16384 does not become 16383.
long double Snap(long double x) {
  long double r = std::round(x);
  return std::fabs(x - r) < 1e-9L ? r : x;
}
long double FloorExact(long double x) { return std::floor(Snap(x)); }
// Cutting towards zero makes the negative half of the sine mirror the positive; flooring would sit
// one lower.
long double TruncExact(long double x) { return std::trunc(Snap(x)); }

}  // namespace

MathTables detail::BuildMathTables() {
  MathTables t{};
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double k = 65536.0L / (2.0L * pi);  // angle units per radian
  for (int i = 0; i < 256; ++i) t.sqrt_table[i] = static_cast<std::uint16_t>(FloorExact(4096.0L * std::sqrt(static_cast<long double>(i))));
  for (int i = 0; i < 256; ++i) t.fixed_sine[i] = static_cast<std::int32_t>(TruncExact(std::sin(2.0L * pi * i / 256.0L) * 65536.0L));
  t.fixed_sine[256] = 0;
  // Needs fixed_sine complete, as the last heading reads its entry 256. Heading 1 is angle 64:
  // index 0, fraction 64, so (1608 * 64) >> 8 = 402.
  for (int h = 0; h < 1024; ++h) {
    const int i = (h * 64) >> 8, f = (h * 64) & 0xFF;
    t.heading_sine[h] = t.fixed_sine[i] + (((t.fixed_sine[i + 1] - t.fixed_sine[i]) * f) >> 8);
  }
  for (int i = 0; i < 1024; ++i) t.float_sine[i] = static_cast<float>(Snap(std::sin(2.0L * pi * i / 1024.0L)));
  t.float_sine[1024] = 0.0f;
  for (int i = 0; i < 64; ++i) t.float_step[i] = static_cast<float>(i) / 64.0f;
  for (int i = 0; i < 256; ++i) {
    long double a0 = std::asin(i / 256.0L), a1 = std::asin((i + 1) / 256.0L);
    t.asin_table[i] = static_cast<std::int16_t>(FloorExact(k * a0));
    // The factor 16 times the 256 steps of the fraction makes the 4096 that FixedAcos shifts out
    // by 12.
    t.asin_slope[i] = static_cast<std::uint16_t>(FloorExact(16.0L * k * (a1 - a0)));
  }
  // A cosine of exactly 1.0 lands here, with fraction 0.
  t.asin_table[256] = 16384;
  t.asin_slope[256] = 0;
  // The ratio steps grow with steepness: 1/8 up to 8, 1 up to 32, 16 up to 256. Slope factors 32,
  // 64 and 128 pair with the readers' shifts by 18, 22 and 23.
  for (int i = 0; i < 64; ++i) {
    long double a0 = std::atan(i / 8.0L), a1 = std::atan((i + 1) / 8.0L);
    t.atan_a1[i] = static_cast<std::int32_t>(FloorExact(k * a0));
    t.atan_s1[i] = static_cast<std::int32_t>(FloorExact(32.0L * k * (a1 - a0)));
  }
  for (int i = 0; i < 32; ++i) {
    long double a0 = std::atan(static_cast<long double>(i)), a1 = std::atan(i + 1.0L);
    t.atan_a2[i] = static_cast<std::int32_t>(FloorExact(k * a0));
    t.atan_s2[i] = static_cast<std::int32_t>(FloorExact(64.0L * k * (a1 - a0)));
  }
  for (int i = 0; i < 16; ++i) {
    long double a0 = std::atan(16.0L * i), a1 = std::atan(16.0L * (i + 1));
    t.atan_a3[i] = static_cast<std::int32_t>(FloorExact(k * a0));
    t.atan_s3[i] = static_cast<std::int32_t>(FloorExact(128.0L * k * (a1 - a0)));
  }
  // The index is the exponent's low bit above seven mantissa bits, so the upper half covers 2.0 to
  // 4.0. Entry 128 is 128 * (sqrt(2) - 1), floored to 53.
  for (int i = 0; i < 256; ++i) {
    long double x = i < 128 ? 1.0L + i / 128.0L : 2.0L * (1.0L + (i - 128) / 128.0L);
    t.sqrt_mantissa[i] = static_cast<std::uint8_t>(FloorExact(128.0L * (std::sqrt(x) - 1.0L)));
  }
  return t;
}

std::int32_t FixedReciprocal(std::int32_t v) {
  if (v == 0) return 0x7FFFFFFF;
  // Computed wide and wrapped: -1 would overflow a 32-bit product.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>((0x7FFFFFFFLL / v) * 2));
}

// Takes the arc sine of the magnitude from a quarter turn and mirrors it for negative cosines:
// 32768 (0.5) reads 5461 and gives 10923, -32768 gives 21845.
std::int32_t FixedAcos(std::int32_t c) {
  const MathTables& t = GetMathTables();
  c = std::clamp(c, -65536, 65536);
  const std::int32_t a = c < 0 ? -c : c;
  const std::int32_t i = a >> 8, f = a & 0xFF;
  const std::int32_t s = t.asin_table[i] + ((t.asin_slope[i] * f) >> 12);
  return c >= 0 ? 16384 - s : 16384 + s;
}

std::int32_t AcosToAngle(float c) {
  return FixedAcos(FastFloatToInt(std::clamp(c, -1.0f, 1.0f) * 65536.0f));
}

// Digit by digit: a step takes two bits of v and yields one of the root. For 10 the last two steps
// leave remainder 1 with root 1, then 6 against trial 5, so root 3.
std::uint32_t IntSqrt(std::uint32_t v) {
  std::uint32_t root = 0, rem = 0;
  for (int step = 0; step < 16; ++step) {
    rem = (rem << 2) | (v >> 30);
    v <<= 2;
    root <<= 1;
    const std::uint32_t trial = (root << 1) | 1;
    if (rem >= trial) {
      rem -= trial;
      root |= 1;
    }
  }
  return root;
}

std::int32_t Length2D(std::int32_t x, std::int32_t y) {
  std::int64_t ax = detail::Magnitude(x), ay = detail::Magnitude(y);
  int steps = 0;
  // A sum of at most 65535 keeps the squares within 32 bits. (300000, 400000) halves four times to
  // (18750, 25000), whose root 31250 shifted up by 4 is 500000.
  while (ax + ay > 65535) {
    ax >>= 1;
    ay >>= 1;
    ++steps;
  }
  return static_cast<std::int32_t>(IntSqrt(static_cast<std::uint32_t>(ax * ax + ay * ay)) << steps);
}

std::int32_t Length3D(std::int32_t x, std::int32_t y, std::int32_t z) {
  std::int64_t ax = detail::Magnitude(x), ay = detail::Magnitude(y), az = detail::Magnitude(z);
  int steps = 0;
  // Below 46340 the sum of squares stays under 2^31. Shifting by two bits saves rounds but drops
  // more low bits.
  while (ax + ay + az >= 46340) {
    ax >>= 2;
    ay >>= 2;
    az >>= 2;
    steps += 2;
  }
  return static_cast<std::int32_t>(IntSqrt(static_cast<std::uint32_t>(ax * ax + ay * ay + az * az)) << steps);
}

std::int32_t FastLength2D(std::int32_t x, std::int32_t y) {
  std::uint32_t ax = detail::Magnitude(x), ay = detail::Magnitude(y);
  // Both shift down four bits at a time until their sum fits 16 bits. The bit length of
  // the sum gives the number of steps, or one more than it: the two parts shifted apart
  // can lose a carry the sum keeps. Worked out without a loop, whose trip count the
  // lengths of moving players make unpredictable.
  const std::uint64_t sum = static_cast<std::uint64_t>(ax) + ay;
  const int bits = std::bit_width(sum);
  const int most = bits > 16 ? (bits - 13) / 4 : 0;
  const int fewer = most > 0 ? most - 1 : 0;
  // The lost carry: 0x8000F + 0x7FFF1 is 0x100000, 21 bits, so most is 2, yet one step leaves
  // 0x8000 + 0x7FFF = 65535, which fits.
  const bool fewer_fits = most > 0 && (ax >> (4 * fewer)) + (ay >> (4 * fewer)) <= 65535u;
  const int steps = fewer_fits ? fewer : most;
  ax >>= 4 * steps;
  ay >>= 4 * steps;
  int count = 28 - 4 * steps;
  std::uint32_t q = ax * ax + ay * ay;
  // Two bits at a time until q fits the table's eight: the bit length tells how many
  // steps (none for a q of eight bits or fewer).
  const int down = std::max(0, (static_cast<int>(std::bit_width(q)) - 7) / 2);
  // Dropping two bits of q halves its root, so the final shift shrinks by one. (300, 400): q
  // 250000 becomes 244 with down 5, and 63981 << 16 >> 23 gives 499.
  q >>= 2 * down;
  count -= down;
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(GetMathTables().sqrt_table[q]) << 16) >> count);
}

void SphericalToCartesian(const Spherical& in, FixedVec3& out) {
  // t is the radius projected onto the xy plane; polar is measured from +z. Adding 16384, a
  // quarter turn, turns the sine into a cosine. The products need 64 bits.
  const std::int64_t t = (static_cast<std::int64_t>(in.radius) * FixedSin(in.polar)) >> 16;
  out.x = static_cast<std::int32_t>((t * FixedSin(in.azimuth + 16384)) >> 16);
  out.y = static_cast<std::int32_t>((t * FixedSin(in.azimuth)) >> 16);
  out.z = static_cast<std::int32_t>((static_cast<std::int64_t>(in.radius) * FixedSin(in.polar + 16384)) >> 16);
}

float FastSin(std::int32_t angle) {
  const MathTables& t = GetMathTables();
  const std::uint32_t a = static_cast<std::uint32_t>(angle) & 0xFFFF;
  const std::uint32_t i = a >> 6, k = a & 63;
  return t.float_sine[i] + (t.float_sine[i + 1] - t.float_sine[i]) * t.float_step[k];
}

float FastSqrtf(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const std::int32_t e = static_cast<std::int32_t>((bits >> 23) & 0xFF) - 127;
  std::uint32_t m = bits & 0x7FFFFF;
  // An odd exponent leaves a factor of 2 under the root, which selects the table's upper half. For
  // 2.0 the index is 128 and half is 0: 1 + 53/128 = 1.4140625.
  if (e & 1) m |= 0x800000;
  const std::uint32_t i = m >> 16;
  const std::int32_t half = e >> 1;  // floor(e / 2)
  const std::uint32_t out = (static_cast<std::uint32_t>(half + 127) << 23) |
                            (static_cast<std::uint32_t>(GetMathTables().sqrt_mantissa[i]) << 16);
  return std::bit_cast<float>(out);
}

float Length2Df(float x, float y) { return std::sqrt(x * x + y * y); }
float Length3Df(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

float Vec3Dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Vec3Cross(Vec3f& out, const Vec3f& a, const Vec3f& b) {
  // Finished before out is written, so out may be a or b.
  const Vec3f r{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  out = r;
}

void Vec3Scale(Vec3f& out, const Vec3f& v, float s) { out = Vec3f{v.x * s, v.y * s, v.z * s}; }

float Vec3Distance(const Vec3f& a, const Vec3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return Length3Df(dx, dy, dz);
}

Vec3f& Vec3Normalize(Vec3f& out, const Vec3f& v) {
  const float len = Length3Df(v.x, v.y, v.z);
  if (len == 0.0f) {
    out = Vec3f{1.0f, 0.0f, 0.0f};
  } else {
    out = Vec3f{v.x / len, v.y / len, v.z / len};
  }
  return out;
}

}  // namespace core
