#include "game/match_league.h"

namespace game {

namespace {
MatchLeague* g_MatchLeague = nullptr;
std::int32_t g_RivalryCache = -1;  // -1 not asked yet
}  // namespace

MatchLeague* SetMatchLeague(MatchLeague* league) {
  MatchLeague* previous = g_MatchLeague;
  g_MatchLeague = league;
  g_RivalryCache = -1;
  return previous;
}

bool MatchIsRivalry() {
  if (g_RivalryCache < 0) g_RivalryCache = g_MatchLeague != nullptr && g_MatchLeague->IsRivalry() ? 1 : 0;
  return g_RivalryCache != 0;
}

void ForgetMatchLeagueAnswers() { g_RivalryCache = -1; }

}  // namespace game
