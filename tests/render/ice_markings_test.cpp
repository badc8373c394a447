// The painted lines: the ring, arc and line builders' geometry and lift, and the order
// and materials of the rink's markings on the recording driver.
#include "render/ice_markings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "opal3d/inventory.h"
#include "render/renderer_state.h"
#include "render/stadium.h"
#include "store_fixture.h"
#include "support/arena_fixture.h"

namespace render_test {
namespace {

using render::IceCamera;
using render::IceStrip;

struct Heights {
  float low, high;
};
Heights InnerHeights(const IceStrip& s) {
  Heights h{1e9f, -1e9f};
  for (uint32_t i = 1; i < s.vertex_count; i += 2) {
    h.low = std::min(h.low, s.positions[i * 3 + 1]);
    h.high = std::max(h.high, s.positions[i * 3 + 1]);
  }
  return h;
}

class IceMarkingsTest : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    rounding_ = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    saved_ = render::GetRendererState();
  }
  void TearDown() override {
    render::GetRendererState() = saved_;
    std::fesetround(rounding_);
    RecorderEngineTest::TearDown();
  }
  int rounding_ = 0;
  render::RendererState saved_;
};

TEST_F(IceMarkingsTest, ARingLiesFlatUnderTheCameraAndTiltsTowardItFromAfar) {
  const IceStrip over = render::BuildIceRing({10, 300, 10}, 0, 0, 170, 4, 48);
  ASSERT_EQ(over.quad_count, 48u);
  ASSERT_EQ(over.vertex_count, 96u);
  EXPECT_EQ(InnerHeights(over).low, 0.0f);
  EXPECT_EQ(InnerHeights(over).high, 0.0f);
  // The closing quad joins the last pair to pair 0.
  EXPECT_EQ(std::vector<uint32_t>(over.quads + 47 * 4, over.quads + 48 * 4), (std::vector<uint32_t>{94, 95, 1, 0}));
  EXPECT_EQ(std::vector<uint32_t>(over.quads, over.quads + 4), (std::vector<uint32_t>{0, 1, 3, 2}));
  // Pair 0 at angle 0: outer on +x at the radius, inner a width closer.
  EXPECT_FLOAT_EQ(over.positions[0], 170);
  EXPECT_FLOAT_EQ(over.positions[3], 166);

  const IceStrip far = render::BuildIceRing({0, 300, 600}, 0, 0, 170, 4, 48);
  const Heights h = InnerHeights(far);
  EXPECT_NEAR(h.high, 4.0f, 0.05f);
  EXPECT_NEAR(h.low, -4.0f, 0.05f);
  // The bearing is the angle whose cosine is the camera direction's z: seen from +z it
  // is 0, so pair 0 stands highest and pair 24, half a turn round, lowest.
  EXPECT_NEAR(far.positions[1 * 3 + 1], 4.0f, 0.05f);
  EXPECT_NEAR(far.positions[(24 * 2 + 1) * 3 + 1], -4.0f, 0.05f);
  EXPECT_NEAR(far.positions[(12 * 2 + 1) * 3 + 1], 0.0f, 0.05f);

  const IceStrip halfway = render::BuildIceRing({0, 300, 212.5f}, 0, 0, 170, 4, 48);  // d = 1.25 R
  EXPECT_NEAR(InnerHeights(halfway).high, 2.0f, 0.05f);
  EXPECT_EQ(render::BuildIceRing({0, 0, 0}, 0, 0, 170, 4, 500).quad_count, 48u);  // held to the scratch size
}

TEST_F(IceMarkingsTest, AnArcSpansItsFractionOpen) {
  const IceStrip arc = render::BuildIceArc(0, 0, 135, 0.5f, 5, 24);
  EXPECT_EQ(arc.quad_count, 23u);
  EXPECT_EQ(arc.vertex_count, 48u);
  EXPECT_NEAR(arc.positions[0], 135, 0.01f);
  EXPECT_NEAR(arc.positions[46 * 3], -135, 0.1f);  // the last outer vertex, half a turn round
  EXPECT_NEAR(arc.positions[46 * 3 + 2], 0, 0.2f);
  for (uint32_t i = 0; i < arc.vertex_count; ++i) EXPECT_EQ(arc.positions[i * 3 + 1], 0.0f);
}

