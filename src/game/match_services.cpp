#include "game/match_services.h"

namespace game {

namespace {
MatchNetwork* g_Network = nullptr;
LeagueRules* g_LeagueRules = nullptr;
MatchPresentation* g_Presentation = nullptr;
MatchPresentation g_Headless;
}  // namespace

MatchNetwork* SetMatchNetwork(MatchNetwork* network) {
  MatchNetwork* previous = g_Network;
  g_Network = network;
  return previous;
}

LeagueRules* SetLeagueRules(LeagueRules* rules) {
  LeagueRules* previous = g_LeagueRules;
  g_LeagueRules = rules;
  return previous;
}

MatchPresentation* SetMatchPresentation(MatchPresentation* presentation) {
  MatchPresentation* previous = g_Presentation;
  g_Presentation = presentation;
  return previous;
}

void NetCommand(std::int32_t code, std::int32_t argument) {
  if (g_Network != nullptr) g_Network->Command(code, argument);
}

bool LeagueAllowsTies() { return g_LeagueRules != nullptr && g_LeagueRules->TiesAllowed(); }

std::int32_t LeaguePenaltiesCalled() { return g_LeagueRules != nullptr ? g_LeagueRules->PenaltiesCalled() : 0; }

MatchPresentation& Presentation() { return g_Presentation != nullptr ? *g_Presentation : g_Headless; }

}  // namespace game
