// The game thread's recorder: every Canvas2D call crosses to the window thread as a
// command and reaches the renderer's store with the same arguments in the same order;
// LoadImage waits for the images; the size queries answer at once from the inventory,
// also while the window thread clears it.
#include "render/recording_renderer_2d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "canvas_art.h"
#include "gui/support/recording_canvas.h"
#include "opal3d/inventory.h"
#include "opal3d/sprite.h"
#include "render/scene_command_queue.h"
#include "render/screen_image_store.h"
#include "store_fixture.h"

namespace render_test {
namespace {

using render::Canvas2D;
using render::RecordingRenderer2D;

// A renderer whose store is the canvas the test gives.
class CanvasRenderer : public render::HockeyRenderer {
 public:
  explicit CanvasRenderer(Canvas2D* canvas) : canvas_(canvas) {}
  void Init(const render::RendererInit&) override {}
  void Release() override {}
  void Frame() override {}
  intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  Canvas2D* GetScreenImageStore() override { return canvas_; }

 private:
  Canvas2D* canvas_;
};

// A queue over the canvas, executed by a window thread of its own until Stop.
class WindowThread {
 public:
  explicit WindowThread(Canvas2D* canvas) : queue_(std::make_unique<CanvasRenderer>(canvas)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        queue_.ExecuteQueued();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      queue_.ExecuteQueued();
    });
  }
  ~WindowThread() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    queue_.EndSyncs();
    stop_ = true;
    thread_.join();
  }
  render::SceneCommandQueue* queue() { return &queue_; }

 private:
  render::SceneCommandQueue queue_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Every operation, in the interface's order of arguments, with arrays and a text the
