/*
 * Holds the parts of the broadcast presentation that need more than a one-line forward:
 * scoreboard, cameras, director and story lines. The scoreboard, the director and the story lines
 * all take the event manager, and the last two are left alone while it is null. The cameras depend
 * on the snapshot slots instead.
 */
#include "app/presentation_port.h"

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

BroadcastPresentationPort::~BroadcastPresentationPort() = default;

void BroadcastPresentationPort::StartScoreboard() { scoreboard_.Init(core::g_EvtMan); }

void BroadcastPresentationPort::SetScoreboardListener(ScoreboardListener* listener) {
  present::Scoreboard::Callbacks callbacks;
  if (listener != nullptr) {
    callbacks.context = listener;
    // The lambdas capture nothing. The listener travels as the untyped context, so it must stay
    // alive while these callbacks are set.
    callbacks.shots = [](void* l) { static_cast<ScoreboardListener*>(l)->UpdateShots(); };
    callbacks.goals = [](void* l) { static_cast<ScoreboardListener*>(l)->UpdateGoals(); };
    callbacks.period = [](void* l) { static_cast<ScoreboardListener*>(l)->UpdatePeriod(); };
    callbacks.penalties = [](void* l) { static_cast<ScoreboardListener*>(l)->UpdatePenalties(); };
  }
  scoreboard_.SetCallbacks(callbacks);
}

void BroadcastPresentationPort::StopScoreboard() {
  scoreboard_.Shutdown();
  // The last values are read back and republished with just the active flag cleared.
  render::ScoreboardValues stopped = snapshot_.Read();
  stopped.active = 0;
  snapshot_.Publish(stopped);
}

void BroadcastPresentationPort::CreateCameraManager() {
  game::SnapshotSlots* slots = game::GetSnapshotSlots();
  // Without snapshot slots no cameras are made, and an existing manager is kept.
  if (slots == nullptr || cameras_.manager != nullptr) return;
  cameras_ = present::CreateMatchCameras(*slots);
}

void BroadcastPresentationPort::DeleteCameraManager() {
  cameras_.manager.reset();
  cameras_.scene.reset();
}

void BroadcastPresentationPort::CreateDirector() {
  director_.reset();  // a left-over director goes first
  // With no event manager director_ stays null, and the two task methods below then do nothing.
  if (core::g_EvtMan != nullptr) director_ = std::make_unique<present::Director>(core::g_EvtMan);
}

void BroadcastPresentationPort::DeleteDirector() { director_.reset(); }

void BroadcastPresentationPort::CreateDirectorTask() {
  if (director_ != nullptr) {
    director_->DestroyTask();
    director_->CreateTask();
  }
}

void BroadcastPresentationPort::DestroyDirectorTask() {
  if (director_ != nullptr) director_->DestroyTask();
}

void BroadcastPresentationPort::CreateStoryLines() {
  if (stories_ == nullptr) stories_ = std::make_unique<present::StoryLines>();
}

void BroadcastPresentationPort::DeleteStoryLines() { stories_.reset(); }

void BroadcastPresentationPort::StartStoryLines() {
  if (stories_ != nullptr && core::g_EvtMan != nullptr) stories_->Start(*core::g_EvtMan);
}

}  // namespace app
