// The shell's glue to the screen engine's input: mouse-queue steps reach PointerInput in
// the app's display pixels on the right layer, and cursor confinements reach the window
// in logical pixels, mapped through the renderer's letterbox.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/screen_engine_port.h"
#include "core/block_heap.h"
#include "gui/pointer_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "input/mouse_queue.h"
#include "platform/window.h"

namespace app {

namespace {

class NoVariables : public gui::ScreenVariableTable {
 public:
  NoVariables() : gui::ScreenVariableTable(nullptr, 0) {}
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}
};

// An input node that records the events it gets, in design units.
class Probe : public gui::InputNode {
 public:
  using InputNode::InputNode;
  struct Event {
    std::uint8_t state;
    std::int32_t x, y;
    bool operator==(const Event&) const = default;
  };
  void PointerEvent(std::uint8_t, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t) override {
    events.push_back({state, x, y});
  }
  void WheelEvent(std::int32_t notches, std::int32_t x, std::int32_t y) override { wheel.push_back({notches, x, y}); }
  struct Turn {
    std::int32_t notches, x, y;
    bool operator==(const Turn&) const = default;
  };
  std::vector<Event> events;
  std::vector<Turn> wheel;
};

class MessageBoxUp : public FrontEndPort {
 public:
  bool MessageBoxShowing() override { return showing; }
  bool showing = false;
};

class ScreenInputGlue : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    ASSERT_EQ(gui::g_ScreenContext, nullptr);
    gui::ScreenEngine::CreateContext(&table);
    screen.SetDisplaySize(1280, 960);
    AppPorts ports = AppPorts::DoNothing();
    ports.front_end = &front_end;
    g_App.SetPorts(ports);
    saved_mode = g_App.mode.load();
  }
  void TearDown() override {
    gui::ScreenEngine::SetCursorHook(nullptr);
    gui::g_ScreenApp = nullptr;
    gui::ScreenEngine::DestroyContext();
    g_App.mode = saved_mode;
    g_App.SetPorts(AppPorts::DoNothing());
  }
  Probe* AddProbe(std::uint16_t screen) {
    auto* probe = new Probe(1, screen);
    gui::g_ScreenContext->nodes.Add(1, screen, probe);
    return probe;
  }

  NoVariables table;
  gui::ScreenApp screen{0, 0, 640, 480, &table};
  MessageBoxUp front_end;
  ScreenEngineShellPort port{g_App};
  std::int32_t saved_mode = 0;
};

}  // namespace

TEST_F(ScreenInputGlue, MouseStepsReachPointerInputScaledOnTheirLayer) {
  Probe* main = AddProbe(0);
  Probe* box = AddProbe(1);
  input::MouseQueue queue;
  port.ConnectPointer(queue);
  // No screen app yet: nothing is called.
  queue.HandleMessage(input::kMouseMove, 0, 320, 240);
  EXPECT_TRUE(main->events.empty());
  gui::g_ScreenApp = &screen;
  // Logical (320, 240) of the 640 x 480 display mode is (640, 480) of the app's
  // 1280 x 960 display, the centre: units (0, 0).
  g_App.mode = 2;
  queue.HandleMessage(input::kLeftButtonDown, 1, 320, 240);
  queue.HandleMessage(input::kMouseMove, 1, 0, 0);
  EXPECT_EQ(main->events, (std::vector<Probe::Event>{{1, 0, 0}, {5, -4096, 4096}}));
  EXPECT_TRUE(box->events.empty());
  front_end.showing = true;
  queue.HandleMessage(input::kMouseMove, 1, 640, 480);
  ASSERT_EQ(box->events.size(), 1u);
  EXPECT_EQ(box->events[0].x, 4096);
  g_App.mode = 1;  // a match: every layer
  queue.HandleMessage(input::kLeftButtonUp, 0, 640, 480);
  EXPECT_EQ(main->events.size(), 3u);
  EXPECT_EQ(box->events.size(), 2u);
}

