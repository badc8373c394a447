// The smallest rules that carry a match from its start through its periods: the game
// starts live at once, periods follow when the clock runs out, and the pause is
// polled. Stoppages, faceoffs, penalties and the skate-out are not played yet.
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "game/game_controller.h"
#include "game/puck.h"
#include "game/sim_events.h"
#include "game/team.h"

namespace game {

void GameController::StartGame() {
  phase = kPlaying;
  situation = 1;
  g_Teams[0]->end_flag = 0;
  g_Teams[1]->end_flag = 1;
  g_Teams[0]->StartPeriod(false);
  g_Teams[1]->StartPeriod(false);
  g_PeriodClock->Start();
}

void GameController::StartPeriod() {
  ++g_PeriodNumber;
  if (g_PeriodNumber >= 4 && core::g_GameSetup != nullptr && core::g_GameSetup->short_overtime != 0) {
    period_length = ToFixed(300);
  }
  g_PeriodClock->Set(period_length, 0, kGameTimeRate);
  g_PeriodClock->Start();
  SplitPeriodClock();
  g_Teams[0]->StartPeriod(true);
  g_Teams[1]->StartPeriod(true);
  situation = 1;
  phase = kPlaying;
}

std::int32_t GameController::CheckPeriodClock() {
  SplitPeriodClock();
  if (g_PeriodClock->GetState() != GameClock::kExpired) return 1;
  situation = 1024;
  return 0;
}

void GameController::RulePass() {
  if (phase != kPlaying) return;
  if (PollPauseInput() != 0) phase = kResuming;
}

void GameController::RefreshTeamControllers() {}
void GameController::ApplyGoalieStates() {}
void GameController::SkateOutPlayers() {}

}  // namespace game
