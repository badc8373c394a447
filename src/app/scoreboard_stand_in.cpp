/*
 * Feeds the arena scoreboard from the game's globals and owns the match's cameras, director and
 * story lines. StartScoreboard publishes once directly, then a task repeats Publish;
 * StopScoreboard destroys that task before it publishes the inactive state. The other calls check
 * for null and do nothing when what they need is absent.
 */
#include "app/scoreboard_stand_in.h"

#include <algorithm>
#include <array>

#include "app/clock_board.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/snapshot.h"
#include "game/team.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/record_table.h"
#include "present/match_cameras.h"

namespace app {

namespace {

// The team's abbreviation from the league, or its id.
void TeamName(int team, std::array<char, render::ScoreboardValues::kNameCapacity>& out) {
  out.fill(0);
  std::string name = std::to_string(team);
  // The id in decimal stays as the name if the database, league, table or team is not found. The
  // copy below leaves at least one zero at the end, cutting a longer name.
  if (league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr)
    if (auto* teams = l->Get<league::GameTeamTable>(league::slot::kGameTeams))
      if (const league::GameTeam* t = teams->FindByTeam(team)) name = t->Text(league::GameTeam::abbreviation);
  std::copy_n(name.begin(), std::min(name.size(), out.size() - 1), out.begin());
}

}  // namespace

// The task holds a raw pointer to this port, so it must not outlive it. Once the task manager is
// gone, the task is left alone.
ScoreboardStandInPort::~ScoreboardStandInPort() {
  if (task_ && core::TaskMan::initialised()) core::TaskMan::DestroyTask(task_);
}

void ScoreboardStandInPort::StartScoreboard() {
  values_ = {};
  values_.active = 1;
  if (core::g_GameSetup) {
    TeamName(core::g_GameSetup->home_team, values_.first_name);
    TeamName(core::g_GameSetup->away_team, values_.second_name);
  }
  snapshot_.SetShown(1);
  // Publishing here fills the snapshot before the task's first step. It can already call the
  // listener, because the values were just reset.
  Publish();
  // A second start resets the values but keeps the running task.
  if (!task_ && core::TaskMan::initialised())
    task_ = core::TaskMan::CreateTask("Scoreboard", core::kTaskRender, 0x7B, 106, true, &Step, this, 0);
}

void ScoreboardStandInPort::StopScoreboard() {
  if (task_) core::TaskMan::DestroyTask(task_);
  task_ = nullptr;
  values_.active = 0;
  snapshot_.Publish(values_);
}

void ScoreboardStandInPort::Step(void* port, uint32_t /*argument*/, uint32_t /*frame*/) {
  static_cast<ScoreboardStandInPort*>(port)->Publish();
}

void ScoreboardStandInPort::Publish() {
  // The old values are kept to find what changed. The snapshot is published before the listener is
  // called, so a listener that reads it finds the new values.
  const render::ScoreboardValues before = values_;
  values_.period = game::g_PeriodNumber;
  // The clock becomes milliseconds: 12 minutes, 34 seconds and 5 tenths give 754 * 1000 + 500 =
  // 754500.
  const int32_t ms = (game::g_ClockMinutes * 60 + game::g_ClockSeconds) * 1000 + game::g_ClockTenths * 100;
  SplitClockTime(ms, values_.clock, true);
  for (int side = 0; side < 2; ++side) {
    const int32_t goals = game::g_GameController && game::g_Teams[side] ? game::g_Teams[side]->goals : 0;
    (side == 0 ? values_.first_goals : values_.second_goals) = goals;
  }
  snapshot_.Publish(values_);
  if (!listener_) return;
  if (values_.first_goals != before.first_goals || values_.second_goals != before.second_goals)
    listener_->UpdateGoals();
  if (values_.period != before.period) listener_->UpdatePeriod();
  // The penalty-box counts follow the game controller every tick.
  listener_->UpdatePenalties();
}

void ScoreboardStandInPort::CreateCameraManager() {
  game::SnapshotSlots* slots = game::GetSnapshotSlots();
  // An existing manager is kept, so a repeated call does not replace cameras in use.
  if (slots == nullptr || cameras_.manager != nullptr) return;
  cameras_ = present::CreateMatchCameras(*slots);
}

void ScoreboardStandInPort::DeleteCameraManager() {
  cameras_.manager.reset();
  cameras_.scene.reset();
}

void ScoreboardStandInPort::CreateDirector() {
  // Without this reset, the new director would be constructed while the old one still existed,
  // since the assignment frees the old one last.
  director_.reset();  // a left-over director goes first
  if (core::g_EvtMan != nullptr) director_ = std::make_unique<present::Director>(core::g_EvtMan);
}

void ScoreboardStandInPort::DeleteDirector() { director_.reset(); }

void ScoreboardStandInPort::CreateDirectorTask() {
  if (director_ != nullptr) {
    // Destroying first means a repeated call restarts the task instead of adding a second one.
    director_->DestroyTask();
    director_->CreateTask();
  }
}

void ScoreboardStandInPort::DestroyDirectorTask() {
  if (director_ != nullptr) director_->DestroyTask();
}

void ScoreboardStandInPort::CreateStoryLines() {
  if (stories_ == nullptr) stories_ = std::make_unique<present::StoryLines>();
}

void ScoreboardStandInPort::DeleteStoryLines() { stories_.reset(); }

void ScoreboardStandInPort::StartStoryLines() {
  if (stories_ != nullptr && core::g_EvtMan != nullptr) stories_->Start(*core::g_EvtMan);
}

}  // namespace app
