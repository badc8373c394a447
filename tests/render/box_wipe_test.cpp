// The box wipe on the recording driver (a non-software device) with the default art's
// box: its length and a start dropped while it plays, the box's world matrix worked out by
// hand at two points of its run, and the snapshot taken upright from the capture surface
// (5-6-5 widened into a 5-5-5 texture, or copied as it is).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "opal3d/camera.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/scene_loaders.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/manifest.h"
#include "render/renderer_state.h"
#include "render/screen_wipes.h"
#include "support/data_root.h"
#include "support/ppm.h"
#include "support/reference_frame.h"
#include "support/software_frame.h"

namespace render_test {
namespace {

using render::ScreenWipes;

class BoxWipe : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    saved_state_ = render::GetRendererState();
    render::GetRendererState().software_rendering = 0;
    rec().Reset();
    rec().script.kind = 4;
  }
  // The device, the default art's props and a camera whose lens gives kx 2 and ky 8/3;
  // `texture_format` is what the device makes of the 16-bit snapshot texture.
  void Start(uint32_t texture_format) {
    rec().script.format32[0] = texture_format;
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    opal3d::tDisplayParams params;
    params.setup = OddiDisplaySetup{640, 480, 16, 1, 2, 3, 0, 0};
    opal3d::InitRenderDriverWith(device, params);
    opal3d::InitInventory();
    manifest_ = std::make_unique<render::Manifest>(32);
    opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
    for (auto& loader : loaders.list) manifest_->AddLoader(std::move(loader));
    manifest_->Load("art/manifest.txt");
    manifest_->LoadSection("default");
    manifest_->LoadSection("props");
    camera_.SetFieldOfView(1.0f, 0.75f);
    viewport_.SetCamera(&camera_);
    opal3d::SetCurrentViewport(&viewport_);
    ASSERT_TRUE(wipes_.Load(manifest_.get()));
    wipes_.covered = &covered_;
  }
  void TearDown() override {
    wipes_.Unload();
    opal3d::SetCurrentViewport(nullptr);
    manifest_.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    rec().Reset();
    render::GetRendererState() = saved_state_;
    platform::SetLogQuiet(false);
  }
  static oddirec::Recorder& rec() { return oddirec::Instance(); }
  void Frame(float seconds, uint32_t request = 0) {
    if (request != 0) {
      wipes_.start = 1;
      wipes_.requested = request;
    }
    wipes_.frame_seconds = seconds;
    wipes_.Update();
    wipes_.Draw();
  }
  // The twelve numbers of the last world matrix the box was drawn with.
  std::vector<float> LastBoxMatrix() {
    std::vector<float> m;
    for (const std::string& line : rec().LinesStarting("Context.SetWorldMatrix")) {
      std::istringstream in(line.substr(std::strlen("Context.SetWorldMatrix")));
      std::vector<float> v;
      for (float f; in >> f;) v.push_back(f);
      // The box's matrix sits 0.39 below the eye; the stack's top that follows does not.
      if (v.size() == 12 && v[10] > 0.3899f && v[10] < 0.3901f) m = v;
    }
    return m;
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  render::RendererState saved_state_;
  std::unique_ptr<render::Manifest> manifest_;
  opal3d::tMatrixCamera camera_;
  opal3d::tViewport viewport_;
  ScreenWipes wipes_;
  std::atomic<int32_t> covered_{0};
};

TEST_F(BoxWipe, PlaysOnePointOneSecondsWithTheArtsBoxAndDropsAStartMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(Start(kOddiFormatRGB565));
  ASSERT_NE(wipes_.box(), nullptr) << "the props hold the WipeBox";
  // The box wipe plays also where the fades are skipped.
  render::GetRendererState().software_rendering = 1;
  Frame(0.1f, 3);
  EXPECT_EQ(wipes_.state, ScreenWipes::kBox);
  EXPECT_NEAR(wipes_.progress, 0.1f / 1.1f, 1e-6f);
  EXPECT_EQ(rec().Count("Surface.CopyScaled"), 1) << "the last picture is captured as it starts";
  Frame(0.1f, 1);  // a fade asked for meanwhile is dropped
  EXPECT_EQ(wipes_.state, ScreenWipes::kBox);
  EXPECT_EQ(wipes_.start, 0);
  for (int i = 2; i < 10; ++i) Frame(0.1f);
  EXPECT_EQ(wipes_.state, ScreenWipes::kBox) << "1.0 s in";
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_EQ(wipes_.state, ScreenWipes::kIdle) << "1.2 s in";
  EXPECT_EQ(covered_.load(), 0) << "the game takes the box wipe as covering at once; the wipe sets nothing";
}

TEST_F(BoxWipe, TheBoxTipsOverWhileBobbingThenSlidesAway) {
  ASSERT_NO_FATAL_FAILURE(Start(kOddiFormatRGB565));
  // Worked out by hand for kx 2, ky 8/3 and the near plane at 1. Rows: the model's x, y
  // and z axes in view space, then the position.
  struct Case {
    float progress;
    float m[12];
  } cases[] = {
      // A quarter of the way: an eighth of a turn, bobbed 0.085 further away.
      {0.25f, {0.5f, 0, 0, 0, 0.70711f * 0.375f, -0.70711f, 0, 0.70711f * 0.375f, 0.70711f, 0, 0.39f, 1.365f}},
      // Three quarters: on its back, slid (2 x 0.5)^2 = 1 to the right.
      {0.75f, {0.5f, 0, 0, 0, 0, -1, 0, 0.375f, 0, 1, 0.39f, 1.28f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    rec().ClearLog();
    wipes_.state = ScreenWipes::kBox;
    wipes_.progress = c.progress;
    wipes_.Draw();
    const std::vector<float> m = LastBoxMatrix();
    ASSERT_EQ(m.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[static_cast<size_t>(i)], c.m[i], 2e-4f) << "element " << i;
    EXPECT_GT(rec().Count("Context.DrawPrimitives") + rec().Count("Context.DrawSequential"), 0) << "the box is drawn";
    opal3d::GetRenderContext()->GetCullMode();  // a driver call sends what is pending
    const std::vector<std::string> worlds = rec().LinesStarting("Context.SetWorldMatrix");
    ASSERT_FALSE(worlds.empty());
    EXPECT_EQ(worlds.back().find(" 0.3900 "), std::string::npos) << "the stack's top goes back to the device";
  }
  EXPECT_NEAR(ScreenWipes::BoxMatrix(0.75f, 1.0f, 2.0f, 8.0f / 3.0f).m[9], 1.0f, 1e-6f);
}

// A 256 x 256 capture with its top-left corner marked red over green, a blue pixel at
// the right end of the top line and white on the bottom line; the texture's rows count
// from the picture's bottom.
TEST_F(BoxWipe, TheSnapshotIsUprightAndWidenedOnlyForA555Texture) {
  struct Case {
    uint32_t format;
    uint16_t red, green, blue, white;
  } cases[] = {
      {kOddiFormatARGB1555, 0x7C00, 0x03E0, 0x001F, 0x7FFF},
      {kOddiFormatRGB565, 0xF800, 0x07E0, 0x001F, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_NO_FATAL_FAILURE(Start(c.format));
    OddiSurface* capture = wipes_.capture_surface();
    ASSERT_NE(capture, nullptr);
    OddiSurfaceDesc desc{};
    capture->GetDesc(&desc);
    auto* pixels = static_cast<uint8_t*>(capture->Lock());
    const auto put = [&](uint32_t x, uint32_t y, uint16_t p) { std::memcpy(pixels + y * desc.pitch + x * 2, &p, 2); };
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 256; ++x) put(x, y, 0x07E0);
    put(0, 0, 0xF800);
    put(255, 0, 0x001F);
    for (uint32_t x = 0; x < 256; ++x) put(x, 255, 0xFFFF);
    capture->Unlock();
    Frame(0.02f, 3);
    OddiTexture* texture = wipes_.snapshot()->GetDriverTexture();
    const auto* texels = static_cast<const uint8_t*>(texture->Lock(0));
    const OddiLockInfo* info = nullptr;
    texture->GetLockInfo(&info);
    const auto at = [&](uint32_t x, uint32_t row) {
      uint16_t p;
      std::memcpy(&p, texels + row * info->pitch + x * 2, 2);
      return p;
    };
    EXPECT_EQ(at(0, 255), c.red) << "the picture's top-left corner is the texture's last row";
    EXPECT_EQ(at(1, 255), c.green);
    EXPECT_EQ(at(255, 255), c.blue);
    EXPECT_EQ(at(17, 0), c.white) << "the picture's bottom line is row 0";
    EXPECT_EQ(at(17, 100), c.green);
    texture->Unlock(0);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// The box wipe drawn by the software driver at 320 x 240 over a captured checker frame
// whose top-left cell is red: as it starts the snapshot covers the screen as the frame
// was, at a quarter of its run the box has tipped an eighth of a turn (its top edge away
// from the eye, the red cell still top left), at three quarters it lies on its back slid
// to the right, its logo side showing. The frames match their references.
class BoxWipeDrawn : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  void SetUp() override {
    rc_ = driver_.Open(kWidth, kHeight);
    ASSERT_NE(rc_, nullptr);
    rc_->SetClearColour(0xFF101018);
    rc_->EnableState(kOddiStateClears, 1);
    rc_->EnableState(kOddiStateZBuffer, 1);
    manifest_ = std::make_unique<render::Manifest>(32);
    opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
    for (auto& loader : loaders.list) manifest_->AddLoader(std::move(loader));
    manifest_->Load("art/manifest.txt");
    manifest_->LoadSection("default");
    manifest_->LoadSection("props");
    // A 45-degree lens, 4:3, as the broadcast cameras use.
    const float fov = 2.0f * std::tan(0.5f * 45.0f * 3.14159265f / 180.0f);
    camera_.SetFieldOfView(fov, fov * 0.75f);
    viewport_.SetCamera(&camera_);
    ASSERT_TRUE(wipes_.Load(manifest_.get()));
    ASSERT_NE(wipes_.box(), nullptr);
  }
  void TearDown() override {
    wipes_.Unload();
    manifest_.reset();
    driver_.Close();
  }
  // Presents a checker of 40-pixel cells (white and blue, the top-left cell red), then
  // starts the box wipe, which captures it.
  void CaptureChecker() {
    opal3d::BeginFrame();
    viewport_.Render();
    OddiSurface* draw = opal3d::GetRenderDisplay()->GetDrawSurface();
    OddiSurfaceDesc desc{};
    draw->GetDesc(&desc);
    auto* p = static_cast<uint8_t*>(draw->Lock());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool corner = x < 40 && y < 40;
        const uint16_t v = corner ? 0xF800 : ((x / 40 + y / 40) % 2 ? 0x001F : 0xFFFF);
        std::memcpy(p + y * desc.pitch + x * 2, &v, 2);
      }
    draw->Unlock();
    rc_->EndScene();
    opal3d::EndFrame(1);
    wipes_.start = 1;
    wipes_.requested = 3;
    wipes_.frame_seconds = 0.0f;
    wipes_.Update();
  }
  test_support::RgbImage DrawAt(float progress) {
    wipes_.progress = progress;
    opal3d::BeginFrame();
    viewport_.Render();
    wipes_.Draw();
    rc_->EndScene();
    opal3d::EndFrame(1);
    return CaptureFrontSurface(kWidth, kHeight);
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  SoftwareDriver driver_;
  OddiRenderContext* rc_ = nullptr;
  std::unique_ptr<render::Manifest> manifest_;
  opal3d::tMatrixCamera camera_;
  opal3d::tViewport viewport_;
  ScreenWipes wipes_;
};

TEST_F(BoxWipeDrawn, TheSnapshotTipsAwayThenTheBoxSlidesOff) {
  CaptureChecker();
  ASSERT_EQ(wipes_.state, ScreenWipes::kBox);
  constexpr uint32_t kClear = 0xFF101018, kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF;
  constexpr uint32_t kLogo = 0xFF2A4C78;
  const test_support::RgbImage first = DrawAt(0.0f);
  EXPECT_TRUE(NearColour(first, 5, 5, kRed)) << "upright: the red cell top left";
  EXPECT_TRUE(NearColour(first, 60, 20, kBlue));
  EXPECT_TRUE(NearColour(first, 100, 20, kWhite));
  EXPECT_TRUE(NearColour(first, 310, 230, kWhite));
  EXPECT_EQ(CountNear(first, 0, 0, kWidth, kHeight, kClear), 0) << "the snapshot covers the whole screen";

  const test_support::RgbImage quarter = DrawAt(0.25f);
  EXPECT_EQ(CountNear(quarter, 0, 0, kWidth, 90, kClear), kWidth * 90) << "the top edge has tipped away";
  EXPECT_GT(CountNear(quarter, 85, 98, 110, 108, kRed), 60) << "the red cell stays top left";
  EXPECT_EQ(CountNear(quarter, 140, 98, 180, 108, kRed), 0);
  EXPECT_FALSE(NearColour(quarter, 160, 228, kClear)) << "the bottom edge stays at the foot of the screen";
  CheckReference("box_wipe_quarter", quarter, 2, 40);

  const test_support::RgbImage three_quarters = DrawAt(0.75f);
  EXPECT_EQ(CountNear(three_quarters, 0, 0, kWidth / 2, kHeight, kClear), kWidth / 2 * kHeight)
      << "slid to the right";
  EXPECT_GT(CountNear(three_quarters, 265, 170, 290, 230, kLogo), 100) << "its logo side shows";
  CheckReference("box_wipe_three_quarters", three_quarters, 2, 40);
}

}  // namespace
}  // namespace render_test
