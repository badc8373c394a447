#pragma once
// A whole match under test: the scheduler, the event bus, the game options, a
// snapshot table, controllers with a hand-driven joystick, and recording stand-ins
// for the presentation, the network and the league. The game controller is built
// by the test (Build) and everything is torn down and cleared afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/play_state.h"
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/snapshot_table.h"
#include "input/controller_manager.h"
#include "support/sim_fixture.h"

namespace simtest {

// Joysticks a test plugs and presses by hand.
class HandJoysticks final : public input::JoystickService {
 public:
  std::uint32_t GetNumDevs() override { return 16; }
  std::uint32_t GetDevCaps(std::uint32_t id, platform::JoyCaps* caps) override;
  std::uint32_t GetPosEx(std::uint32_t id, platform::JoyInfoEx* info) override;
  bool present[8] = {};
  std::uint32_t pressed[8] = {};
};

class RecordingPresentation final : public game::MatchPresentation {
 public:
  explicit RecordingPresentation(std::vector<std::string>& log) : log_(log) {}
  void ReplayInit() override { log_.push_back("ReplayInit"); }
  void CaptureFrame() override { ++captures; }
  core::ReplayState ReplayState() const override { return replay_state; }
  void ApplyPlayers() override { ++applies; }
  void ClearSavedInfoBox() override { log_.push_back("ClearSaved"); }
  bool PauseMenuIsOpen() const override { return pause_menu_open; }
  bool InputHeld() const override { return input_held; }
  void RequestFrontEnd() override { log_.push_back("RequestFrontEnd"); }
  void RequestCamera(const char* name, std::int32_t mode) override {
    log_.push_back(std::string("Camera ") + name + " " + std::to_string(mode));
  }
  void DeleteReplayClip() override { log_.push_back("DeleteReplayClip"); }
  void SetPuckHighlight(std::int32_t, std::int32_t, std::int32_t, std::int32_t radius, std::int32_t size,
                        std::uint32_t colour) override {
    ++highlight_sets;
    highlight_radius = radius;
    highlight_size = size;
    highlight_colour = colour;
  }
  void ClearPuckHighlight() override { ++highlight_clears; }
  int highlight_sets = 0;
  int highlight_clears = 0;
  std::int32_t highlight_radius = 0;
  std::int32_t highlight_size = 0;
  std::uint32_t highlight_colour = 0;
  int captures = 0;
  int applies = 0;
  core::ReplayState replay_state = core::ReplayState::kLive;
  bool pause_menu_open = false;
  bool input_held = false;

 private:
  std::vector<std::string>& log_;
};

// Its role is this machine's network role while the fixture runs.
class RecordingNetwork final : public game::MatchNetwork {
 public:
  void Command(std::int32_t code, std::int32_t) override { commands.push_back(code); }
  core::NetRole role = core::NetRole::kNone;
  std::vector<std::int32_t> commands;
};

class FixedLeague final : public game::LeagueRules {
 public:
  bool TiesAllowed() const override { return ties; }
  std::int32_t PenaltiesCalled() const override { return penalties_called; }
  std::int32_t Injuries(std::int32_t league_side) const override { return injuries[league_side != 0 ? 1 : 0]; }
  bool ties = false;
  std::int32_t penalties_called = 0;
  std::int32_t injuries[2] = {};  // by league side
};

class MatchFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  game::GameController& Build(std::int32_t period_minutes = 20);
  void Destroy();
  // One scheduler frame.
  void Tick();
  // Marks a logical button of a controller as gone down this tick.
  static void Press(input::Controller* controller, std::uint32_t button);
  void PressEscape();
  // Binds settings slot k (1..10) to a side with a controller number, and gives the
  // side's team a controller record for it.
  void AttachHuman(int side, std::uint32_t settings_slot, std::uint32_t controller);

  std::vector<std::string> log;
  std::unique_ptr<core::GameSetup> setup;
  std::unique_ptr<game::SnapshotTable> slots;
  std::unique_ptr<RecordingPresentation> presentation;
  RecordingNetwork network;
  FixedLeague league;
  HandJoysticks joysticks;
  std::unique_ptr<input::ControllerManager> controllers;
  std::unique_ptr<EventRecorder> events;
  std::unique_ptr<game::GameController> match;

 private:
  int saved_rounding_ = 0;
  core::NetRoleSource saved_role_source_;
};

}  // namespace simtest
