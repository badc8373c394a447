// The arena on the software driver at 320 x 240: fixture ice, boards and the painted
// markings seen from above, with the house lights' reflections; the lines lie where the
// projection of their rink coordinates puts them, and the frame matches its reference
// in tests/render/reference/.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <string>

#include "opal3d/camera.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "render/stadium.h"
#include "support/arena_fixture.h"
#include "support/data_root.h"
#include "support/reference_frame.h"
#include "support/scratch_dir.h"
#include "support/software_frame.h"

namespace render_test {
namespace {

constexpr int kWidth = 320, kHeight = 240, kTolerance = 2, kEdgePixels = 40;
constexpr uint32_t kIce = 0xFFD8E4EE, kRed = 0xFFC01818, kBlue = 0xFF1830B0, kBoards = 0xFFF0C020, kJersey = 0xFF20A040;

// One flat quad from x0..x1 by z0..z1 at height y.
opal3d::tGeometry* Slab(opal3d::tMaterial* m, float x0, float x1, float z0, float z1, float y) {
  opal3d::tGeometry* g = MakePart(nullptr, {m}, 0, y, 0, 2000);
  float* p = g->GetPositions();
  const float corners[4][2] = {{x0, z1}, {x1, z1}, {x1, z0}, {x0, z0}};
  for (int i = 0; i < 4; ++i) {
    p[i * 3] = corners[i][0];
    p[i * 3 + 2] = corners[i][1];
  }
  return g;
}

class ArenaGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    rc_ = driver_.Open(kWidth, kHeight);
    ASSERT_NE(rc_, nullptr);
    render::GetRendererState().scene_clock = 0;
    rc_->SetClearColour(0xFF101018);
    rc_->EnableState(kOddiStateClears, 1);
    rc_->EnableState(kOddiStateZBuffer, 1);
    rc_->SetCullMode(kOddiCullNone);

    // Small square sitters on the benches and in the boxes (made first: a missing
    // object's stand-in is a section's first).
    opal3d::tMaterial* jersey = MakeMaterial("m_sitter", kJersey);
    for (const char* name : {"SitterPC1", "SitterPC2", "SitterPC3", "SitterPC4"}) MakePart(name, {jersey}, 0, 6, 0, 8);
    opal3d::tMaterial* ice = MakeMaterial("m_ice", kIce);
    MakeTree("ice", {Slab(ice, -492, 492, -1002, 1002, 0)});
    opal3d::tMaterial* boards = MakeMaterial("m_boards", kBoards);
    MakeTree("boards", {Slab(boards, 492, 540, -1002, 1002, 0), Slab(boards, -540, -492, -1002, 1002, 0)});
    MakeMaterial("smredline", kRed);
    MakeMaterial("redlin_a", kRed);
    MakeMaterial("blulin_a", kBlue);
    MakeMaterial("bluefacoff", kBlue);
    // A white reflection picture.
    opal3d::tTrueColourImage white;
    ASSERT_TRUE(white.Allocate(8, 8));
    white.Fill(0xFFFFFFFF);
    opal3d::tImageConverter converter;
    opal3d::tTexture* refl = converter.CreateTexture(&white);
    ASSERT_NE(refl, nullptr);
    refl->SetName("light_refl");
    opal3d::g_Inventory.Store(opal3d::INVTEX, refl, 1);

    manifest_ = ArenaManifest();
    stadium_ = std::make_unique<render::StadiumModel>();
    stadium_->Load(manifest_.get());
    stadium_->sitters().SetPenaltyCounts(2, 1);
    view_.camera.SetFieldOfView(1.4f, 1.05f);
    view_.camera.SetFarPlane(5000);
  }
  void TearDown() override {
    stadium_.reset();
    manifest_.reset();
    driver_.Close();
  }
  test_support::RgbImage Frame(uint32_t clock) {
    render::GetRendererState().scene_clock = clock;
    opal3d::BeginFrame();
    view_.LookAt({0, 1400, 0}, {0, 0, 0});
    rc_->BeginScene();
    stadium_->UpdateFrustum();
    // The ice layer without the z-buffer, as the frame draws it.
    rc_->EnableState(kOddiStateZBuffer, 0);
    rc_->SetDepthWrite(0);
    stadium_->DrawIce();
    stadium_->DrawReflections();
    stadium_->DrawMarkings();
    rc_->EnableState(kOddiStateZBuffer, 1);
    rc_->SetDepthWrite(1);
    stadium_->DrawBoards();
    rc_->EndScene();
    opal3d::EndFrame(1);
    return CaptureFrontSurface(kWidth, kHeight);
  }
  // The pixel a rink point lands on, by the driver's projection.
  void Pixel(float x, float y, float z, int* px, int* py) {
    view_.LookAt({0, 1400, 0}, {0, 0, 0});
    opal3d::Vec3 v{};
    opal3d::TransformToView({x, y, z}, &v);
    *px = static_cast<int>(v.x / v.z * (2.0f / 1.4f) * kWidth / 2 + kWidth / 2.0f);
    *py = static_cast<int>(v.y / v.z * (2.0f / 1.05f) * kHeight / 2 + kHeight / 2.0f);
  }
  bool At(const test_support::RgbImage& frame, float x, float z, uint32_t colour) {
    int px = 0, py = 0;
    Pixel(x, 0, z, &px, &py);
    return NearColour(frame, px, py, colour);
  }

  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  SoftwareDriver driver_;
  OddiRenderContext* rc_ = nullptr;
  std::unique_ptr<render::Manifest> manifest_;
  std::unique_ptr<render::StadiumModel> stadium_;
  ArenaView view_;
};

TEST_F(ArenaGolden, MarkingsLieOnTheirRinkCoordinatesAndTheLightsShine) {
  stadium_->DimHouseLights();
  const test_support::RgbImage dark = Frame(0);
  EXPECT_TRUE(At(dark, 100, 2.159f, kRed)) << "centre line";
  EXPECT_TRUE(At(dark, -300, -282, kBlue)) << "blue line";
  EXPECT_TRUE(At(dark, 231.5f - 168, 603, kRed)) << "faceoff circle's edge";
  EXPECT_TRUE(At(dark, 231.5f - 150, 603, kIce)) << "inside the circle";
  EXPECT_TRUE(At(dark, 100, 150, kIce)) << "plain ice";
  EXPECT_TRUE(At(dark, 0, 2.159f, kBlue)) << "centre spot";
  EXPECT_TRUE(At(dark, 516, -400, kBoards)) << "boards";
  EXPECT_TRUE(At(dark, -512.8f, -92.8f - 60, kJersey)) << "the third home bench sitter";
  EXPECT_TRUE(At(dark, 515, 92.8f, kJersey)) << "the away box's sitter";
  // Raised: the reflection of the light at (400, 1000) shows white once faded in.
  int px = 0, py = 0;
  Pixel(400, -700, 1000, &px, &py);
  EXPECT_FALSE(NearColour(dark, px, py, 0xFFFFFFFF));
  render::GetRendererState().scene_clock = 1000;
  stadium_->RaiseHouseLights();
  const test_support::RgbImage lit = Frame(3200);
  EXPECT_TRUE(NearColour(lit, px, py, 0xFFFFFFFF));
  CheckReference("arena_overhead", lit, kTolerance, kEdgePixels);
}

}  // namespace
}  // namespace render_test
