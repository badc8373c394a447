#pragma once
// What the players ask of the league during a match, through a port the league side
// installs (the game library does not link the league). With nothing installed the
// answers are the headless ones: no rivalry.
#include <cstdint>

namespace game {

class MatchLeague {
 public:
  virtual ~MatchLeague() = default;
  // True when the two teams of the current game are rivals.
  virtual bool IsRivalry() const = 0;
};

// Installs a league (null uninstalls); returns the previous one. Clears the cached answer.
MatchLeague* SetMatchLeague(MatchLeague* league);
// The rivalry of the current match: asked once, then cached until ForgetMatchLeagueAnswers.
bool MatchIsRivalry();
// Called when a match is built, so every match asks afresh.
void ForgetMatchLeagueAnswers();

}  // namespace game
