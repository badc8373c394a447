/*
 * Feeds hand-made window messages to the global App and checks the port calls, flags and return
 * values that follow. The fixture plugs a RecordingPorts into g_App before each test and takes it
 * out afterwards, so a test compares the recorded calls, in order, with the list it expects. App,
 * window, game thread and shell flags are shared by the whole process, so whatever a test sets
 * beyond the fixture's own clean-up it must put back itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/game_thread.h"
#include "core/play_state.h"
#include "platform/window.h"
#include "recording_ports.h"
#include "render/hockey_renderer.h"
#include "render/scene_command_queue.h"

namespace app {

namespace msg = platform::msg;

namespace {

class WindowProc : public testing::Test {
 protected:
  void SetUp() override {
    InitShellFlags();
    g_App.SetPorts(ports.All());
  }
  void TearDown() override {
    // Only a test that created a game thread has one here. The stop request comes before the
    // delete, and the null pointer keeps the next test from reaching a deleted object.
    if (g_GameThread) {
      g_GameThread->RequestStop();
      delete g_GameThread;
      g_GameThread = nullptr;
    }
    // A test that fails with this flag still set would otherwise make a later close message be
    // ignored.
    starting_game = 0;
    g_App.SetPorts(AppPorts::DoNothing());
    ClearShellFlags();
  }
  RecordingPorts ports;
};

}  // namespace

TEST_F(WindowProc, MessagesReachTheirOwners) {
  // One message and everything it may cause; an empty call list means no port hears of it. Mouse
  // positions are packed in lparam, x in the low 16 bits and y in the high: 0x00500040 gives x
  // 0x40 = 64 and y 0x50 = 80. The monitor power row sets a low bit in the command, which must not
  // hide it.
  struct Row {
    const char* what;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    intptr_t result;
    std::vector<std::string> calls;
  } rows[] = {
      {"key down", msg::kKeyDown, 'A', 0x1E0001, 0, {"Input.OnKeyDown(0x41,0x1E0001)", "FrontEnd.PollKeyboard"}},
      {"key up", msg::kKeyUp, 'A', 0xC01E0001, 0, {"Input.OnKeyUp(0x41,0xC01E0001)", "FrontEnd.PollKeyboard"}},
      {"Alt", msg::kSysKeyDown, 0x12, 0x20380001, 0, {"Input.OnKeyDown(0x12,0x20380001)", "FrontEnd.PollKeyboard"}},
      {"F10", msg::kSysKeyUp, 0x79, 0xC0440001, 0, {"Input.OnKeyUp(0x79,0xC0440001)", "FrontEnd.PollKeyboard"}},
      {"Alt+Tab stays with the desktop", msg::kSysKeyDown, 0x09, 0x200F0001, 0, {}},
      {"Alt+F4 stays with the desktop", msg::kSysKeyDown, 0x73, 0x203E0001, 0, {}},
      {"screen saver", msg::kSysCommand, msg::kScScreenSave, 0, 1, {}},
      {"monitor power", msg::kSysCommand, msg::kScMonitorPower | 2, 0, 1, {}},
      {"other system command", msg::kSysCommand, 0xF020, 0, 0, {}},
      {"mouse move", msg::kMouseMove, msg::kMkShift, 0x00500040, 0, {"Input.MousePush(0x200,0x4,64,80)"}},
      {"left double click", msg::kLButtonDblClk, msg::kMkLButton, 0x00020001, 0,
       {"Input.MousePush(0x203,0x1,1,2)"}},
      {"middle up", msg::kMButtonUp, 0, 0x01E0027F, 0, {"Input.MousePush(0x208,0x0,639,480)"}},
      {"unknown message", 0x0401, 0, 0, 0, {}},
  };
  ports.front_end_exists = true;
  ports.mouse_queue_exists = true;
  for (const Row& row : rows) {
    // Without this, each row would also see the calls of the rows before it.
    ports.ClearCalls();
    EXPECT_EQ(g_App.WindowProc(row.message, row.wparam, row.lparam), row.result) << row.what;
    EXPECT_EQ(ports.calls(), row.calls) << row.what;
  }
  // Without a front end or a mouse queue the messages stop at the keyboard.
  ports.front_end_exists = false;
  ports.mouse_queue_exists = false;
  ports.ClearCalls();
  g_App.WindowProc(msg::kKeyDown, 'B', 0x300001);
  g_App.WindowProc(msg::kLButtonDown, msg::kMkLButton, 0);
  EXPECT_EQ(ports.calls(), std::vector<std::string>{"Input.OnKeyDown(0x42,0x300001)"});
}

// A key pressed into the open developer console does not also reach the game; its
// release does, so a key held before the console opened is let go.
TEST_F(WindowProc, KeysTheConsoleTookStayWithIt) {
  // A renderer that does nothing but answer whether the console took the key, with the answer the
  // test chooses.
  class ConsoleRenderer : public render::HockeyRenderer {
   public:
    void Init(const render::RendererInit&) override {}
    void Release() override {}
    void Frame() override {}
    intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
    bool KeyTakenByConsole() const override { return taken; }
    bool taken = true;
  };
  auto owned = std::make_unique<ConsoleRenderer>();
  // The queue takes ownership below, so this plain pointer is the test's way to change the answer;
  // it is good only while the queue lives.
  ConsoleRenderer* renderer = owned.get();
  render::SceneCommandQueue queue(std::move(owned));
  g_App.scene_queue = &queue;
  ports.front_end_exists = true;
  g_App.WindowProc(msg::kKeyDown, 'A', 0x1E0001);
  // The console still claims keys here, yet the release is passed on; only the key down before it
  // is held back.
  g_App.WindowProc(msg::kKeyUp, 'A', 0xC01E0001);
  renderer->taken = false;
  g_App.WindowProc(msg::kKeyDown, 'B', 0x300001);
  // The queue is a local, so the App must let go of it before the test returns.
  g_App.scene_queue = nullptr;
  EXPECT_EQ(ports.calls(), (std::vector<std::string>{"Input.OnKeyUp(0x41,0xC01E0001)", "FrontEnd.PollKeyboard",
                                                     "Input.OnKeyDown(0x42,0x300001)", "FrontEnd.PollKeyboard"}));
}

TEST_F(WindowProc, CloseIsIgnoredWhileAGameStarts) {
  running = 1;
  starting_game = 1;
  EXPECT_EQ(g_App.WindowProc(msg::kClose, 0, 0), 0);
  EXPECT_EQ(g_App.WindowProc(msg::kDestroy, 0, 0), 0);
  EXPECT_EQ(running.load(), 1);
  // Nothing but this flag differs from the ignored close above, so it alone decides whether
  // running drops to 0.
  starting_game = 0;
  EXPECT_EQ(g_App.WindowProc(msg::kClose, 0, 0), 0);
  EXPECT_EQ(running.load(), 0);
}

TEST_F(WindowProc, DeactivationPausesOnlyOutsideANetworkGame) {
  // The thread gets an empty function, as only its tick switch is looked at. TearDown stops and
  // deletes it.
  g_GameThread = new GameThread([] {});
  struct Row {
    core::NetRole role;
    bool ticks_after_deactivation;
  } rows[] = {{core::NetRole::kNone, false}, {core::NetRole::kServer, true}, {core::NetRole::kClient, true}};
  ports.game_setup_exists = true;
  // Static, because the lambda handed over as role source captures nothing and can still read it.
  static core::NetRole s_role;
  core::NetRoleSource saved_source = core::SetNetRoleSource([] { return s_role; });
  for (const Row& row : rows) {
    s_role = row.role;
    ports.ClearCalls();
    // A wparam of 0 means the application loses activation, 1 that it gains it.
    g_App.WindowProc(msg::kActivateApp, 0, 0);
    // The active flag falls for every role; only the ticks depend on the network role, since a
    // server or client must go on running.
    EXPECT_EQ(app_active.load(), 0);
    EXPECT_EQ(g_GameThread->ticks_enabled(), row.ticks_after_deactivation) << int(row.role);
    g_App.WindowProc(msg::kActivateApp, 1, 0);
    EXPECT_EQ(app_active.load(), 1);
    EXPECT_TRUE(g_GameThread->ticks_enabled());
    // Losing the keyboard releases every key; regaining it changes no key.
    EXPECT_EQ(ports.calls(), (std::vector<std::string>{"Input.ReleaseAllKeys", "Settings.SetGammaLevel"}));
  }
  // The role source is process-wide, so the earlier one goes back for later tests.
  core::SetNetRoleSource(std::move(saved_source));
}

TEST_F(WindowProc, CursorClipIsAtLeastOnePixel) {
  ASSERT_TRUE(g_App.CreateMainWindow());
  const ClipPoint same{100, 50};
  // Equal corners would make a 0 by 0 rectangle; each side is raised to 1.
  RequestCursorClip(&same, &same);
  g_App.ApplyCursorClip();
  ASSERT_TRUE(g_MainWindow->mouse_rect().has_value());
  EXPECT_EQ(g_MainWindow->mouse_rect()->x, 100);
  EXPECT_EQ(g_MainWindow->mouse_rect()->y, 50);
  EXPECT_EQ(g_MainWindow->mouse_rect()->w, 1);
  EXPECT_EQ(g_MainWindow->mouse_rect()->h, 1);

  const ClipPoint top_left{10, 20}, bottom_right{330, 260};
  // The size is the plain difference of the corners: 330 - 10 = 320 wide and 260 - 20 = 240 high.
  RequestCursorClip(&top_left, &bottom_right);
  g_App.ApplyCursorClip();
  EXPECT_EQ(g_MainWindow->mouse_rect()->w, 320);
  EXPECT_EQ(g_MainWindow->mouse_rect()->h, 240);

  RequestCursorClip(nullptr, &bottom_right);  // either point missing frees the clip
  g_App.ApplyCursorClip();
  EXPECT_FALSE(g_MainWindow->mouse_rect().has_value());
  // The fixture does not delete the window, so the test does it and clears the pointer.
  delete g_MainWindow;
  g_MainWindow = nullptr;
}

TEST(AppFields, PathSettersKeep255Characters) {
  const std::string long_path(400, 'p');
  // 400 characters go in and the first 255 stay; the rest is dropped without an error.
  g_App.SetManifest(long_path.c_str());
  EXPECT_EQ(std::string(g_App.manifest), std::string(255, 'p'));
  g_App.SetDispDll("oddi/oddiglr");
  EXPECT_STREQ(g_App.disp_dll, "oddi/oddiglr");
  // Null is accepted and leaves an empty string, not the previous path.
  g_App.SetManifest(nullptr);
  EXPECT_STREQ(g_App.manifest, "");
  // The setters write to the global App, so these values are what later tests find there.
  g_App.SetManifest("art/manifest.txt");
  g_App.SetDispDll("oddi/oddisftd");
}

}  // namespace app
