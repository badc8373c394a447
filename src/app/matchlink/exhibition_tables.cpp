#include "app/matchlink/exhibition_tables.h"

#include <algorithm>

namespace matchlink {

namespace {

int HeaderPeriodMinutes(int minutes) { return std::clamp((minutes + 2) / 5 * 5, 5, 20); }

}  // namespace

bool PrepareExhibitionTables(league::LeagueManager& manager, int away, int home, int period_minutes, bool line_changes,
                             std::string& error) {
  league::League& l = manager.league();
  if (l.mode == league::LeagueMode::kEmpty) {
    const int status = manager.NewLeague();
    auto* teams = l.Get<league::TeamTable>(league::slot::kTeams);
    if (status != league::kDbOk || teams == nullptr || teams->GetCount() == 0) {
      error = "the league database could not be read (status " + std::to_string(status) + ")";
      return false;
    }
  }
  if (l.mode != league::LeagueMode::kDatabaseLoaded) {
    error = "the league is not in its database mode (mode " + std::to_string(static_cast<int>(l.mode)) + ")";
    return false;
  }
  auto* teams = l.Get<league::TeamTable>(league::slot::kTeams);
  for (int id : {away, home}) {
    if (teams == nullptr || teams->FindByTeam(id) == nullptr) {
      error = "team " + std::to_string(id) + " is not in the league database";
      return false;
    }
  }
  if (!manager.SetupExhibitionGame(away, home, HeaderPeriodMinutes(period_minutes), line_changes)) {
    error =
        "the exhibition of team " + std::to_string(away) + " at team " + std::to_string(home) + " could not be set up";
    return false;
  }
  return true;
}

bool FinishExhibitionTables(league::LeagueManager& manager) {
  return manager.ReloadAfterExhibition() && manager.FinishExhibition();
}

}  // namespace matchlink
