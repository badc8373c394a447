#pragma once
// FeLeague: what the front end reads of the league database, behind one seam so the
// screens' handlers can be tried on a small fake. The game's is over
// league::g_LeagueDatabase; a test installs its own for the time it runs.
#include <string>

namespace frontend {

class FeLeague {
 public:
  virtual ~FeLeague() = default;
  // A team's place name and nickname ("" for a team the league does not hold).
  virtual std::string TeamPlaceName(int team) = 0;
  virtual std::string TeamNickname(int team) = 0;
};

// The installed league: a test's, else the game's database.
FeLeague& GetFeLeague();
// Installs `league` (null: the game's again). Tests put the old one back.
FeLeague* SetFeLeague(FeLeague* league);

}  // namespace frontend
