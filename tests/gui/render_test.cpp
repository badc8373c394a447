// Screen pictures: the engine's own image store drawn by the software driver at
// 160 x 120, off-screen, compared with tests/gui/reference/<name>.ppm through the
// frame comparison, plus probe pixels worked out by hand. GUI_UPDATE_REFERENCES=1
// rewrites the references instead of comparing; a failing comparison leaves
// <name>.actual.ppm and <name>.diff.ppm under <build>/tests/gui_render_failures/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/block_heap.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_messages.h"
#include "opal3d/inventory.h"
#include "opal3d/names.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "opal3d/screenshot.h"
#include "platform/driver_library.h"
#include "platform/log.h"
#include "render/canvas2d.h"
#include "support/data_root.h"
#include "support/frame_compare.h"
#include "support/ppm.h"
#include "support/test_variables.h"

namespace gui_test {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;
constexpr int kTolerance = 2;

std::uint32_t Uid(const char* name) { return opal3d::NameToUid(name); }

class ScreenPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(platform::DriverLibrary::PathFor("oddisftr")))
      GTEST_SKIP() << "the software render driver is not built";
    platform::SetLogQuiet(true);
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    opal3d::tDisplayParams params;
    params.driver = "oddisftr";
    params.setup = OddiDisplaySetup{kWidth, kHeight, 16, 1, 0, 0, 0, 0};
    opal3d::InitRenderDriver(params);
    ASSERT_TRUE(opal3d::IsRenderDriverReady());
    opal3d::InitInventory();
    opal3d::ResetScreenState2D();
    started_ = true;
    gui::ScreenEngine::CreateApp(0, 0, kWidth, kHeight, &table, nullptr);
    gui::ScreenEngine::LoadSharedImage("screen_art.o3d");
    canvas = gui::g_ScreenCanvas;
  }
  void TearDown() override {
    if (!started_) return;
    gui::ScreenEngine::DestroyApp();
    opal3d::ResetScreenState2D();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    platform::SetLogQuiet(false);
  }

  // One frame: the store presented (the first frame of a test cleared first).
  void Frame() {
    OddiRenderContext* rc = opal3d::GetRenderContext();
    opal3d::BeginFrame();
    rc->SetClearColour(0xFF000000);
    rc->EnableState(kOddiStateClears, frames_++ == 0 ? 1 : 0);
    rc->BeginScene();
    gui::ScreenEngine::Present();
    rc->EndScene();
    opal3d::EndFrame(1);
  }

  static test_support::RgbImage Capture(OddiSurface* surface) {
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    test_support::RgbImage image(static_cast<int>(desc.width), static_cast<int>(desc.height));
    const auto* base = static_cast<const std::uint8_t*>(surface->Lock());
    std::vector<std::uint32_t> line(desc.width);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
      opal3d::ConvertScreenLine(reinterpret_cast<const std::uint16_t*>(base + std::size_t(y) * desc.pitch), line.data(),
                                desc.width, desc);
      for (std::uint32_t x = 0; x < desc.width; ++x) {
        std::uint8_t* p = image.At(static_cast<int>(x), static_cast<int>(y));
        p[0] = static_cast<std::uint8_t>(line[x] >> 16);
        p[1] = static_cast<std::uint8_t>(line[x] >> 8);
        p[2] = static_cast<std::uint8_t>(line[x]);
      }
    }
    surface->Unlock();
    return image;
  }
  static test_support::RgbImage Shown() { return Capture(opal3d::GetRenderDisplay()->GetFrontSurface()); }

  static ::testing::AssertionResult Near(const test_support::RgbImage& image, int x, int y, std::uint32_t rgb,
                                         int tolerance = 9) {
    const std::uint8_t* p = image.At(x, y);
    const int want[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    for (int k = 0; k < 3; ++k)
      if (std::abs(p[k] - want[k]) > tolerance)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                             << int(p[2]) << ", expected " << std::hex << rgb;
    return ::testing::AssertionSuccess();
  }

  // Compares with the reference picture, or rewrites it.
  static void Check(const std::string& name, const test_support::RgbImage& actual) {
    const std::string reference = std::string(GLACIER_TEST_SOURCE_DIR) + "/reference/" + name + ".ppm";
    if (const char* update = std::getenv("GUI_UPDATE_REFERENCES"); update && std::strcmp(update, "1") == 0) {
      EXPECT_TRUE(test_support::WritePpm(reference, actual)) << "cannot write " << reference;
      return;
    }
    test_support::RgbImage expected;
    std::string error;
    ASSERT_TRUE(test_support::ReadPpm(reference, &expected, &error))
        << error << " (GUI_UPDATE_REFERENCES=1 writes the references)";
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    const test_support::FrameComparison c = test_support::CompareFrames(actual, expected, kTolerance);
    if (c.differing == 0 && c.differingEdge == 0) return;
    const std::string out = std::string(GLACIER_BINARY_DIR) + "/tests/gui_render_failures";
    std::filesystem::create_directories(out);
    test_support::WritePpm(out + "/" + name + ".actual.ppm", actual);
    test_support::WritePpm(out + "/" + name + ".diff.ppm", c.diff);
    ADD_FAILURE() << name << ": " << c.differing << " pixels and " << c.differingEdge << " edge pixels differ (worst "
                  << c.worst << "), first at (" << c.firstX << ", " << c.firstY << "); see " << out;
  }

  support::ScopedDataRoot root{GLACIER_SCREEN_FIXTURES};
  TestVariableTable table;
  render::Canvas2D* canvas = nullptr;

 private:
  bool started_ = false;
  int frames_ = 0;
};

