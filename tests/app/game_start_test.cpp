// The mode switch, game start and game end in process, over recording ports for what the
// shell hands to other subsystems and the real settings, controllers and league: the order
// of the calls, the scene commands, the FRONTEND 0 start and which matches count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/app_modes.h"
#include "app/display_setup.h"
#include "app/game_thread.h"
#include "app/input_port.h"
#include "app/settings_ports.h"
#include "core/data_files.h"
#include "core/game_setup.h"
#include "core/startup_options.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "platform/log.h"
#include "recording_ports.h"
#include "scene_journal.h"
#include "support/core_scheduler.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The program's start-up as far as the game subsystems, FRONTEND 0 in the settings.
class InProcessGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(scratch_.path() / "gchice.ini") << "[Debug]\nFRONTEND=0\n[Rules]\nperiod_length=1\n";
    support::StartCoreScheduler();
    saved_running_ = running.load();
    ports_ = log_.All();
    ports_.input = &input_;
    ports_.scripter = &scripter_;
    ports_.settings = &settings_;
    ports_.modes = &modes_;
    app_.SetPorts(ports_);
    // Without a window thread nobody executes the queue: nothing waits for it.
    if (!pump_queue_) journal_.queue().EndSyncs();
    scripter_.CreateScripter();
    settings_.RegisterStartupOptions();
    modes_.CreateGameSubsystems();
  }
  void TearDown() override {
    modes_.DestroyGameSubsystems();
    KillGameTimer();
    game::g_AnimLibrary.Free();
    scripter_.DeleteScripter();
    core::SetStartupOption(0, core::kOptFrontEnd, 1);
    support::StopCoreScheduler();
    running = saved_running_;
  }

  // One tick's mode switch; the ports' calls it made.
  Lines Switch(int32_t requested) {
    log_.ClearCalls();
    app_.requested_mode = requested;
    modes_.SwitchMode();
    return log_.calls();
  }

  support::ScratchDir scratch_;
  support::ScopedDataRoot data_{scratch_.path().string(), GLACIER_DATA_DIR};
  SceneJournal journal_;
  RecordingPorts log_;
  AppPorts ports_{};
  App app_;
  ControllerInputPort input_;
  ScripterShellPort scripter_{app_};
  SettingsShellPort settings_{scripter_, scratch_.path()};
  GameModes modes_{app_, input_, settings_};
  int32_t saved_running_ = 0;
  bool pump_queue_ = false;
};

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Lines kGameStartCalls = {
    "FrontEnd.StopFrontEnd",
    "Presentation.CreateOverlayLanguage",
    "Presentation.CreateSceneEntities",
    "Core.PostGameEvent(214)",
    "Presentation.LoadOverlayArt",
    "Presentation.DrawLoadingScreen",
    "Presentation.InitInfoBoxes",
    "Presentation.SubscribeInfoBoxes",
    "Presentation.LoadOverlayLayout(art\\overlays\\overlay.bin,40,120)",
    "FrontEnd.PauseMenuCreate",
    "FrontEnd.PauseMenuLoadArt",
    "Sound.SetMatchLeague(league)",
    "Presentation.CreateCameraManager",
    "Presentation.CreateDirector",
    "Presentation.CreateDirectorTask",
    "Presentation.CreateOverlayManagerTask",
    "Sound.DispatchSoundEvent(51,2)",
    "Presentation.StartStoryLines",
    "Core.PostGameEvent(122)",
    "RenderBridge.StartClockBoard",
};

const Lines kGameEndCalls = {
    "Presentation.DestroyDirectorTask",
    "Presentation.DeleteCameraManager",
    "Sound.ResetSpeechState",
    "Presentation.ClearOverlays(0)",
    "Presentation.FreeOverlayArt",
    "Presentation.ReplayShutdown",
    "Presentation.UnsubscribeInfoBoxes",
    "Sound.SetMatchLeague(none)",
    "Presentation.ShutdownInfoBoxes",
    "Presentation.DeleteDirector",
    "Presentation.DestroyOverlayManagerTask",
    "Presentation.FreeOverlayLayout",
    "FrontEnd.PauseMenuDestroy",
    "Presentation.DestroySceneEntities",
    "Renderer.Canvas2DClearImages",
    "Renderer.QueueSceneReset",
    "RenderBridge.StopClockBoard",
};

const Lines kLeaveFrontEndCalls = {"Renderer.Canvas2DClearImages", "Renderer.QueueSceneReset"};
const Lines kEnterMatchCalls = Join({{"Renderer.Canvas2DSetFlagA(0)"}, kGameStartCalls});
const Lines kEnterFrontEndCalls = {"Core.PostGameEvent(29)", "Sound.DispatchSoundEvent(51,1)", "FrontEnd.StartFrontEnd",
                                   "Renderer.Canvas2DSetFlagA(1)"};

using GameStart = InProcessGame;