// The wheel's notches reach the input nodes of the layer under the pointer, scaled as
// the pointer is: the box's layer while it is up.
TEST_F(ScreenInputGlue, WheelNotchesReachWheelInputOnTheirLayer) {
  Probe* main = AddProbe(0);
  Probe* box = AddProbe(1);
  input::MouseQueue queue;
  port.ConnectPointer(queue);
  gui::g_ScreenApp = &screen;
  g_App.mode = 2;
  queue.HandleMessage(input::kMouseWheel, input::WheelFlags(-240), 320, 240);
  queue.HandleMessage(input::kMouseWheel, input::WheelFlags(60), 0, 0);  // half a notch waits
  EXPECT_EQ(main->wheel, (std::vector<Probe::Turn>{{-2, 0, 0}}));
  front_end.showing = true;
  queue.HandleMessage(input::kMouseWheel, input::WheelFlags(60), 640, 480);
  EXPECT_EQ(box->wheel, (std::vector<Probe::Turn>{{1, 4096, -4096}}));
  EXPECT_EQ(main->wheel.size(), 1u);
  EXPECT_TRUE(main->events.empty()) << "no pointer call for a wheel";
}

TEST_F(ScreenInputGlue, TheCursorHookReachesRequestCursorClipInLogicalPixels) {
  gui::g_ScreenApp = &screen;
  port.SetCursorClipCallback(&RequestCursorClip);
  ASSERT_TRUE(g_App.CreateMainWindow());
  // The top-left quarter of the design: display (0, 0)-(640, 480) of 1280 x 960, which
  // is logical (0, 0)-(320, 240); no renderer on this window, so no letterbox.
  gui::ScreenEngine::ClipCursorTo(-4096, 4096, 0, 0);
  g_App.ApplyCursorClip();
  ASSERT_TRUE(g_MainWindow->mouse_rect().has_value());
  EXPECT_EQ(g_MainWindow->mouse_rect()->x, 0);
  EXPECT_EQ(g_MainWindow->mouse_rect()->y, 0);
  EXPECT_EQ(g_MainWindow->mouse_rect()->w, 320);
  EXPECT_EQ(g_MainWindow->mouse_rect()->h, 240);
  gui::ScreenEngine::ReleaseCursorClip();
  g_App.ApplyCursorClip();
  EXPECT_FALSE(g_MainWindow->mouse_rect().has_value());
  delete g_MainWindow;
  g_MainWindow = nullptr;
}

TEST(Letterbox, LogicalPixelsMapToTheScaledCentredView) {
  struct Row {
    platform::Letterbox view;
    std::int32_t x, y, wx, wy;
  };
  const Row rows[] = {
      {{640, 480, 640, 480}, 10, 20, 10, 20},       {{640, 480, 1280, 960}, 10, 20, 20, 40},  // twice the size
      {{640, 480, 1600, 960}, 10, 20, 180, 40},                                               // bars left and right
      {{640, 480, 1280, 1200}, 10, 20, 20, 160},                                              // bars above and below
      {{640, 480, 1280, 960}, 640, 480, 1280, 960}, {{0, 0, 1280, 960}, 7, 9, 7, 9},  // no logical size: unchanged
  };
  for (const Row& row : rows) {
    std::int32_t wx = 0, wy = 0;
    platform::LogicalToWindow(row.view, row.x, row.y, &wx, &wy);
    EXPECT_EQ(wx, row.wx) << row.view.window_w << "x" << row.view.window_h;
    EXPECT_EQ(wy, row.wy) << row.view.window_w << "x" << row.view.window_h;
  }
  EXPECT_EQ(PointerLayer(1, true), -1);
  EXPECT_EQ(PointerLayer(2, true), 1);
  EXPECT_EQ(PointerLayer(2, false), 0);
}

}  // namespace app