TEST_F(ScreenPicture, EveryKindOfEntry) {
  const std::uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  canvas->DrawQuad(0.05f, 0.05f, 0.4f, 0.3f, corners, 1);                      // pixels 8..72 x 6..42
  canvas->DrawText(0.55f, 0.1f, "HI OK", Uid("tiny"), 0xFFFFFF00, 2);          // from pixel (88, 12)
  canvas->DrawImage(0.55f, 0.3f, 0.05f, 32.0f / 480, Uid("quad4"), white, 3);  // 32 x 32 from (88, 36)
  canvas->DrawImage(0.05f, 0.5f, 0.1f, 64.0f / 480, Uid("blob"), white, 4);    // 16 x 16 from (8, 60)
  const float triangle[9] = {0.3f, 0.55f, 0, 0.5f, 0.9f, 0, 0.1f, 0.9f, 0};
  const std::uint32_t three[3] = {0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF};
  canvas->DrawTriangle(triangle, three, 5);
  canvas->DrawQuad(0.6f, 0.6f, 0.3f, 0.3f, white, 6);  // 96..144 x 72..108
  canvas->SetClip(6, 0.65f, 0.65f, 0.8f, 0.8f);        // rows 78..96, columns 104..128
  Frame();
  Frame();
  const test_support::RgbImage shown = Shown();
  EXPECT_TRUE(Near(shown, 9, 7, 0xFF0000)) << "the quad's top-left corner";
  EXPECT_TRUE(Near(shown, 71, 41, 0x0000FF)) << "its bottom-right corner";
  EXPECT_TRUE(Near(shown, 9, 41, 0xFFFFFF)) << "its bottom-left corner";
  EXPECT_TRUE(Near(shown, 88, 12, 0xFFFF00)) << "the H's first dot";
  EXPECT_TRUE(Near(shown, 90, 12, 0x000000)) << "the H's gap";
  // The texture is filtered (the display is not 640 x 480): each texel's centre.
  EXPECT_TRUE(Near(shown, 96, 44, 0xFF0000, 40)) << "the texture's top-left texel";
  EXPECT_TRUE(Near(shown, 112, 44, 0x00FF00, 40)) << "its top-right texel";
  EXPECT_TRUE(Near(shown, 96, 60, 0x0000FF, 40)) << "its bottom-left texel";
  EXPECT_TRUE(Near(shown, 112, 60, 0xFFFFFF, 40)) << "its bottom-right texel";
  EXPECT_TRUE(Near(shown, 15, 67, 0xFFFF00)) << "the sprite";
  EXPECT_TRUE(Near(shown, 48, 100, 0xFF00FF)) << "the triangle";
  EXPECT_TRUE(Near(shown, 110, 85, 0xFFFFFF)) << "the clipped quad inside its clip";
  EXPECT_TRUE(Near(shown, 100, 100, 0x000000)) << "the clipped quad outside its clip";
  Check("store_entries", shown);
}

// After the first two presents only dirty rectangles are repainted: a mark drawn
// straight into the frame outside them stays, while a replaced text's area is new.
TEST_F(ScreenPicture, OnlyDirtyRectanglesAreRepainted) {
  const std::uint32_t navy[4] = {0xFF000040, 0xFF000040, 0xFF000040, 0xFF000040};
  canvas->DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, navy, 1);
  canvas->SetDepth(1, 1.0f);
  canvas->DrawText(0.1f, 0.1f, "HI", Uid("tiny"), 0xFFFFFFFF, 2);  // from pixel (16, 12)
  Frame();
  Frame();
  EXPECT_TRUE(Near(Shown(), 18, 12, 0x000040)) << "the H's gap";

  OddiSurface* back = opal3d::GetRenderDisplay()->GetDrawSurface();
  OddiSurfaceDesc desc{};
  back->GetDesc(&desc);
  auto* base = static_cast<std::uint8_t*>(back->Lock());
  for (int y = 100; y < 104; ++y)
    for (int x = 140; x < 144; ++x) reinterpret_cast<std::uint16_t*>(base + std::size_t(y) * desc.pitch)[x] = 0xF81F;
  back->Unlock();

  canvas->Remove(2);
  canvas->DrawText(0.1f, 0.1f, "O", Uid("tiny"), 0xFFFFFFFF, 2);
  Frame();
  const test_support::RgbImage shown = Shown();
  EXPECT_TRUE(Near(shown, 141, 101, 0xFF00FF)) << "the mark outside every dirty rectangle";
  EXPECT_TRUE(Near(shown, 18, 12, 0xFFFFFF)) << "the O's top row where the H had its gap";
  EXPECT_TRUE(Near(shown, 24, 14, 0x000040)) << "where the I was";
  Check("dirty_rects", shown);
}

