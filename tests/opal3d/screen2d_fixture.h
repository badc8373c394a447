#pragma once
// The art fixture with the process-wide 2-D state put back to its start before
// and after each test: clipping off, scaling on, offsets 0, depth, identity stack.
#include <vector>

#include "art_fixture.h"
#include "opal3d/screen2d.h"
#include "support/screen_corners.h"

class Screen2DTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    opal3d::ResetScreenState2D();
  }
  void TearDown() override {
    opal3d::ResetScreenState2D();
    ArtTest::TearDown();
  }

  using Corner = support::ScreenCorner;
  // Every corner the recorder saw drawn as a screen quad, in order.
  static std::vector<Corner> Corners() { return support::RecordedScreenCorners(); }
};
