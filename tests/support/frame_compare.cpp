/*
 * Sorts each pixel of a frame into alike, differing or differing on an edge, judging edges by the
 * reference alone, and paints the result into a diff picture. The reference must be at least as
 * large as the frame.
 */
#include "support/frame_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace test_support {

FrameComparison CompareFrames(const RgbImage& actual, const RgbImage& expected, int tolerance) {
  auto distance = [](const uint8_t* p, const uint8_t* q) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(p[k]) - int(q[k])));
    return d;
  };
  FrameComparison c;
  c.diff = RgbImage(actual.width, actual.height);
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const uint8_t* a = actual.At(x, y);
      const uint8_t* e = expected.At(x, y);
      uint8_t* out = c.diff.At(x, y);
      const int d = distance(a, e);
      if (d <= tolerance) {
        out[0] = out[1] = out[2] = uint8_t((a[0] + a[1] + a[2]) / 12);
        continue;
      }
      bool edge = false;
      const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k)
        if (nx[k] >= 0 && nx[k] < expected.width && ny[k] >= 0 && ny[k] < expected.height)
          edge = edge || distance(e, expected.At(nx[k], ny[k])) > tolerance;
      // Keeps the first differing pixel in row order, but one away from edges takes over from an
      // earlier edge pixel. The test must come before the counters go up.
      if (c.firstX < 0 || (!edge && c.differing == 0)) c.firstX = x, c.firstY = y;
      ++(edge ? c.differingEdge : c.differing);
      c.worst = std::max(c.worst, d);
      out[0] = uint8_t(std::min(255, 128 + d)), out[1] = edge ? out[0] : 0, out[2] = 0;
    }
  }
  return c;
}

}  // namespace test_support
