// Rasteriser cases the conformance pictures do not reach: primitives whose
// corners lie far outside the screen.
#include <gtest/gtest.h>

#include "frame.h"
#include "software/driver.h"

using oddi_test::Frame;
using oddi_test::Near;

namespace {

OddiDevice* SoftwareDevice() {
  OddiDevice* device = nullptr;
  oddisw::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  return device;
}

OddiTLVertex Corner(float x, float y) { return OddiTLVertex{x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f}; }

}  // namespace

TEST(SoftwareRaster, WireEdgeWithAFarCornerStillDrawsItsOnScreenPart) {
  Frame f(SoftwareDevice());
  f.rc->SetFillMode(kOddiFillWire);
  // Two edges run from the screen to a corner a million pixels to the right,
  // crossing row 20 all the way to the right border.
  const OddiTLVertex corners[3] = {Corner(2.5f, 20.5f), Corner(40.5f, 20.5f), Corner(1e6f, 30.5f)};
  f.rc->DrawTLPolygon(f.Shader(), corners, 3);
  f.Present();
  for (int x : {2, 20, 40, 45, 55, 63}) EXPECT_TRUE(Near(f.At(x, 20), 255, 255, 255)) << "x " << x;
  EXPECT_TRUE(Near(f.At(30, 10), 0, 0, 0));
}

TEST(SoftwareRaster, ClearStoresTheColourAsAFlatFillOfItDoes) {
  // Channels round to nearest on the way into the frame; 0x0D is where rounding
  // and truncation part (red and blue 2 rather than 1).
  for (uint32_t colour : {0xFF0D0D0Du, 0xFF3A7C05u, 0xFFFFFFFFu}) {
    Frame f(SoftwareDevice());
    f.Clear(colour);
    f.ScreenQuad(f.Shader(colour), 32, 0, 64, 48, 5);
    f.Present();
    EXPECT_EQ(f.Raw(10, 10), f.Raw(50, 10)) << std::hex << colour;
    EXPECT_EQ(f.Raw(10, 10), oddisw::NearestRgb565(colour)) << std::hex << colour;
  }
}