// A compiled screen of every drawing element: texts at three anchors, an image, a
// four-corner rectangle, a list with its second row highlighted and the pointer. One
// step message to the list moves the highlight to the third row.
TEST_F(ScreenPicture, ScreenElementsAndAListStep) {
  const std::unique_ptr<gui::ScreenFileReader> screen = gui::ScreenFileReader::Load("picture.bin", 0);
  ASSERT_NE(screen, nullptr);
  gui::ScreenEngine::FocusScreen(0);
  auto* list = gui::ScreenEngine::FindObject(19, 0);
  ASSERT_NE(list, nullptr);
  list->Message(gui::kMsgNext);                               // from row 0 to row 1
  gui::ScreenEngine::PointerInput(0, 0, 20, 90, 20, 90, -1);  // the pointer to pixel (20, 90)
  gui::ScreenEngine::DrawScreen(0);
  Frame();
  Frame();
  test_support::RgbImage shown = Shown();
  // The backdrop is (0, 0, 16) doubled. The pixel font's dots are 2 x 2 pixels here,
  // a dot column of spacing after each glyph included in the text's width.
  EXPECT_TRUE(Near(shown, 4, 100, 0x000020)) << "the backdrop";
  EXPECT_TRUE(Near(shown, 10, 10, 0xFEFEFE)) << "the left text's H, from design (40, 40)";
  EXPECT_TRUE(Near(shown, 12, 10, 0x000020)) << "the H's gap";
  // "HIH" is 10 dots, 20 pixels, centred on pixel 80.
  EXPECT_TRUE(Near(shown, 70, 10, 0xFEFE00)) << "the centred text's first dot";
  EXPECT_TRUE(Near(shown, 69, 10, 0x000020)) << "left of the centred text";
  EXPECT_TRUE(Near(shown, 86, 10, 0xFEFE00)) << "the centred text's last dot";
  // "IH" is 6 dots ending at pixel 150: its I at 138, its H's right stroke at 146.
  EXPECT_TRUE(Near(shown, 138, 10, 0x00FEFE)) << "the right text's I";
  EXPECT_TRUE(Near(shown, 146, 10, 0x00FEFE)) << "the right text's H";
  EXPECT_TRUE(Near(shown, 148, 10, 0x000020)) << "the spacing after it";
  // Corners in the order top-left, top-right, bottom-right, bottom-left, raw.
  EXPECT_TRUE(Near(shown, 61, 41, 0xFF0000, 40)) << "the rectangle's top-left corner";
  EXPECT_TRUE(Near(shown, 98, 41, 0x00FF00, 40)) << "its top-right corner";
  EXPECT_TRUE(Near(shown, 98, 58, 0x0000FF, 40)) << "its bottom-right corner";
  EXPECT_TRUE(Near(shown, 61, 58, 0xFFFFFF, 40)) << "its bottom-left corner";
  // Rows 12 pixels apart from pixel (110, 75): plain grey, the selected one yellow.
  EXPECT_TRUE(Near(shown, 110, 75, 0x808080)) << "the list's first row";
  EXPECT_TRUE(Near(shown, 110, 87, 0xFEFE00)) << "the highlighted second row";
  EXPECT_TRUE(Near(shown, 110, 99, 0x808080)) << "the third row";
  EXPECT_TRUE(Near(shown, 20, 90, 0xFFFF00)) << "the pointer picture";
  Check("screen_elements", shown);

  list->Message(gui::kMsgNext);
  gui::ScreenEngine::DrawScreen(0);
  Frame();
  shown = Shown();
  EXPECT_TRUE(Near(shown, 110, 87, 0x808080)) << "the second row is plain again";
  EXPECT_TRUE(Near(shown, 110, 99, 0xFEFE00)) << "the third row is highlighted";
  Check("screen_elements_step", shown);
}

}  // namespace
}  // namespace gui_test