TEST_F(GameStart, FrontEndZeroPlaysAwayFiveAtHomeSevenInTheOrderOfTheSteps) {
  ASSERT_EQ(app_.requested_mode.load(), 1);
  // No joystick is plugged in here: the away team is not bound to one, so the computer
  // plays it rather than a dead pad.
  const core::ControllerSlot& slot = core::g_GameSetup->controller_slots[0];
  EXPECT_NE(slot.device, 3);
  EXPECT_NE(slot.team_side, core::kSideAway);

  platform::LogCapture capture;
  EXPECT_EQ(Switch(1), kEnterMatchCalls);
  EXPECT_EQ(core::g_GameSetup->away_team, 5);
  EXPECT_EQ(core::g_GameSetup->home_team, 7);
  ASSERT_NE(game::g_GameController, nullptr);
  EXPECT_EQ(app_.mode.load(), 1);
  EXPECT_EQ(starting_game.load(), 0);
  // The scene: the teams' art, jerseys, name colours and labels, then the load.
  Lines scene = journal_.Run();
  ASSERT_EQ(scene.size(), 8u) << ::testing::PrintToString(scene);
  // The clubs' file names, under which the art tool made their jerseys.
  EXPECT_EQ(scene[0], "SetManifestVariable home=vel");
  EXPECT_EQ(scene[1], "SetManifestVariable away=fen");
  for (const char* art : {"art/players/jersey/velhomeplayer.png", "art/players/jersey/fenawaygoalie.png"}) {
    std::string path;
    EXPECT_EQ(core::DataFileLocator::ResolvePath(art, path), 1) << art;
  }
  EXPECT_EQ(scene[2], "SetManifestVariable home_jersey=home");
  EXPECT_EQ(scene[3], "SetManifestVariable away_jersey=away");
  EXPECT_TRUE(scene[4].starts_with("SetNameColour 0 ")) << scene[4];
  EXPECT_TRUE(scene[5].starts_with("SetNameColour 1 ")) << scene[5];
  EXPECT_EQ(scene[6], "SetPlayerLabels 1");
  EXPECT_EQ(scene[7], "LoadScene art/manifest.txt");
  EXPECT_EQ(capture.CountContaining("animation records bound"), 1);

  // Back to the front end and into a second match: the animations are bound once.
  EXPECT_EQ(Switch(2), Join({kGameEndCalls, kEnterFrontEndCalls}));
  EXPECT_EQ(Switch(1), Join({kLeaveFrontEndCalls, kEnterMatchCalls}));
  EXPECT_EQ(capture.CountContaining("animation records bound"), 1);
  // The same mode again: nothing at all.
  EXPECT_EQ(Switch(1), Lines{});
}

using Modes = InProcessGame;

TEST_F(Modes, HowAMatchEndsDecidesWhetherItCountsAndWhereTheProgramGoes) {
  const fs::path users = scratch_.path() / "saves" / "UsersStats_GCH_User";
  struct Row {
    const char* name;
    void (*end)();  // what happens in the match before the next tick
    int32_t requested;
    Lines calls;
    const char* result;  // the match result's tail, or null when the match is not torn down
    bool users_saved;
    int32_t mode_after;
  };
  const Row rows[] = {
      {"a demonstration game broken off by a key",
       [] {
         core::g_GameSetup->game_kind |= core::kGameKindDemoBrokenOff;
         core::g_GameSetup->fe_entry_state = 6;
         game::g_GameController->phase = game::GameController::kQuitting;
       },
       1, Join({kGameEndCalls, kEnterFrontEndCalls}), "counted 0", false, 2},
      {"a match played to its end",
       [] {
         core::g_GameSetup->game_kind = 0;
         core::g_GameSetup->fe_entry_state = 6;
         game::g_GameController->phase = game::GameController::kGameOver;
       },
       1, Join({kGameEndCalls, kEnterFrontEndCalls}), "counted 1", true, 2},
      {"quitting from the match", [] {}, 0, {}, nullptr, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Switch(1);
    ASSERT_NE(game::g_GameController, nullptr);
    row.end();
    platform::LogCapture capture;
    running = 1;
    EXPECT_EQ(Switch(row.requested), row.calls);
    EXPECT_EQ(app_.mode.load(), row.mode_after);
    EXPECT_EQ(capture.CountContaining("Game Ended: "), 1);
    EXPECT_EQ(game_timer.load(), 0u);
    if (row.result) {
      EXPECT_EQ(capture.CountContaining(row.result), 1) << capture.Text();
      EXPECT_EQ(game::g_GameController, nullptr);
    } else {
      EXPECT_EQ(capture.CountContaining("Match result"), 0);
      EXPECT_EQ(running.load(), 0);
    }
    EXPECT_EQ(fs::exists(users), row.users_saved);
  }
}

// The same start-up with a window thread of the test's executing the queue, so the
// waits for the window thread complete.
class PumpedGame : public InProcessGame {
 protected:
  PumpedGame() { pump_queue_ = true; }
  void SetUp() override {
    window_ = std::thread([this] {
      while (!stop_.load()) {
        journal_.queue().ExecuteQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    InProcessGame::SetUp();
  }
  void TearDown() override {
    InProcessGame::TearDown();
    journal_.queue().EndSyncs();
    stop_ = true;
    window_.join();
  }
  std::thread window_;
  std::atomic<bool> stop_{false};
};

using ModesDisplay = PumpedGame;

TEST_F(ModesDisplay, WithADepthSwitchTheMatchGetsItsOwnDepthAndTheFrontEnd16Bits) {
  const DisplaySetup saved = g_DisplaySetup;
  g_DisplaySetup.depth_switch = 1;
  app_.disp_x = 800;
  app_.disp_y = 600;
  app_.disp_bpp = 32;
  const auto displayChanges = [&] {
    Lines changes = journal_.Take();
    std::erase_if(changes, [](const std::string& l) { return !l.starts_with("Init ") && l != "Release"; });
    return changes;
  };
  Switch(2);  // into the front end: nothing re-created on the way in
  EXPECT_EQ(displayChanges(), Lines{});
  Switch(1);
  EXPECT_EQ(displayChanges(), Lines({"Release", "Init 800x600x32"}));
  Switch(2);
  EXPECT_EQ(displayChanges(), Lines({"Release", "Init 800x600x16"}));
  // Without the switch neither way re-creates the display.
  g_DisplaySetup.depth_switch = 0;
  Switch(1);
  Switch(2);
  EXPECT_EQ(displayChanges(), Lines{});
  g_DisplaySetup = saved;
}

}  // namespace
}  // namespace app
