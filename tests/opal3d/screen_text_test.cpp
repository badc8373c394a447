// Sprites and font text drawn by the software driver at 640 x 480: skipped until
// oddi/oddisftr.so exists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "opal3d/bitmap_font.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/sprite.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "platform/mapped_file.h"
#include "support/ppm.h"
#include "support/scratch_dir.h"

using namespace opal3d;

namespace {

// The largest per-channel difference the driver conformance suite allows.
constexpr int kTolerance = 2;

class SoftwareScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown runs even when SetUp skips or fails, so started_ stays false until everything is up
    // and TearDown then leaves the engine alone.
    if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
      GTEST_SKIP() << "the software render driver is not built";
    platform::SetLogQuiet(true);
    tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{640, 480, 32, 1, 2, 3, 0, 0};
    InitRenderDriver(params);
    ASSERT_TRUE(IsRenderDriverReady());
    InitInventory();
    ResetScreenState2D();
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    ResetScreenState2D();
    g_Inventory.RemoveDynamicSections();
    ShutdownRenderDriver();
    platform::SetLogQuiet(false);
  }

  // Clears to black, runs draw inside a scene and returns the drawn frame.
  template <typename F>
  test_support::RgbImage Frame(F draw) {
    OddiRenderContext* rc = GetRenderContext();
    BeginFrame();
    rc->SetClearColour(0xFF000000);
    // Clearing is on only while the scene begins, so the black fill comes before the sprites and
    // the state is off again when draw runs.
    rc->EnableState(kOddiStateClears, 1);
    rc->BeginScene();
    rc->EnableState(kOddiStateClears, 0);
    draw();
    rc->EndScene();
    EndFrame(0);
    OddiSurface* s = GetRenderDisplay()->GetDrawSurface();
    OddiSurfaceDesc d{};
    s->GetDesc(&d);
    test_support::RgbImage image(int(d.width), int(d.height));
    const auto* p = static_cast<const uint8_t*>(s->Lock());
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint32_t v = 0;
        if (d.bitsPerPixel == 16) {
          // Rows are stepped by the pitch in bytes, which may be larger than the visible width.
          // Copying the bytes avoids reading through a pointer of the wrong type or alignment.
          uint16_t w;
          std::memcpy(&w, p + size_t(y) * d.pitch + size_t(x) * 2, 2);
          v = w;
        } else {
          std::memcpy(&v, p + size_t(y) * d.pitch + size_t(x) * 4, 4);
        }
        for (int k = 0; k < 3; ++k) {
          const uint32_t bits = v & d.mask[k];
          // Widens a channel to 8 bits by repeating its top bits at the bottom, so full intensity
          // gives 255. For mask F800 with right shift 11 and left shift 3, low is 13: 31 << 3 is
          // 248, and F800 >> 13 adds 7. The check against 32 covers channels with nothing to
          // repeat, where the shift would be out of range or the unsigned sum would wrap.
          const uint32_t low = d.rightShift[k] + 8 - 2 * d.leftShift[k];
          image.At(x, y)[k] =
              uint8_t(((bits >> d.rightShift[k]) << d.leftShift[k] | (low < 32 ? bits >> low : 0)) & 0xFF);
        }
      }
    }
    s->Unlock();
    return image;
  }

  // Set last in SetUp; TearDown undoes the start only when it is true.
  bool started_ = false;
};

}  // namespace

class SpriteOnScreen : public SoftwareScreen {};
class BitmapFontOnScreen : public SoftwareScreen {};