TEST_F(IceMarkingsTest, ALineLiftsItsFarEdgeByTheCamerasSide) {
  const float p[3] = {-492, 0, 282};
  struct Case {
    IceCamera camera;
    float lift;
  } cases[] = {
      {{0, 0, 5000}, 2.0f},       // far on the +z side: clamped to 1, lifted 2
      {{0, 0, -5000}, -2.0f},     // on the other side the edge sinks
      {{0, 0, 282 + 492}, 1.0f},  // half the length from the middle
  };
  for (const Case& c : cases) {
    const IceStrip line = render::BuildIceLine(c.camera, p, 984, 17, 8);
    ASSERT_EQ(line.quad_count, 8u);
    ASSERT_EQ(line.vertex_count, 18u);
    EXPECT_NEAR(line.positions[1], c.lift, 1e-3f);
    EXPECT_FLOAT_EQ(line.positions[2], 282 - 8.5f);
    EXPECT_FLOAT_EQ(line.positions[4], 0);  // the near edge stays on the ice
    EXPECT_FLOAT_EQ(line.positions[5], 282 + 8.5f);
    EXPECT_NEAR(line.positions[16 * 3], 492, 1e-3f);
  }
}

TEST_F(IceMarkingsTest, MarkingsDrawInOrderAndSkipWhatHasNoMaterial) {
  const char* names[] = {"smredline", "blulin_a", "redlin_a", "bluefacoff"};
  for (int missing = -1; missing < 4; ++missing) {
    SCOPED_TRACE(missing < 0 ? "all" : names[missing]);
    Start(640, 480);
    std::map<std::string, std::string> shader_of;
    for (int i = 0; i < 4; ++i) {
      if (i == missing) continue;
      char text[32];
      std::snprintf(text, sizeof text, "%p", static_cast<void*>(MakeMaterial(names[i])->GetShader()));
      shader_of[text] = names[i];
    }
    opal3d::tMaterial* lines = MakeMaterial("m_lines");
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(lines->GetShader()));
    shader_of[text] = "ice_lines";
    MakeTree("ice_lines", {MakePart(nullptr, {lines}, 0, 0, 0, 10)});
    render::GetRendererState().software_rendering = 0;
    std::unique_ptr<render::Manifest> manifest = ArenaManifest();
    render::StadiumModel stadium;
    stadium.Load(manifest.get());
    ArenaView view;
    view.LookAt({0, 500, -1200}, {0, 0, 0});
    rec().ClearLog();
    stadium.DrawMarkings();
    std::vector<std::string> order;
    for (const std::string& line : rec().Lines()) {
      if (line.rfind("Context.DrawPrimitives ", 0) != 0 && line.rfind("Context.DrawSequential ", 0) != 0) continue;
      const size_t at = line.find(' ') + 1;
      order.push_back(shader_of[line.substr(at, line.find(' ', at) - at)]);
    }
    std::vector<std::string> expected;
    auto add = [&](int material, int times) {
      if (material != missing) expected.insert(expected.end(), times, names[material]);
    };
    add(0, 5);  // four faceoff circles and the referee's crease
    add(1, 2);
    expected.push_back("ice_lines");
    add(0, 2);
    add(2, 1);
    add(3, 1);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(rec().Count("Context.DrawSequential"), missing == 3 ? 0 : 1);  // the centre spot, without indices
    stadium.Release();
  }
}

TEST_F(IceMarkingsTest, TheSoftwareDriverDrawsCoarserCircles) {
  MakeMaterial("smredline");
  for (int32_t software : {0, 1}) {
    render::GetRendererState().software_rendering = software;
    std::unique_ptr<render::Manifest> manifest = ArenaManifest();
    render::StadiumModel stadium;
    stadium.Load(manifest.get());
    rec().ClearLog();
    stadium.DrawMarkings();
    EXPECT_EQ(rec().Count("Context.SetStream 0 "), 7);  // 4 rings, the crease, the 2 goal lines
    int rings = 0;
    for (const std::string& line : rec().LinesStarting("Context.DrawPrimitives"))
      if (line.size() > 3 && line.substr(line.size() - 3) == (software ? " 35" : " 48")) ++rings;
    EXPECT_EQ(rings, 4) << software;
    stadium.Release();
  }
}

}  // namespace
}  // namespace render_test
