// The screen app and the flat interface around it: creating it twice, loading and
// unloading layers with their image tags, a screen file that cannot be read, the
// units-to-pixels conversions and what DestroyApp leaves behind.
#include "gui/screen_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_frame.h"
#include "platform/log.h"
#include "support/data_root.h"
#include "support/property_builder.h"
#include "support/recording_canvas.h"
#include "support/recording_node.h"
#include "support/test_variables.h"

namespace gui_test {
namespace {

using gui::ScreenEngine::CreateApp;

// What the canvas saw when the first frame of a screen was made.
std::vector<std::string>* g_calls_at_frame = nullptr;
RecordingCanvas* g_canvas = nullptr;
gui::ScreenRecordConstructor g_make_frame = nullptr;

// Takes the place of the frame factory in record_constructors, with the globals carrying the
// test's state to it. The snapshot is taken while the list is still empty, so later frames do not
// overwrite it, and the saved factory then makes the frame as usual.
gui::ScreenRecordResult MakeFrameAndNote(const gui::ScreenRecord& record) {
  if (g_calls_at_frame && g_calls_at_frame->empty()) *g_calls_at_frame = g_canvas->calls;
  return g_make_frame(record);
}

// No app exists when a test starts, so each test calls CreateApp itself. gtest runs TearDown
// before the members are destroyed, so DestroyApp can still release images through the canvas.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    ASSERT_EQ(gui::g_ScreenApp, nullptr);
  }
  void TearDown() override {
    // Unloads from the back until the list is empty; the loop ends because a successful unload
    // removes its entry. The app pointer is tested first, as a test may have destroyed the app
    // already.
    while (gui::g_ScreenApp && !gui::g_ScreenApp->screens().empty())
      gui::g_ScreenApp->UnloadScreen(gui::g_ScreenApp->screens().back()->screen);
    gui::ScreenEngine::DestroyApp();
    g_calls_at_frame = nullptr;
    g_canvas = nullptr;
    platform::SetLogQuiet(false);
  }
  bool Saw(const std::string& call) const {
    return std::find(canvas.calls.begin(), canvas.calls.end(), call) != canvas.calls.end();
  }

  support::ScopedDataRoot root{GLACIER_SCREEN_FIXTURES};
  TestVariableTable table;
  RecordingCanvas canvas;
};

TEST_F(AppTest, CreationLayersPresentAndConversions) {
  // The cases share one fixture with no TearDown between them, so each destroys its app at the
  // end. A failed ASSERT leaves just its own lambda, and the next case still runs.
  const std::function<void()> cases[] = {
      [&] {
        SCOPED_TRACE("a second CreateApp keeps the context, its factories and the table");
        gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, nullptr);
        gui::ScreenEngineContext* context = gui::g_ScreenContext;
        const auto frame_maker = context->record_constructors[gui::kRecFrame];
        ASSERT_NE(frame_maker, nullptr);
        EXPECT_EQ(app->owns_draw_target, 1);
        TestVariableTable other;
        // The second call returns the same app but takes over the new area and canvas; the design
        // size and the variable table stay those of the first call.
        EXPECT_EQ(CreateApp(64, 32, 320, 240, &other, &canvas), app);
        EXPECT_EQ(gui::g_ScreenContext, context);
        EXPECT_EQ(context->record_constructors[gui::kRecFrame], frame_maker);
        EXPECT_EQ(context->variables, &table);
        EXPECT_EQ(app->variables, &table);
        EXPECT_EQ(app->design_width, 640);
        EXPECT_EQ(app->width, 320);
        EXPECT_EQ(app->origin_x, 64);
        // The area is 8192 units across whatever its pixel width: 64 * 8192 / 320 is 1638.4, cut
        // to 1638 by the integer division.
        EXPECT_EQ(context->origin_x_units, 64 * 8192 / 320);
        EXPECT_EQ(gui::g_ScreenCanvas, &canvas);
        EXPECT_EQ(app->owns_draw_target, 0);
        gui::ScreenEngine::DestroyApp();
      },
      [&] {
        SCOPED_TRACE("Present with the owner's draw target does nothing");
        CreateApp(0, 0, 640, 480, &table, &canvas);
        canvas.calls.clear();
        EXPECT_TRUE(gui::ScreenEngine::Present());
        EXPECT_TRUE(canvas.calls.empty());
        gui::ScreenEngine::DestroyApp();
      },
      [&] {
        SCOPED_TRACE("layer 1 over layer 0, then unloaded: images load under tag 50 again");
        gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, &canvas);
        ASSERT_TRUE(app->LoadScreen(0, "hello.bin", nullptr));
        ASSERT_TRUE(app->LoadScreen(1, "hello.bin", nullptr));
        EXPECT_EQ(app->current_screen, 1);
        EXPECT_TRUE(app->UnloadScreen(1));
        EXPECT_EQ(app->current_screen, 0);
        canvas.calls.clear();
        app->LoadScreenImage("extra.o3d");
        // The tag is 50 plus the current layer, here 0; had layer 1 stayed current it would be 51.
        EXPECT_EQ(canvas.calls, std::vector<std::string>{"LoadImage extra.o3d 50"});
        app->UnloadScreen(0);
        gui::ScreenEngine::DestroyApp();
      },
      [&] {
        SCOPED_TRACE("units to pixels on a 640 x 480 area");
        gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, &canvas);
        // One pixel is 8192 / 640 = 12.8 units and unit 0 is the centre, pixel 320. Unit 1 stays
        // in that pixel, while -13 is just over one pixel to the left and gives 319.
        const std::pair<int, int> across[] = {{0, 320}, {-4096, 0}, {4096, 640}, {1, 320}, {-13, 319}};
        for (auto [units, pixel] : across) EXPECT_EQ(app->UnitsToPixelX(units), pixel) << units;
        // Units grow upwards and pixels downwards, so the top edge is 4096 units but pixel 0.
        EXPECT_EQ(app->UnitsToPixelY(4096), 0);
        EXPECT_EQ(app->UnitsToPixelY(-4096), 480);
        EXPECT_EQ(app->PixelToUnitX(320), 0);
        EXPECT_EQ(app->PixelToUnitY(0), 4096);
        // -1 * 8192 / 640 is -12.8, which floor takes to -13, and -4096 - 13 is -4109; truncation
        // would give -4108.
        EXPECT_EQ(app->PixelToUnitX(-1), -4109) << "a negative numerator rounds by floor";
        gui::ScreenEngine::DestroyApp();
      },
  };
  for (const auto& c : cases) c();
}

