// Display starts: the first one inside the guard (window thread), and the re-creation,
// mode change and front-end reset of the game thread, whose renderer steps run on a
// stand-in window thread that executes the queue. The renderer records each step with
// the guard file's byte at that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/display_port.h"
#include "app/display_setup.h"
#include "app/settings_ports.h"
#include "core/object_scripter.h"
#include "core/startup_options.h"
#include "platform/log.h"
#include "platform/window.h"
#include "recording_ports.h"
#include "render/scene_command_queue.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Gives the file's first byte as decimal text: a file holding '\x01' yields "1" and one holding
// '\0' yields "0". A missing file and an empty one both give "none", because the read fails either
// way. The file is opened anew on each call, so the answer is what is on disk at that moment.
std::string GuardByte(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char c = 'x';
  if (!in.get(c)) return "none";
  return std::to_string(static_cast<int>(c));
}

// Writes into the fixture's RecordingPorts, so renderer steps and port calls land in one list and
// their relative order can be compared. It keeps only a reference to that log, which must
// therefore outlive the queue that owns the renderer.
class GuardRenderer : public render::HockeyRenderer {
 public:
  GuardRenderer(RecordingPorts& log, fs::path guard) : log_(log), guard_(std::move(guard)) {}
  void Init(const render::RendererInit& init) override {
    log_.Record("Init(" + init.driver + "," + std::to_string(init.width) + "x" + std::to_string(init.height) + "x" +
                std::to_string(init.bits_per_pixel) + ",windowed=" + std::to_string(init.windowed) +
                ",display=" + std::to_string(init.display) + ") guard=" + GuardByte(guard_));
  }
  void Release() override {
    log_.Record("Release guard=" + GuardByte(guard_));
    // Runs on whichever thread executes the release, after the step has been recorded. An empty
    // function is skipped, so tests that set no hook are unaffected.
    if (on_release) on_release();
  }
  void Frame() override {}
  intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  void SetDisplayMode(int32_t w, int32_t h, int32_t bpp) override {
    log_.Record("SetDisplayMode(" + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bpp) + ")");
  }
  void SetClears(bool on) override { log_.Record(std::string("SetClears(") + (on ? "1" : "0") + ")"); }

  std::function<void()> on_release;

 private:
  RecordingPorts& log_;
  fs::path guard_;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the running test and emptied first, so a safe.dat left by an
    // earlier run cannot decide which driver is chosen.
    root = fs::path(GLACIER_SCRATCH_DIR) / (std::string("display_start_") + info->name());
    fs::remove_all(root);
    fs::create_directories(root);
    guard_file = root / "safe.dat";
    app.safe_dat.SetPath(guard_file.string());
    app.SetPorts(ports.All());
    app.SetDispDll("oddi\\oddiglr");
    std::string error;
    window = platform::Window::Create("display test", 320, 240, &error);
    ASSERT_TRUE(window) << error;
    g_MainWindow = window.get();
    auto r = std::make_unique<GuardRenderer>(ports, guard_file);
    // The raw pointer is taken before ownership moves into the queue; it is valid only while the
    // queue lives.
    renderer = r.get();
    queue = std::make_unique<render::SceneCommandQueue>(std::move(r));
    app.scene_queue = queue.get();
    saved_front_end = core::GetStartupOption(0, core::kOptFrontEnd);
    core::SetStartupOption(0, core::kOptFrontEnd, 1);
    scripter_port.CreateScripter();
    g_DisplaySetup.display_changed = 0;
  }
  // The order matters: the window thread uses the queue, so it is joined before the queue goes,
  // and each shared pointer is cleared before the object behind it is destroyed. The start-up
  // option and the display_changed flag outlive the fixture, so they are put back for the next
  // test.
  void TearDown() override {
    StopWindowThread();
    core::SetStartupOption(0, core::kOptFrontEnd, saved_front_end);
    g_DisplaySetup.display_changed = 0;
    app.scene_queue = nullptr;
    queue.reset();
    g_MainWindow = nullptr;
    window.reset();
    platform::SetLogQuiet(false);
  }

  // A stand-in window thread that executes the queue until stopped or paused.
  void StartWindowThread() {
    // Must be cleared before the thread exists, or a restarted thread could see the old stop and
    // leave its loop at once.
    stop = false;
    window_thread = std::thread([this] {
      while (!stop) {
        // Pausing is looked at only between passes: a pass already under way runs on, and the
        // thread stays alive so that it can still be joined.
        if (!paused) queue->ExecuteQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void StopWindowThread() {
    stop = true;
    // The check lets TearDown call this again after a test has already joined the thread, or when
    // none was started.
    if (window_thread.joinable()) window_thread.join();
  }

  fs::path root, guard_file;
  RecordingPorts ports;
  // Members are built in declaration order, and the scripter port takes the app and the display
  // port takes the scripter port, so these three must stay in this sequence.
  App app;
  ScripterShellPort scripter_port{app};
  DisplayShellPort display{scripter_port};
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<render::SceneCommandQueue> queue;
  GuardRenderer* renderer = nullptr;
  int32_t saved_front_end = 1;
  std::thread window_thread;
  // Shared between the test's thread and the window thread, which also sets paused itself through
  // the release hook; hence atomic.
  std::atomic<bool> stop{false}, paused{false};
};

using DisplayStart = DisplayTest;
using DisplayRecreate = DisplayTest;

TEST_F(DisplayStart, TheGuardBracketsTheFirstStart) {
  struct Row {
    const char* what;
    std::string left;  // safe.dat before, "" for none
    int front_end;
    std::string init;
  };
  // With disp_x, disp_y and disp_bpp at 800, 600 and 32, a front-end start still asks for
  // 640x480x16, and a direct match start takes 800x600 but keeps 16 bits. A guard byte of 1
  // overrides both: the other driver, display 1 and 640x480x16, whatever front_end says.
  const Row rows[] = {
      {"no guard file", "", 1, "Init(oddi\\oddiglr,640x480x16,windowed=0,display=0) guard=1"},
      {"guard cleared last time", std::string(1, '\0'), 1,
       "Init(oddi\\oddiglr,640x480x16,windowed=0,display=0) guard=1"},
      {"a match at once: the match size, still 16 bits", "", 0,
       "Init(oddi\\oddiglr,800x600x16,windowed=0,display=0) guard=1"},
      {"left set: the safe driver", std::string(1, '\x01'), 1,
       "Init(oddi\\oddisftd.dll,640x480x16,windowed=0,display=1) guard=1"},
      {"left set beats a match at once", std::string(1, '\x01'), 0,
       "Init(oddi\\oddisftd.dll,640x480x16,windowed=0,display=1) guard=1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(guard_file);
    // A row's zero byte is a string of length one, so it does create a file; only the empty string
    // leaves the guard file absent.
    if (!row.left.empty()) std::ofstream(guard_file, std::ios::binary) << row.left;
    core::SetStartupOption(0, core::kOptFrontEnd, row.front_end);
    app.disp_x = 800;
    app.disp_y = 600;
    app.disp_bpp = 32;
    app.disp_primary = 0;
    // Set again for each row because a start with the guard left set turns it to 0, which the last
    // check of the loop looks for.
    scripter_port.scripter()->SetInt("glhack", 1);
    ports.ClearCalls();
    display.StartFirstDisplay(app);
    EXPECT_EQ(ports.calls(), Calls{row.init});
    EXPECT_EQ(GuardByte(guard_file), "0");
    EXPECT_EQ(scripter_port.scripter()->GetInt("glhack"), row.left == std::string(1, '\x01') ? 0 : 1);
  }
}

// The menus draw their own pointer: the system's is hidden over the window in either mode.
TEST_F(DisplayStart, WindowedResizesFullScreenPresentsAndBothHideTheCursor) {
  app.disp_fullscreen = 0;
  display.StartFirstDisplay(app);
  EXPECT_EQ(window->client_width(), 640);
  EXPECT_EQ(window->client_height(), 480);
  // Shown on purpose before each presentation, so that a hidden cursor afterwards can only come
  // from PresentWindow.
  window->SetCursorVisible(true);
  display.PresentWindow(app);
  EXPECT_TRUE(window->visible());
  EXPECT_FALSE(window->full_screen());
  EXPECT_FALSE(window->cursor_visible());
  window->SetCursorVisible(true);

  app.disp_fullscreen = 1;
  // Moves the window away from the 640x480 of the windowed start; otherwise an unwanted resize to
  // the same size would go unnoticed.
  window->SetClientSize(320, 240);
  display.StartFirstDisplay(app);
  EXPECT_EQ(window->client_width(), 320) << "full screen leaves the window's size alone";
  display.PresentWindow(app);
  EXPECT_TRUE(window->full_screen());
  EXPECT_FALSE(window->cursor_visible());
  window->SetCursorVisible(true);
}

TEST_F(DisplayRecreate, EachStepRunsOnTheWindowThreadInsideTheGuard) {
  app.disp_fullscreen = 0;
  app.disp_primary = 1;
  g_DisplaySetup.display_changed = 1;
  // Has to be running before the call below, which waits for the queued renderer steps to be
  // executed.
  StartWindowThread();
  ASSERT_TRUE(app.RecreateDisplay(800, 600, 32));
  // The release sees no guard file because the folder is fresh; the guard is set only between the
  // release and the Init, and is back to 0 once the call returns.
  EXPECT_EQ(ports.calls(),
            (Calls{"Release guard=none", "Init(oddi\\oddiglr,800x600x32,windowed=1,display=1) guard=1",
                   "Settings.SetGammaLevel"}));
  EXPECT_EQ(GuardByte(guard_file), "0");
  EXPECT_EQ(window->client_width(), 800);
  EXPECT_EQ(g_DisplaySetup.display_changed, 0);
  EXPECT_FALSE(queue->released());

  ports.ClearCalls();
  app.ChangeDisplayMode(1024, 768, 16);
  // A mode change neither releases nor initialises the renderer, but the gamma level is still set
  // again afterwards.
  EXPECT_EQ(ports.calls(), (Calls{"SetDisplayMode(1024x768x16)", "Settings.SetGammaLevel"}));
  EXPECT_EQ(window->client_width(), 1024);

  ports.ClearCalls();
  app.ResetDisplay();
  EXPECT_TRUE(ports.calls().empty()) << "no device change, nothing to do";

  g_DisplaySetup.display_changed = 1;
  app.disp_fullscreen = 1;
  app.ResetDisplay();
  // Waits until the window thread has caught up, so that the clears command is in the list before
  // it is read.
  ASSERT_TRUE(render::SyncScene());
  Calls calls = ports.calls();
  // Fatal on a mismatch, since the iterator ranges below assume six entries.
  ASSERT_EQ(calls.size(), 6u);
  // This time the release reads 0, the byte left by the first re-creation. The front end gets
  // 640x480x16 although the last mode was 1024x768x16.
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4),
            (Calls{"Renderer.Canvas2DClearImages", "Release guard=0",
                   "Init(oddi\\oddiglr,640x480x16,windowed=0,display=1) guard=1", "Settings.SetGammaLevel"}));
  // The clears command runs on the window thread, the flag on this one.
  std::sort(calls.begin() + 4, calls.end());
  EXPECT_EQ(Calls(calls.begin() + 4, calls.end()), (Calls{"Renderer.Canvas2DSetFlagA(1)", "SetClears(0)"}));
  // The presentation ran on the window thread too.
  EXPECT_EQ(window->client_width(), 1024) << "full screen does not resize the window";
  EXPECT_TRUE(window->full_screen());
  EXPECT_EQ(GuardByte(guard_file), "0");
  window->SetCursorVisible(true);
}

TEST_F(DisplayRecreate, AStopDuringTheRestartEndsItAndShutdownClearsTheGuard) {
  // The window thread stops executing right after the release; the game is then
  // stopped while it waits for the re-initialisation.
  renderer->on_release = [this] { paused = true; };
  StartWindowThread();
  std::thread stopper([this] {
    for (;;) {
      {
        // The lock covers only the look at the queue and is dropped before the sleep, so the game
        // thread can go on adding commands.
        platform::CriticalSectionGuard guard(queue->lock());
        if (paused && queue->commands().count() >= 2) break;  // the start and its marker wait
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Breaks off the wait inside RecreateDisplay, which then returns false with its Init still
    // queued and the guard still set.
    queue->EndSyncs();
  });
  EXPECT_FALSE(app.RecreateDisplay(800, 600, 16));
  stopper.join();
  EXPECT_EQ(GuardByte(guard_file), "1") << "stopped inside the guard";
  EXPECT_TRUE(app.safe_dat.is_set());
  // Joined before Shutdown, so that the final queue pass has no second thread executing the same
  // queue.
  StopWindowThread();

  // Shutdown runs the last queue pass and releases the renderer, then clears the guard.
  ports.ClearCalls();
  // The window's owner lets go here, as the queue's does below, so the resets in TearDown find
  // nothing to delete a second time.
  g_MainWindow = window.release();
  app.Shutdown();
  queue.release();  // deleted by Shutdown
  EXPECT_EQ(GuardByte(guard_file), "0");
  const Calls calls = ports.calls();
  ASSERT_GE(calls.size(), 2u);
  // The Init left waiting by the stop is executed during Shutdown while the guard still reads 1.
  // It is searched for rather than compared by position, because Shutdown records other calls as
  // well.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Init(oddi\\oddiglr,800x600x16,windowed=0,display=1) guard=1"),
            calls.end());
}

}  // namespace
}  // namespace app
