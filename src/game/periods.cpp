// The period-clock operations the passes need: the clock split for the displays,
// the stoppage clock, and the one rule that decides whether a period end ends the game.
#include "game/game_controller.h"
#include "game/match_services.h"
#include "game/team.h"

namespace game {

void SplitPeriodClock() {
  if (g_PeriodClock == nullptr) return;
  const auto v = static_cast<std::uint32_t>(g_PeriodClock->GetValue());
  g_ClockTenths = static_cast<std::int32_t>(((v & 0xFFFFu) * 10u) >> 16);
  g_ClockMinutes = static_cast<std::int32_t>((v >> 16) / 60u);
  g_ClockSeconds = static_cast<std::int32_t>((v >> 16) % 60u);
}

void GameController::SetStoppageClock(std::int32_t value) {
  if (stoppage_clock == nullptr) return;
  stoppage_clock->Set(value, 0, kRealTimeRate);
  stoppage_clock->Start();
}

bool GameController::GameEndsAtPeriodEnd() const {
  if (situation != 1024) return false;
  const bool goals_differ = g_Teams[0] != nullptr && g_Teams[1] != nullptr && g_Teams[0]->goals != g_Teams[1]->goals;
  if (g_PeriodNumber > 2 && goals_differ) return true;
  if (g_PeriodNumber < 4) return false;
  // Overtime with equal goals: over only where the league allows ties.
  return LeagueAllowsTies();
}

// One rule decides a period end: the game is over exactly when GameEndsAtPeriodEnd
// holds (which also gates the end-of-game event); short overtime only fixes the
// length of later periods.
GameController::Phase GameController::PhaseAfterPeriodEnd() const {
  return GameEndsAtPeriodEnd() ? kGameOver : kBetweenPeriods;
}

}  // namespace game