TEST_F(AppTest, AFramePlacedInPixelsUsesTheAppsArea) {
  CreateApp(0, 0, 800, 600, &table, &canvas);
  PropertyImages images;
  auto* frame = new gui::ScreenFrame(7, 0, images.Make(PropertyListBuilder().Add(13, {0, 0}).End()));
  gui::g_ScreenContext->frames.Add(7, 0, frame);
  // 400 of 800 and 300 of 600 pixels are half the area, 4096 units each way. The position is the
  // centre of the rectangle, so the top left quarter lies at -2048, 2048.
  frame->SetRect(0, 0, 400, 300);
  // Property values are 16-bit words; -2048 is held as 0xF800 and the cast brings the sign back.
  EXPECT_EQ(static_cast<std::int16_t>(frame->GetProperty(gui::kPropPosition, 0)), -2048);
  EXPECT_EQ(static_cast<std::int16_t>(frame->GetProperty(gui::kPropPosition, 1)), 2048);
  EXPECT_EQ(frame->GetWidthUnits(), 4096);
  EXPECT_EQ(frame->GetHeightUnits(), 4096);
}

TEST_F(AppTest, AScreensImagesExistWhenItsElementsAreMade) {
  gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, &canvas);
  std::vector<std::string> at_frame;
  g_calls_at_frame = &at_frame;
  g_canvas = &canvas;
  // The swap has to come after CreateApp, which fills the factory table, and before LoadScreen,
  // which uses it.
  g_make_frame = gui::g_ScreenContext->record_constructors[gui::kRecFrame];
  gui::g_ScreenContext->record_constructors[gui::kRecFrame] = MakeFrameAndNote;
  ASSERT_TRUE(app->LoadScreen(0, "hello.bin", "hello_art.o3d"));
  EXPECT_EQ(at_frame, std::vector<std::string>{"LoadImage hello_art.o3d 50"});
  EXPECT_EQ(canvas.calls.back(), "MarkDirty 0.0000 0.0000 1.0000 1.0000");
}

TEST_F(AppTest, UnloadingALayerNotLoadedReleasesItsTag) {
  gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, &canvas);
  // Layer 2 has no entry, so the result is false, yet its tag 50 + 2 is released and the current
  // layer becomes 2 - 1.
  EXPECT_FALSE(app->UnloadScreen(2));
  EXPECT_EQ(canvas.calls, std::vector<std::string>{"ReleaseImages 52"});
  EXPECT_EQ(app->current_screen, 1);
}

// A screen file that cannot be read makes no entry and keeps the current screen; the
// images loaded for it stay under their tag until the layer is unloaded.
TEST_F(AppTest, AnUnreadableScreenFileLoadsNothingIntoTheLayer) {
  gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, &canvas);
  ASSERT_TRUE(app->LoadScreen(0, "hello.bin", nullptr));
  canvas.calls.clear();
  EXPECT_FALSE(app->LoadScreen(1, "missing.bin", "missing_art.o3d"));
  EXPECT_EQ(app->screens().size(), 1u);
  EXPECT_EQ(app->current_screen, 0);
  EXPECT_EQ(canvas.calls,
            (std::vector<std::string>{"LoadImage missing_art.o3d 51", "MarkDirty 0.0000 0.0000 1.0000 1.0000"}));
  EXPECT_FALSE(app->UnloadScreen(1));
  EXPECT_TRUE(Saw("ReleaseImages 51"));
  EXPECT_GT(gui::g_ScreenContext->frames.Count(), 0) << "layer 0 is untouched";
}

TEST_F(AppTest, DestroyAppReleasesTheSharedImagesAndEmptiesEverything) {
  gui::ScreenApp* app = CreateApp(0, 0, 640, 480, &table, &canvas);
  gui::ScreenEngine::LoadSharedImage("shared.o3d");
  ASSERT_TRUE(app->LoadScreen(0, "hello.bin", nullptr));
  int deleted = 0;
  // The context owns the nodes added to it; the count shows that DestroyApp deleted this one
  // exactly once.
  gui::g_ScreenContext->nodes.Add(40000, 0, new RecordingNode(gui::kKindPlain, &deleted));
  ASSERT_NE(gui::g_LanguageText, nullptr);
  gui::ScreenEngine::DestroyApp();
  // Shared images have tag 255, apart from the layer tags, and are released last, after the layer
  // that is still loaded.
  EXPECT_EQ(canvas.calls.front(), "LoadImage shared.o3d 255");
  EXPECT_EQ(canvas.calls.back(), "ReleaseImages 255");
  EXPECT_EQ(deleted, 1);
  // SetUp of the next test relies on the app pointer being null again.
  EXPECT_EQ(gui::g_ScreenContext, nullptr);
  EXPECT_EQ(gui::g_ScreenApp, nullptr);
  EXPECT_EQ(gui::g_ScreenCanvas, nullptr);
  EXPECT_EQ(gui::g_LanguageText, nullptr);
}

}  // namespace
}  // namespace gui_test
