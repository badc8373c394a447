#pragma once
// A live match without a scheduler frame for the simulation benchmarks: the task
// manager, the event bus, a game options record and a controller with its nets, puck
// and teams, playing, ends 0 and 1, two ticks a frame. Everything is put back when it
// goes. A benchmark that needs snapshot slots creates its table before this.
#include <memory>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/task_man.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/team.h"

namespace bench {

class BenchMatch {
 public:
  BenchMatch() {
    core::TaskMan::Init();
    core::g_EvtMan = new core::EvtMan();
    core::g_GameSetup = &setup_;
    match_ = std::make_unique<game::GameController>(20);
    match_->phase = game::GameController::kPlaying;
    match_->situation = game::kSituationLivePlay;
    game::g_Teams[0]->end_flag = 0;
    game::g_Teams[1]->end_flag = 1;
    game::g_FrameTicks = 2;
    game::g_TimerStep = -68;
  }
  ~BenchMatch() {
    match_.reset();
    core::g_GameSetup = nullptr;
    delete core::g_EvtMan;
    core::g_EvtMan = nullptr;
    core::TaskMan::Exit();
    game::g_FrameTicks = 0;
    game::g_TimerStep = 0;
  }
  BenchMatch(const BenchMatch&) = delete;
  BenchMatch& operator=(const BenchMatch&) = delete;

  // The match as live play finds it after the opening faceoff: both teams lined up,
  // the period clock and each team's clocks running.
  static void StartPlay() {
    game::g_Teams[0]->LineUpStep();
    game::g_Teams[1]->LineUpStep();
    game::g_PeriodClock->Start();
    for (game::Team* team : game::g_Teams) team->StartClocks();
  }

  // Keeps the frame's events from piling up (the bus delivers early when its pools run out).
  static void EndFrame() {
    core::EvtMan::Process(core::g_EvtMan);
    core::EvtMan::Flush(core::g_EvtMan);
  }

  // The end of a teams' frame as the match runs it: both teams' clocks and frame ends
  // (away first), then the frame's events.
  static void EndTeamFrame() {
    game::g_Teams[1]->UpdateClocks();
    game::g_Teams[0]->UpdateClocks();
    game::g_Teams[1]->EndFrame();
    game::g_Teams[0]->EndFrame();
    EndFrame();
  }

 private:
  core::GameSetup setup_;
  std::unique_ptr<game::GameController> match_;
};

}  // namespace bench