// caller changes right after the call.
void DrawEverything(Canvas2D& canvas) {
  std::uint32_t four[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  std::uint32_t three[3] = {0xFF00000A, 0xFF00000B, 0xFF00000C};
  float points[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  char text[] = "Face-off";
  canvas.LoadImage("Screen05.o3d", 55);
  canvas.DrawText(0.25f, 0.5f, text, 0x1234, 0xFFEEDDCC, 7);
  std::strcpy(text, "Changed!");
  canvas.DrawQuad(0.1f, 0.2f, 0.3f, 0.4f, four, 8);
  canvas.DrawImage(0.5f, 0.6f, 0.7f, 0.8f, 0x5678, four, 9);
  four[0] = 0;
  canvas.DrawTriangle(points, three, 10);
  points[0] = 99.0f;
  canvas.Remove(7);
  canvas.Move(8, 0.75f, 0.125f);
  canvas.SetDepth(9, 2.5f);
  canvas.SetClip(8, 0.1f, 0.2f, 0.3f, 0.4f);
  canvas.SetUseDirtyRects(0);
  canvas.MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
  canvas.SetLoadOption(1);
  canvas.ReleaseImages(55);
  canvas.Clear();
}

TEST(Recorder2D, EveryOperationReachesTheStoreAsCalled) {
  gui_test::RecordingCanvas direct, replayed;
  DrawEverything(direct);
  {
    WindowThread window(&replayed);
    RecordingRenderer2D recorder(window.queue());
    DrawEverything(recorder);
    const std::string long_text(3000, 'x');
    recorder.DrawText(0.0f, 0.0f, long_text.c_str(), 1, 2, 3);
    window.Stop();
  }
  ASSERT_EQ(replayed.calls.size(), direct.calls.size() + 1);
  for (std::size_t i = 0; i < direct.calls.size(); ++i) EXPECT_EQ(replayed.calls[i], direct.calls[i]);
  EXPECT_EQ(replayed.calls.back(),
            "DrawText 0.0000 0.0000 \"" + std::string(1023, 'x') + "\" 00000001 00000002 00000003")
      << "a text is copied up to 1023 bytes";
}

// A tick that takes the score panel off and draws it again with its text, batched as the
// game thread batches its ticks: every pass of the window thread ends after a whole tick,
// never between the removal and the text (the panel flickered without its text).
TEST(Recorder2D, ABatchedTickNeverReachesAFrameHalfDrawn) {
  gui_test::RecordingCanvas canvas;
  render::SceneCommandQueue queue(std::make_unique<CanvasRenderer>(&canvas));
  RecordingRenderer2D recorder(&queue);
  constexpr int kTicks = 3000;
  std::atomic<bool> done{false};
  std::thread game([&] {
    const std::uint32_t panel[4] = {0xC0102030, 0xC0102030, 0xC0102030, 0xC0102030};
    for (int tick = 0; tick < kTicks; ++tick) {
      render::SceneCommandBatch batch;
      recorder.Remove(57972721);
      recorder.DrawQuad(0.05f, 0.05f, 0.3f, 0.08f, panel, 57972721);
      recorder.DrawText(0.06f, 0.06f, "FEN 1", 2, 0xFFFFFFFF, 57972721);
    }
    done = true;
  });
  int passes_ending_mid_tick = 0;
  std::size_t calls_seen = 0;
  auto pass = [&] {
    queue.ExecuteQueued();
    if (canvas.calls.size() > calls_seen && canvas.calls.back().rfind("DrawText", 0) != 0) ++passes_ending_mid_tick;
    calls_seen = canvas.calls.size();
  };
  while (!done) pass();
  game.join();
  pass();
  EXPECT_EQ(passes_ending_mid_tick, 0);
  EXPECT_EQ(canvas.calls.size(), 3u * kTicks);
}

class Recorder2DArt : public RecorderEngineTest {};

TEST_F(Recorder2DArt, LoadWaitsChangesAreCopiedAndSizesAnswerAtOnce) {
  ScopedDataRoot data;
  data.Write("art.o3d", CanvasArt());
  render::ScreenImageStore store(16);
  WindowThread window(&store);
  RecordingRenderer2D recorder(window.queue());

  // Each edge case of the recorder, in one table.
  const std::function<void()> cases[] = {
      [&] {
        SCOPED_TRACE("LoadImage returns only after the window thread loaded the images");
        recorder.LoadImage("art.o3d", 60);
        EXPECT_NE(opal3d::g_Inventory.Find(opal3d::INVTEX, Uid("quad4")), nullptr);
      },
      [&] {
        SCOPED_TRACE("a text changed by its caller after the call keeps what it had");
        char text[8] = "A A";
        recorder.DrawText(0.0f, 0.0f, text, Uid("tiny"), 0xFFFFFFFF, 1);
        std::strcpy(text, "AAAAA");
        recorder.LoadImage("none.o3d", 61);  // a wait: everything before it has run
        ASSERT_NE(store.slot(0), nullptr);
        EXPECT_EQ(store.slot(0)->drawable->GetWidth(), 8);
      },
      [&] {
        SCOPED_TRACE("sizes from the font, texture, sprite and image sections; 0 x 0 for none");
        struct Size {
          const char* name;
          float w, h;
        } sizes[] = {{"quad4", 2, 2}, {"blob", 8, 8}, {"pic", 4, 4}, {"nothing", 0, 0}};
        for (const Size& s : sizes) {
          float w = -1, h = -1;
          recorder.GetImageSize(Uid(s.name), &w, &h);
          EXPECT_FLOAT_EQ(w, s.w / 640) << s.name;
          EXPECT_FLOAT_EQ(h, s.h / 480) << s.name;
        }
        float w = -1, h = -1;
        recorder.GetTextSize("A A", Uid("tiny"), &w, &h);
        EXPECT_FLOAT_EQ(w, 8.0f / 640);
        EXPECT_FLOAT_EQ(h, 8.0f / 480);
      },
  };
  for (const auto& c : cases) c();
  window.Stop();
}

// The window thread loads and purges the art while the game thread measures: every
// answer is either the object's size or none, and nothing freed is read.
TEST_F(Recorder2DArt, SizesDuringAnUnloadReadNothingFreed) {
  ScopedDataRoot data;
  data.Write("art.o3d", CanvasArt());
  render::ScreenImageStore store(4);
  RecordingRenderer2D recorder(nullptr);
  std::atomic<bool> done{false};
  std::thread window([&] {
    for (int i = 0; i < 150; ++i) {
      store.LoadImage("art.o3d", 70);
      opal3d::g_Inventory.PurgeTag(70);
    }
    done = true;
  });
  int answers = 0;
  while (!done) {
    for (const char* name : {"quad4", "blob", "pic"}) {
      float w = 0, h = 0;
      recorder.GetImageSize(Uid(name), &w, &h);
      EXPECT_TRUE(w == 0.0f || w * 640 == 2.0f || w * 640 == 4.0f || w * 640 == 8.0f) << w;
    }
    float w = 0, h = 0;
    recorder.GetTextSize("A A", Uid("tiny"), &w, &h);
    EXPECT_TRUE(w == 0.0f || w * 640 == 8.0f) << w;
    ++answers;
  }
  window.join();
  EXPECT_GT(answers, 0);
}

}  // namespace
}  // namespace render_test
