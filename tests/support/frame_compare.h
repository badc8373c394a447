#pragma once
// Comparing a rendered frame with its reference picture within a per-channel
// tolerance, as the driver conformance suite and the screen pictures do.
#include "support/ppm.h"

namespace test_support {

// The outcome of comparing a frame with its reference. A differing pixel is an
// edge pixel when, in the reference, one of its four neighbours differs from it
// by more than the tolerance: rasterisers may disagree there by a pixel.
struct FrameComparison {
  int differing = 0;      // beyond the tolerance, away from edges
  int differingEdge = 0;  // beyond the tolerance, on edges
  int worst = 0;
  int firstX = -1, firstY = -1;
  RgbImage diff;  // dim grey where alike, red where differing, yellow on edges
};
FrameComparison CompareFrames(const RgbImage& actual, const RgbImage& expected, int tolerance);

}  // namespace test_support
