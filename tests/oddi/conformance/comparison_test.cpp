// Comparing a frame with its reference: tolerance per channel, and edge pixels
// told apart from differences inside flat areas.
#include "conformance/conformance.h"

namespace oddi_test {

namespace {

// A 8x8 reference: black on the left half, white on the right.
test_support::RgbImage Halves() {
  test_support::RgbImage image(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) image.At(x, y)[0] = image.At(x, y)[1] = image.At(x, y)[2] = 255;
  return image;
}

}  // namespace

TEST(ReferenceComparison, SeparatesEdgeDifferencesFromFlatOnes) {
  const test_support::RgbImage reference = Halves();
  struct Case {
    int x, y, value, tolerance;
    int differing, differingEdge;
  };
  for (const Case& c : {Case{1, 1, 2, 2, 0, 0},      // within the tolerance
                        Case{1, 1, 3, 2, 1, 0},      // beyond it, inside the black half
                        Case{3, 5, 255, 8, 0, 1},    // the black column next to the white half
                        Case{4, 0, 0, 8, 0, 1},      // the white column next to the black half
                        Case{6, 7, 100, 8, 1, 0}}) { // inside the white half
    test_support::RgbImage actual = reference;
    actual.At(c.x, c.y)[1] = uint8_t(c.value);
    const FrameComparison r = CompareFrames(actual, reference, c.tolerance);
    EXPECT_EQ(r.differing, c.differing) << c.x << "," << c.y;
    EXPECT_EQ(r.differingEdge, c.differingEdge) << c.x << "," << c.y;
    if (c.differing + c.differingEdge) {
      EXPECT_EQ(r.firstX, c.x);
      EXPECT_EQ(r.firstY, c.y);
      EXPECT_GT(r.diff.At(c.x, c.y)[0], 128);
    }
  }
}

}  // namespace oddi_test
