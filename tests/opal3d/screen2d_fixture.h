#pragma once
// The art fixture with the process-wide 2-D state put back to its start before
// and after each test: clipping off, scaling on, offsets 0, depth, identity stack.
#include <cstdio>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "opal3d/screen2d.h"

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

  struct Corner {
    float x, y, z, u, v;
    uint32_t colour;
  };
  // Every corner the recorder saw drawn as a screen quad, in order.
  static std::vector<Corner> Corners() {
    std::vector<Corner> out;
    for (const std::string& line : rec().LinesStarting("Context.ScreenCorner ")) {
      Corner c{};
      std::sscanf(line.c_str(), "Context.ScreenCorner %f %f %f %f %f %X", &c.x, &c.y, &c.z, &c.u, &c.v, &c.colour);
      out.push_back(c);
    }
    return out;
  }
};
