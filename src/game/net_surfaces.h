#pragma once
// The goal nets as the puck meets them: line segments in whole units relative to the
// middle of a net's goal line, each with its tangent heading and the 16.16 offset
// that pushes a stopped puck clear of it. The tables of the net at -8600 are written
// out; those of the net at +8600 are their mirror image about the goal line.
#include <array>
#include <cstdint>

namespace game {

struct NetSurface {
  std::int32_t from_x, from_y, to_x, to_y;
  std::int32_t tangent;
  std::int32_t offset_x, offset_y;
};

constexpr int kOuterNetSurfaces = 10;  // surface 0 is the goal mouth
constexpr int kInnerNetSurfaces = 4;   // the inside of the cage, surfaces 1 to 4

using OuterNetSurfaces = std::array<NetSurface, kOuterNetSurfaces>;
using InnerNetSurfaces = std::array<NetSurface, kInnerNetSurfaces>;

// The outside of the net at -8600, met by a puck with y < 0.
inline constexpr OuterNetSurfaces kOuterSurfacesLow = {{
    {501, 0, -501, 0, 0, 0, 262144},
    {-501, 0, -601, -202, 180, -234487, 117243},
    {-600, -198, -600, -372, 256, -262144, 0},
    {-602, -368, -448, -522, 384, -185335, -185335},
    {-451, -520, -195, -571, 480, -52428, -257097},
    {-197, -570, 197, -570, 512, 0, -262144},
    {195, -571, 451, -520, 544, 52428, -257097},
    {448, -522, 602, -368, 640, 185335, -185335},
    {600, -372, 600, -198, 768, 262144, 0},
    {601, -202, 501, 0, 844, 234487, 117243},
}};

// The inside of the net at -8600 (its surfaces 1 to 4), met only by a puck that has entered.
inline constexpr InnerNetSurfaces kInnerSurfacesLow = {{
    {-502, 2, -502, -174, 768, 262144, 0},
    {-504, -171, 0, -470, 976, 76642, 251002},
    {0, -470, 504, -171, 48, -76642, 251002},
    {502, -174, 502, 2, 256, -262144, 0},
}};

// The mirror image about the goal line: y coordinates and offsets negated, every
// tangent t turned into (512 - t) & 1023.
constexpr NetSurface MirrorNetSurface(const NetSurface& s) {
  return {s.from_x, -s.from_y, s.to_x, -s.to_y, (512 - s.tangent) & 1023, s.offset_x, -s.offset_y};
}

template <std::size_t N>
constexpr std::array<NetSurface, N> MirrorNetSurfaces(const std::array<NetSurface, N>& low) {
  std::array<NetSurface, N> high{};
  for (std::size_t i = 0; i < N; ++i) high[i] = MirrorNetSurface(low[i]);
  return high;
}

inline constexpr OuterNetSurfaces kOuterSurfacesHigh = MirrorNetSurfaces(kOuterSurfacesLow);
inline constexpr InnerNetSurfaces kInnerSurfacesHigh = MirrorNetSurfaces(kInnerSurfacesLow);

}  // namespace game
