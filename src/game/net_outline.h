#pragma once
// The outline skaters keep out of around each goal net: ten edges, relative to the
// net line of the end (y = -8450 or +8450), with the heading of travel along each
// edge and a push-out vector of length 4 units perpendicular to it. Row 10 repeats
// row 0 so that a range of edges can run past edge 9.
//
// Points are stored as halves of whole rink units: the net keep-out works in half
// units and uses them as they are, the net steering works in eighths and divides
// them by 4. Push-out vectors are 16.16 rink units.
#include <array>
#include <cstdint>

namespace game {

constexpr int kNetOutlineEdges = 10;
constexpr int kNetOutlineRows = kNetOutlineEdges + 1;
constexpr std::int32_t kNetLineY = 8450;

// Whether a point (whole units) is near enough to either net's outline for a frame's
// step to have carried it inside: from 120 in front of the net line to 1,080 behind
// it, and within 1,100 of the middle of the rink.
constexpr bool WithinReachOfNet(std::int32_t wx, std::int32_t wy) {
  const std::int32_t behind = (wy < 0 ? -wy : wy) - kNetLineY;
  return behind >= -120 && behind <= 1080 && (wx < 0 ? -wx : wx) < 1100;
}

struct NetOutlineEdge {
  std::int16_t x1, y1, x2, y2;  // half units, y relative to the net line
  std::uint16_t heading;
  std::int32_t push_x, push_y;  // 16.16
};

// The outline of the -y end. The +y end is the same with every y negated and its
// own headings (below).
inline constexpr std::array<NetOutlineEdge, kNetOutlineRows> kNetOutlineMinus{{
    {402, 0, -402, 0, 0, 0, 262144},
    {-399, 2, -481, -162, 180, -234488, 117244},
    {-480, -158, -480, -272, 256, -262144, 0},
    {-482, -268, -358, -392, 384, -185336, -185336},
    {-361, -390, -155, -431, 480, -52429, -257098},
    {-157, -430, 157, -430, 512, 0, -262144},
    {155, -431, 361, -390, 544, 52429, -257098},
    {358, -392, 482, -268, 640, 185336, -185336},
    {480, -272, 480, -158, 768, 262144, 0},
    {481, -162, 399, 2, 844, 234488, 117244},
    {402, 0, -402, 0, 0, 0, 262144},
}};

inline constexpr std::array<NetOutlineEdge, kNetOutlineRows> kNetOutlinePlus{{
    {402, 0, -402, 0, 512, 0, -262144},
    {-399, -2, -481, 162, 332, -234488, -117244},
    {-480, 158, -480, 272, 256, -262144, 0},
    {-482, 268, -358, 392, 128, -185336, 185336},
    {-361, 390, -155, 431, 32, -52429, 257098},
    {-157, 430, 157, 430, 0, 0, 262144},
    {155, 431, 361, 390, 992, 52429, 257098},
    {358, 392, 482, 268, 896, 185336, 185336},
    {480, 272, 480, 158, 768, 262144, 0},
    {481, 162, 399, -2, 692, 234488, -117244},
    {402, 0, -402, 0, 512, 0, -262144},
}};

// The outline of the end whose net line has the sign of y (y >= 0: the +y end).
constexpr const std::array<NetOutlineEdge, kNetOutlineRows>& NetOutlineFor(std::int32_t y) {
  return y >= 0 ? kNetOutlinePlus : kNetOutlineMinus;
}

// Whether a point in whole rink units stands inside the outline of its end's net. The
// outline is convex, so inside means strictly behind every edge, against its push.
constexpr bool InsideNetOutline(std::int32_t x, std::int32_t y) {
  const std::int64_t px = x, py = y - (y >= 0 ? kNetLineY : -kNetLineY);
  for (int k = 0; k < kNetOutlineEdges; ++k) {
    const NetOutlineEdge& e = NetOutlineFor(y)[static_cast<std::size_t>(k)];
    if ((px - 2 * e.x1) * e.push_x + (py - 2 * e.y1) * e.push_y >= 0) return false;
  }
  return true;
}

}  // namespace game
