// The store's quad and triangle: what they send the driver, when they blend, that a
// quad clipped away draws nothing, and that a texture shows upright on the software
// driver.
#include "render/screen_quad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "canvas_art.h"
#include "opal3d/screenshot.h"
#include "platform/driver_library.h"
#include "render/screen_image_store.h"
#include "store_fixture.h"

namespace render_test {
namespace {

using render::ScreenQuad;
using render::ScreenTriangle;

class ScreenQuadTest : public RecorderEngineTest {};

// The quad is 10 wide and 20 high, so after the translation by (5, 6) its corners must span x 5 to
// 15 and y 6 to 26. The four colours differ from one another, which lets the loop at the end prove
// the order of the corners as well as their places.
TEST_F(ScreenQuadTest, DrawsFourCornersThroughTheScreenStreams) {
  const std::uint32_t colours[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  ScreenQuad quad(10, 20, colours, nullptr);
  rec().ClearLog();
  // The translation comes after the quad is built, so the expected positions hold only if Draw
  // reads the matrix stack itself rather than a copy from construction.
  opal3d::GetScreenMatrixStack()->Translate(5.0f, 6.0f, 0.0f);
  quad.Draw();
  EXPECT_EQ(rec().Count("Context.SetStream 0 "), 1);
  EXPECT_EQ(rec().LinesStarting("Context.SetStream 6 ").size(), 1u);
  EXPECT_EQ(rec().Count("Context.SetStream 2 "), 1);
  EXPECT_EQ(rec().Count("Context.SetStream 3 "), 1);
  ASSERT_EQ(rec().LinesStarting("Context.DrawScreenQuads ").size(), 1u);
  EXPECT_NE(rec().LinesStarting("Context.DrawScreenQuads ")[0].find(" 2 1"), std::string::npos);
  const std::vector<Corner> c = Corners();
  // Fatal on purpose: the loop below indexes four corners.
  ASSERT_EQ(c.size(), 4u);
  // Top-left, top-right, bottom-right, bottom-left; the top row of the picture (v = 1) at the top.
  const float expected[4][4] = {{5, 6, 0, 1}, {15, 6, 1, 1}, {15, 26, 1, 0}, {5, 26, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(c[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(c[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(c[i].u, expected[i][2]);
    EXPECT_FLOAT_EQ(c[i].v, expected[i][3]);
    EXPECT_EQ(c[i].colour, colours[i]);
  }
}

// No Draw is called here. The log is cleared just before each quad is built, so the counts show
// that the constructor itself sets the blending and the per-vertex switch.
TEST_F(ScreenQuadTest, BlendsAndSwitchesPerVertexColourOnlyWhenNeeded) {
  opal3d::tTexture texture;
  // In the third case one alpha of FE, one step below full, is enough to blend, and because that
  // corner differs from the other three it needs per-vertex colour too. The textured case blends
  // although its four corners are fully opaque.
  struct Case {
    const char* name;
    std::uint32_t colours[4];
    opal3d::tTexture* texture;
    bool blends, per_vertex;
  } cases[] = {
      {"opaque, one colour", {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030}, nullptr, false, false},
      {"opaque corners differ", {0xFF102030, 0xFF102031, 0xFF102030, 0xFF102030}, nullptr, false, true},
      {"a corner below full alpha", {0xFF102030, 0xFF102030, 0xFE102030, 0xFF102030}, nullptr, true, true},
      {"a texture", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, &texture, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec().ClearLog();
    ScreenQuad quad(4, 4, c.colours, c.texture);
    EXPECT_EQ(rec().Count("Shader.SetBlendFactors 6 7"), c.blends ? 1 : 0);
    EXPECT_EQ(rec().Count("Shader.SetShaderSwitch 1"), c.per_vertex ? 1 : 0);
  }
}

TEST_F(ScreenQuadTest, AQuadClippedAwayDrawsNothingAndATriangleDrawsThreeCorners) {
  const std::uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  ScreenQuad quad(10, 10, colours, nullptr);
  // The quad covers 0 to 10 on both axes, wholly outside a rectangle that starts at (100, 100).
  // The rectangle stays set for the rest of the test: the triangle below also lies outside it, yet
  // one draw is expected, so a triangle is not dropped in the way a quad is. TearDown resets the
  // 2-D state.
  opal3d::SetClipRect2D(100, 100, 200, 200);
  rec().ClearLog();
  quad.Draw();
  EXPECT_EQ(rec().Count("Context.DrawScreenQuads "), 0);

  const opal3d::Vec3 points[3] = {{1, 2, 0}, {30, 2, 0}, {1, 40, 0}};
  // Just the third corner has an alpha below FF (80), which must be enough to turn blending on for
  // the whole triangle.
  const std::uint32_t three[3] = {0xFFFF0000, 0xFF00FF00, 0x800000FF};
  rec().ClearLog();
  ScreenTriangle triangle(points, three);
  EXPECT_EQ(rec().Count("Shader.SetBlendFactors 6 7"), 1);
  triangle.Draw();
  ASSERT_EQ(rec().LinesStarting("Context.DrawScreenQuads ").size(), 1u);
  EXPECT_NE(rec().LinesStarting("Context.DrawScreenQuads ")[0].find(" 0 1"), std::string::npos);
  const std::vector<std::string> positions = rec().LinesStarting("Context.SetStream 0 ");
  const std::vector<std::string> colour_streams = rec().LinesStarting("Context.SetStream 3 ");
  ASSERT_EQ(positions.size(), 1u);
  ASSERT_EQ(colour_streams.size(), 1u);
  // The endings fit three corners of 12 bytes each, three floats, and below that three colours of
  // 4 bytes each.
  EXPECT_TRUE(positions[0].ends_with(" 12 3")) << positions[0];
  EXPECT_TRUE(colour_streams[0].ends_with(" 4 3")) << colour_streams[0];
}

// The software driver draws the 2 x 2 texture through DrawImage at 320 x 240: each
// quadrant shows its own texel, the picture upright.
TEST(ScreenQuadPicture, ATextureShowsUprightOnTheSoftwareDriver) {
  // The check comes before any global state is touched, so a skipped run has nothing to put back.
  if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
    GTEST_SKIP() << "the software render driver is not built";
  platform::SetLogQuiet(true);
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
  opal3d::InitRenderDriver(params);
  ASSERT_TRUE(opal3d::IsRenderDriverReady());
  opal3d::InitInventory();
  opal3d::ResetScreenState2D();
  {
    // The data root and the store live in this inner block so that both are destroyed before the
    // inventory is emptied and the driver shut down below.
    ScopedDataRoot data;
    data.Write("art.o3d", CanvasArt());
    render::ScreenImageStore store(8);
    store.LoadImage("art.o3d", 60);
    const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Half of the 640 x 480 display in each direction gives the 320 x 240 picture. The call comes
    // before the frame is opened and cleared, so it is Present, inside the scene, that has to put
    // the picture on the screen.
    store.DrawImage(0.0f, 0.0f, 0.5f, 0.5f, Uid("quad4"), white, 1);
    OddiRenderContext* rc = opal3d::GetRenderContext();
    opal3d::BeginFrame();
    rc->SetClearColour(0xFF000000);
    rc->EnableState(kOddiStateClears, 1);
    rc->BeginScene();
    store.Present();
    rc->EndScene();
    opal3d::EndFrame(1);

    OddiSurface* front = opal3d::GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    front->GetDesc(&desc);
    const auto* base = static_cast<const std::uint8_t*>(front->Lock());
    ASSERT_NE(base, nullptr);
    // The pitch counts bytes, so the row offset is added to the byte pointer before the cast; x
    // then steps in 16-bit pixels. The mask drops the alpha byte, leaving a plain RGB value to
    // compare.
    auto pixel = [&](int x, int y) {
      std::uint32_t out = 0;
      opal3d::ConvertScreenLine(reinterpret_cast<const std::uint16_t*>(base + std::size_t(y) * desc.pitch) + x, &out, 1,
                                desc);
      return out & 0xFFFFFF;
    };
    // Each quadrant is 160 x 120, so x 80 or 240 with y 60 or 180 hits its centre, well away from
    // any filtered edge. The last probe lies beyond the picture and must still show the black
    // clear colour.
    struct Probe {
      const char* where;
      int x, y;
      std::uint32_t rgb;
    } probes[] = {{"top-left", 80, 60, 0xFF0000},
                  {"top-right", 240, 60, 0x00FF00},
                  {"bottom-left", 80, 180, 0x0000FF},
                  {"bottom-right", 240, 180, 0xFFFFFF},
                  {"outside", 400, 300, 0x000000}};
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.rgb) << p.where;
    front->Unlock();
  }
  // This test has no fixture, so it undoes its own set-up: dynamic inventory sections go while the
  // driver is still running, then the driver is shut down.
  opal3d::ResetScreenState2D();
  opal3d::g_Inventory.RemoveDynamicSections();
  opal3d::ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}

}  // namespace
}  // namespace render_test
