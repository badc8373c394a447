/*
 * Checks which port calls App makes, and in what order, when it starts, ticks and shuts down. The
 * fixture installs RecordingPorts in the global g_App, and a test compares the whole recorded list
 * with an expected one. Tests clear the list between phases, so the calls of Init do not mix with
 * those of Shutdown. g_App, the shell flags, the quiet log and the thread's rounding mode outlive
 * a test, which is why TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <cfenv>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/game_thread.h"
#include "recording_ports.h"
#include "platform/log.h"
#include "platform/window.h"
#include "render/scene_command_queue.h"

namespace app {

namespace {

using Calls = std::vector<std::string>;

// Joins the lists in the order given. An empty part adds nothing, so a row with no calls of its
// own becomes the head followed directly by the tail.
Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class AppPortsTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    InitShellFlags();
    g_App.SetPorts(ports.All());
  }
  void TearDown() override {
    // App::Tick sets truncation on the calling thread; later tests expect the default.
    std::fesetround(FE_TONEAREST);
    g_App.mode = 0;
    // The recording ports are a member of the fixture, so g_App has to let go of them before the
    // fixture is destroyed.
    g_App.SetPorts(AppPorts::DoNothing());
    ClearShellFlags();
    platform::SetLogQuiet(false);
  }
  RecordingPorts ports;
};

using InitOrder = AppPortsTest;
using ShutdownOrder = AppPortsTest;
using AppTick = AppPortsTest;
using EndScript = AppPortsTest;

// The head and the tail are the same for every shutdown; the calls that leave the current mode
// fall between them.
const Calls kShutdownHead = {"FrontEnd.StopFrontEnd"};
const Calls kShutdownTail = {
    "Animation.DestroyAnimLibrary",  "HockeyRenderer.Release",   "Settings.SaveSettings(gchice.ini)",
    "Modes.DestroyGameSubsystems",   "Renderer.DeleteCanvas2D",  "Input.DeleteMouseQueue",
    "Scripter.DeleteScripter",       "Scripter.DeleteConsole",   "Engine.ClearAllSections",
    "Engine.ShutdownEngine",         "Sound.ShutdownSoundManager", "Display.ClearDisplaySetup",
    "Presentation.DeleteOverlayArt", "Network.DeleteNetGame",    "Core.TaskManExit",
    "Core.DestroyCoreHeap"};

}  // namespace

TEST_F(InitOrder, InitBuildsEverythingInOrderAndStartsTheGameThreadLast) {
  ASSERT_TRUE(g_App.Init());
  const Calls expected = {
      "Engine.InitInventory",
      "Presentation.CreateOverlayArt",
      "Network.CreateNetGame",
      "Renderer.CreateHockeyRenderer",
      "Renderer.CreateCanvas2D",
      "Renderer.Canvas2DClearImages",
      "Input.CreateMouseQueue",
      "Scripter.CreateScripter",
      "Scripter.CreateConsole",
      "Scripter.RegisterVariable(manifest,string,256)",
      "Scripter.RegisterVariable(disp_dll,string,256)",
      "Scripter.RegisterVariable(disp_primary,int,4)",
      "Scripter.RegisterVariable(disp_x,int,4)",
      "Scripter.RegisterVariable(disp_y,int,4)",
      "Scripter.RegisterVariable(disp_bpp,int,4)",
      "Scripter.RegisterVariable(disp_fullscreen,int,4)",
      "Scripter.RegisterVariable(disp_vidmem,int,4)",
      "Scripter.SetInt(glhack,0)",
      "Scripter.SetInt(quiet,1)",
      "Scripter.SetInt(console,0)",
      "Scripter.SetInt(fix_riva_uv,0)",
      "Settings.RegisterStartupOptions",
      "Display.RunDisplaySetup(gchice.ini)",
      "RenderBridge.Init",
      "Scripter.RegisterCommand(endscript)",
      "Scripter.RegisterCommand(screenshot)",
      "Scripter.RegisterCommand(goal_home)",
      "Scripter.RegisterCommand(goal_away)",
      "Core.InitCoreLibrary(38,Version 38 Alpha)",
      "Core.InitTimerNodePool(40)",
      "Core.InitTimerWheels",
      "Core.InitFileSystem",
      "Core.TaskManInit",
      "Sound.InitSoundManager(window)",  // the window exists by now
      "Modes.CreateGameSubsystems",
      "Display.StartFirstDisplay",
      "HockeyRenderer.Init(oddi/oddisftd,640x480)",
      "Settings.LoadGammaLevel",
      "RenderBridge.InstallFrameHook",
      "Display.PresentWindow",
      "ScreenEngine.SetCursorClipCallback",
  };
  // Whole lists are compared, so a missing, extra or swapped call fails, as does a changed
  // argument inside a call's text.
  EXPECT_EQ(ports.calls(), expected);
  ASSERT_NE(g_MainWindow, nullptr);
  EXPECT_TRUE(g_MainWindow->visible());
  // The thread and the window are no entries in the recorded list, so they are checked through
  // their globals.
  ASSERT_NE(g_GameThread, nullptr);
  EXPECT_NE(g_GameThread->state(), platform::Thread::kFinished);
  // TearDown does not shut the application down, so a test that calls Init must do it itself, or
  // the window and the game thread live on into the next test.
  g_App.Shutdown();
  EXPECT_EQ(g_GameThread, nullptr);
  EXPECT_EQ(g_MainWindow, nullptr);
  EXPECT_EQ(g_App.scene_queue, nullptr);
}

TEST_F(InitOrder, ExistingCoreHeapIsNotStartedAgain) {
  ports.core_heap_exists = true;
  ASSERT_TRUE(g_App.Init());
  // The recorded text carries the arguments too, so the name is searched for as a substring.
  for (const std::string& call : ports.calls()) EXPECT_EQ(call.find("Core.InitCoreLibrary"), std::string::npos);
  g_App.Shutdown();
}

TEST_F(ShutdownOrder, LeavesTheCurrentModeAndTakesEverythingDownInOrder) {
  // Shared by the three mode 1 rows. The language calls go between this part and mode1_end, and
  // only in the row that has an overlay language.
  const Calls mode1_common = {"Presentation.ClearOverlays(0)", "Presentation.FreeOverlayArt",
                              "Presentation.ReplayShutdown", "Presentation.UnsubscribeInfoBoxes",
                              "Presentation.FreeOverlayLayout"};
  const Calls mode1_end = {"FrontEnd.PauseMenuDestroy", "Renderer.Canvas2DClearImages",
                           "Renderer.QueueSceneReset"};
  const Calls language = {"Presentation.ShutdownInfoBoxes", "Presentation.DeleteOverlayLanguage"};
  // The mode and the scheduler mask together pick the calls expected on leaving. In mode 1, mask
  // 0x20 puts StopManualReplay first, 0x40 puts StopReplayClip first and 0x01 puts neither.
  struct Row {
    const char* what;
    int mode;
    uint32_t scheduler_mask;
    bool overlay_language;
    Calls leave_mode;
  } rows[] = {
      {"start-up mode", 0, 0, false, {}},
      {"front end", 2, 0x80, false, {"Modes.StopFrontEndDisplay"}},
      {"live game", 1, 0x01, true, Concat({mode1_common, language, mode1_end})},
      {"manual replay", 1, 0x20, false, Concat({{"Presentation.StopManualReplay"}, mode1_common, mode1_end})},
      {"replay clip", 1, 0x40, false, Concat({{"Presentation.StopReplayClip"}, mode1_common, mode1_end})},
  };
  for (const Row& row : rows) {
    InitShellFlags();
    ASSERT_TRUE(g_App.Init()) << row.what;
    // Mode, mask and language are set only after Init, so start-up is not affected by them, and
    // ClearCalls then leaves just the shutdown to compare.
    g_App.mode = row.mode;
    ports.scheduler_mask = row.scheduler_mask;
    ports.has_overlay_language = row.overlay_language;
    ports.ClearCalls();
    platform::LogCapture log;
    g_App.Shutdown();
    EXPECT_EQ(ports.calls(), Concat({kShutdownHead, row.leave_mode, kShutdownTail})) << row.what;
    // The fourteen steps are logged in order, the game thread first.
    const std::string text = log.Text();
    size_t at = text.find("ticks run");
    ASSERT_NE(at, std::string::npos) << row.what;
    for (int step = 1; step <= 14; ++step) {
      // Each search starts at the previous match, so a step logged too early is not found. After
      // one miss the position is npos and the later steps fail as well. The colon keeps step 1
      // from matching step 10.
      at = text.find("Shutdown step " + std::to_string(step) + ":", at);
      EXPECT_NE(at, std::string::npos) << row.what << " step " << step;
    }
  }
}

TEST_F(EndScript, StopsAPlayingReplayClip) {
  // With a live game the script only posts event 172. With a clip playing it also stops the clip,
  // and event 193 follows the stop.
  ports.replay_state = core::ReplayState::kLive;
  App::RunEndScript();
  EXPECT_EQ(ports.calls(), Calls{"Core.PostGameEvent(172)"});
  ports.ClearCalls();
  ports.replay_state = core::ReplayState::kReplayClip;
  App::RunEndScript();
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(ports.calls(), (Calls{"Core.PostGameEvent(172)", "Presentation.StopReplayClip", "Core.PostGameEvent(193)"}));
}

TEST_F(AppTick, RunsModeSwitchSchedulerPauseMenuAndFrontEnd) {
  const int saved_rounding = std::fegetround();
  // movie_after is the flag expected once the tick is over. In the skipped row it falls from 1 to
  // 0, yet FrontEnd.Tick is still absent from that same tick's calls.
  struct Row {
    const char* what;
    int mode;
    bool pause_open;
    uint8_t movie;
    bool skip;
    Calls calls;
    uint8_t movie_after;
  } rows[] = {
      {"start-up", 0, false, 0, false, {"Modes.SwitchMode", "Core.TaskManTick"}, 0},
      {"game with pause menu", 1, true, 0, false, {"Modes.SwitchMode", "Core.TaskManTick", "FrontEnd.PauseMenuTick"}, 0},
      {"front end", 2, false, 0, false, {"Modes.SwitchMode", "Core.TaskManTick", "FrontEnd.Tick"}, 0},
      {"intro movie", 2, false, 1, false, {"Modes.SwitchMode", "Core.TaskManTick"}, 1},
      {"movie skipped", 2, false, 1, true, {"Modes.SwitchMode", "Core.TaskManTick"}, 0},
  };
  // The front end exists for every row, so a missing FrontEnd.Tick comes from the mode or the
  // movie and not from a missing front end.
  ports.front_end_exists = true;
  for (const Row& row : rows) {
    g_App.mode = row.mode;
    g_App.movie_playing = row.movie;
    ports.pause_menu_open = row.pause_open;
    ports.movie_skip_requested = row.skip;
    ports.ClearCalls();
    g_App.Tick();
    EXPECT_EQ(ports.calls(), row.calls) << row.what;
    EXPECT_EQ(g_App.movie_playing.load(), row.movie_after) << row.what;
  }
  std::fesetround(FE_TONEAREST);
  ports.ClearCalls();
  // With ticks off not even the mode switch and the scheduler run, so the list stays empty.
  tick_enabled = 0;
  g_App.Tick();
  EXPECT_TRUE(ports.calls().empty());
  g_App.movie_playing = 0;
  // The tick set the game thread's rounding on this thread: put it back for the tests after.
  std::fesetround(saved_rounding);
}

}  // namespace app