TEST_F(SpriteOnScreen, MatchesTheReference) {
  // 100 x 60, which tiles as 64 + 32 + 4 columns in one padded row: four colour
  // bands across, a gradient up, and a white frame.
  tTrueColourImage picture;
  picture.Allocate(100, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const uint32_t bands[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
      // Each colour byte is masked with 63 + 3y, which is at most 240 at y = 59, so no byte
      // carries into its neighbour.
      uint32_t c = bands[x / 25] & (0x3F3F3F3Fu + uint32_t(y * 3) * 0x010101u);
      if (x == 0 || y == 0 || x == 99 || y == 59) c = 0xFFFFFF;
      picture.SetPixel(x, y, 0xFF000000u | c);
    }
  tSprite sprite(picture, nullptr, 640, 480, nullptr);
  // Three columns by one row: 60 rounds up to 64 with only 4 rows wasted.
  ASSERT_EQ(sprite.GetTileCount(), 3);
  const test_support::RgbImage actual = Frame([&] {
    GetScreenMatrixStack()->Translate(50, 40, 0);
    sprite.Draw();
  });
  // The reference holds the region around the sprite (columns 40..199, rows
  // 30..109); everything else stays black.
  constexpr int kLeft = 40, kTop = 30, kWidth = 160, kHeight = 80;
  // The sprite covers columns 50..149 and rows 40..99, so the region keeps a black margin in which
  // a shifted or oversized drawing shows up.
  test_support::RgbImage region(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) std::memcpy(region.At(x, y), actual.At(kLeft + x, kTop + y), 3);
  const std::string reference = std::string(GLACIER_TEST_SOURCE_DIR) + "/reference/sprite_100x60.ppm";
  test_support::RgbImage expected;
  std::string error;
  if (!test_support::ReadPpm(reference, &expected, &error)) {
    // Left in the test's own scratch folder for review, to become the reference.
    const std::filesystem::path folder = support::TestScratchPath();
    std::filesystem::create_directories(folder);
    test_support::WritePpm((folder / "sprite_100x60.ppm").string(), region);
    FAIL() << error << " (the drawn region is in " << folder.string() << ")";
  }
  // Sizes are checked first because the loop below reads both images at the same positions.
  ASSERT_EQ(expected.width, kWidth);
  ASSERT_EQ(expected.height, kHeight);
  int worst = 0, worstX = 0, worstY = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k) {
        const int d = std::abs(int(region.At(x, y)[k]) - int(expected.At(x, y)[k]));
        if (d > worst) worst = d, worstX = x, worstY = y;
      }
  // Reports the worst pixel in screen coordinates, not region coordinates.
  EXPECT_LE(worst, kTolerance) << "at " << kLeft + worstX << "," << kTop + worstY;
  int litOutside = 0;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const bool inRegion = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
      const uint8_t* p = actual.At(x, y);
      if (!inRegion && p[0] + p[1] + p[2] > 0) ++litOutside;
    }
  EXPECT_EQ(litOutside, 0);
  // The picture's top-left corner (its last row) lands at the translation.
  EXPECT_EQ(actual.At(50, 40)[0], 255);
  // The column just left of the sprite must be black, which catches a shift of a single pixel.
  EXPECT_EQ(actual.At(49, 40)[0], 0);
}

TEST_F(BitmapFontOnScreen, HelloLightsOnlyItsBox) {
  platform::MappedFile file;
  const uint8_t* view = file.Open(std::string(GLACIER_DATA_DIR) + "/art/overlays/14sw_wp.o3d");
  ASSERT_NE(view, nullptr);
  tMaterialLoader materials;
  tFontLoader fonts;
  // The null pointer ends the list of loaders.
  tInventoryLoader* list[] = {&materials, &fonts, nullptr};
  ASSERT_EQ(LoadArtFile(list, view, static_cast<uint32_t>(file.Size()), 0), 0u);
  auto* font = static_cast<tBitmapFont*>(g_Inventory.Find(fonts.Section(), NameToUid("14SW_WP.FON")));
  ASSERT_NE(font, nullptr);
  const int w = font->GetStringWidth("HELLO"), h = font->GetHeight();
  // The width must be large enough for the box test to mean something.
  ASSERT_GT(w, 20);
  ASSERT_EQ(h, 14);
  const test_support::RgbImage frame = Frame([&] {
    GetScreenMatrixStack()->Translate(100, 100, 0);
    font->DrawString("HELLO");
  });
  int inside = 0, outside = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = frame.At(x, y);
      if (p[0] + p[1] + p[2] == 0) continue;
      if (x >= 100 && x < 100 + w && y >= 100 && y < 100 + h)
        ++inside;
      else
        ++outside;
    }
  // Without this lower bound a frame with no text at all would pass, since nothing would be lit
  // outside the box either.
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
}
