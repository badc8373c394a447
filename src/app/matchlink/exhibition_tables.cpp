/*
 * Moves the league database into an exhibition match and back out again. Preparation is a chain of
 * checks, each of which fills the error text and returns false: the database loads, the mode is
 * right, both clubs exist, the set-up works, both benches are long enough. The bench check has to
 * come after the set-up because it counts the line-up players of the game. A failure there is
 * therefore undone with the same finishing call that ends a played match.
 */
#include "app/matchlink/exhibition_tables.h"

#include <algorithm>
#include <array>

namespace matchlink {

namespace {

// Integer division rounds to the nearest multiple of five, and the clamp then keeps the result
// within 5 to 20. For example, 7 gives 9 / 5 * 5 = 5, 8 gives 10, 0 is raised to 5 and 45 is cut
// to 20.
int HeaderPeriodMinutes(int minutes) { return std::clamp((minutes + 2) / 5 * 5, 5, 20); }

// The club as a player knows it: its id, city and nickname.
std::string ClubName(league::League& l, int id) {
  auto* teams = l.Get<league::TeamTable>(league::slot::kTeams);
  const league::TeamRecord* team = teams != nullptr ? teams->FindByTeam(id) : nullptr;
  std::string name = "club " + std::to_string(id);
  if (team != nullptr) {
    name += " (" + std::string(team->Text(league::TeamRecord::cityName)) + " " +
            std::string(team->Text(league::TeamRecord::nickname)) + ")";
  }
  return name;
}

// Empty when both clubs dress enough players for a match; otherwise what is missing,
// naming the club and the database file its players come from.
std::string ShortBenchMessage(league::LeagueManager& manager, const std::string& away_name,
                              const std::string& home_name, int away, int home) {
  league::League& l = manager.league();
  // The away club is checked first and the first short club ends the search, so when both are
  // short the message names only the away one.
  for (int id : {away, home}) {
    std::array<league::GameStar, 64> players{};
    // The returned count is capped at the array's size, so the loop below cannot read past the 64
    // entries.
    const int n = std::min<int>(l.ListGameLineupPlayers(players, id), static_cast<int>(players.size()));
    int skaters = 0, goalies = 0;
    for (int i = 0; i < n; ++i) {
      if (players[static_cast<std::size_t>(i)].skater != nullptr) ++skaters;
      if (players[static_cast<std::size_t>(i)].goalie != nullptr) ++goalies;
    }
    // A shortage of skaters takes precedence: a club short of both is reported with its skater
    // count and the skaters' file.
    const bool few_skaters = skaters < kMinDressedSkaters;
    if (!few_skaters && goalies >= kMinDressedGoalies) continue;
    const std::string& club = id == away ? away_name : home_name;
    const char* file = few_skaters ? "database\\skaters.dat" : "database\\goalies.dat";
    return club + " dresses " + std::to_string(few_skaters ? skaters : goalies) +
           (few_skaters ? " skaters" : " goalies") + ", fewer than the " +
           std::to_string(few_skaters ? kMinDressedSkaters : kMinDressedGoalies) + " a match needs (players from " +
           manager.paths().Resolve(file) + ")";
  }
  return {};
}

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
  // This tests the mode again after a possible load, so it covers both a league loaded just now
  // and one that was already in some other mode.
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
  // The names are copied as strings before the set-up, which frees the database they are read
  // from; the bench message needs them afterwards.
  const std::string away_name = ClubName(l, away);
  const std::string home_name = ClubName(l, home);
  if (!manager.SetupExhibitionGame(away, home, HeaderPeriodMinutes(period_minutes), line_changes)) {
    error =
        "the exhibition of team " + std::to_string(away) + " at team " + std::to_string(home) + " could not be set up";
    return false;
  }
  error = ShortBenchMessage(manager, away_name, home_name, away, home);
  if (error.empty()) return true;
  // The database goes back to the state it was in before the set-up.
  FinishExhibitionTables(manager);
  return false;
}

bool FinishExhibitionTables(league::LeagueManager& manager) {
  // The order matters: the exhibition is finished only if the database was read back, and a failed
  // reload returns false without trying the second step.
  return manager.ReloadAfterExhibition() && manager.FinishExhibition();
}

}  // namespace matchlink
