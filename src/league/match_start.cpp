/*
 * Prepares a match that is to be played out and turns each way it can fail into a message. It
 * loads the database if the league is empty, checks the mode and both teams, and lets the manager
 * fill the game tables. Only then can the dressed players be counted, as they are listed from the
 * set-up match. If a club is short, the set-up is taken back, so a caller gets either a match
 * ready to play or an error text.
 */
#include "league/match_start.h"

#include <algorithm>
#include <array>

#include "league/league_manager.h"

namespace league {

namespace {

// The club as a player knows it: its id, city and nickname, from the league's teams or,
// once a match is set up, from the match's team records.
std::string ClubName(League& l, int id) {
  std::string name = "club " + std::to_string(id);
  auto* teams = l.Get<TeamTable>(slot::kTeams);
  auto* game_teams = l.Get<GameTeamTable>(slot::kGameTeams);
  // A set-up that is not busy frees the league's team table, so the match's own records serve as
  // the fallback. If neither knows the id, the name stays as "club 12".
  if (const TeamRecord* team = teams != nullptr ? teams->FindByTeam(id) : nullptr) {
    name += " (" + std::string(team->Text(TeamRecord::cityName)) + " " + std::string(team->Text(TeamRecord::nickname)) +
            ")";
  } else if (const GameTeam* game_team = game_teams != nullptr ? game_teams->FindByTeam(id) : nullptr) {
    name += " (" + std::string(game_team->Text(GameTeam::cityName)) + " " +
            std::string(game_team->Text(GameTeam::nickname)) + ")";
  }
  return name;
}

}  // namespace

std::string ShortBenchMessage(League& l, const PathResolver& paths, int away, int home) {
  for (int id : {away, home}) {
    std::array<GameStar, 64> players{};
    // The count is clipped to the array's 64 entries, so the loop cannot read past them whatever
    // number is returned.
    const int n = std::min<int>(l.ListGameLineupPlayers(players, id), static_cast<int>(players.size()));
    int skaters = 0, goalies = 0;
    for (int i = 0; i < n; ++i) {
      if (players[static_cast<std::size_t>(i)].skater != nullptr) ++skaters;
      if (players[static_cast<std::size_t>(i)].goalie != nullptr) ++goalies;
    }
    // Skaters are judged first, so a club with 4 skaters and no goalie is reported for "4 skaters,
    // fewer than the 5". The away club is checked before the home club, and the first one short
    // ends the search.
    const bool few_skaters = skaters < kMatchMinSkaters;
    if (!few_skaters && goalies >= kMatchMinGoalies) continue;
    const std::string club = ClubName(l, id);
    const char* file = few_skaters ? "database\\skaters.dat" : "database\\goalies.dat";
    return club + " dresses " + std::to_string(few_skaters ? skaters : goalies) +
           (few_skaters ? " skaters" : " goalies") + ", fewer than the " +
           std::to_string(few_skaters ? kMatchMinSkaters : kMatchMinGoalies) + " a match needs (players from " +
           paths.Resolve(file) + ")";
  }
  return {};
}

bool SetupPlayedMatch(LeagueDatabase& root, int away, int home, int periodMinutes, bool lineChanges,
                      std::string& error) {
  LeagueManager* manager = root.GetManager();
  League* l = root.GetLeague();
  if (manager == nullptr || l == nullptr) {
    error = "the league database has not been created";
    return false;
  }
  if (l->mode == LeagueMode::kEmpty) {
    const int status = manager->Step(0);
    auto* teams = l->Get<TeamTable>(slot::kTeams);
    // A read that reports success but leaves no teams counts as a failure too.
    if (status != kDbOk || teams == nullptr || teams->GetCount() == 0) {
      error = "the league database could not be read (status " + std::to_string(status) + ")";
      return false;
    }
  }
  // Tested after the load, because loading changes the mode. These two modes are the ones the
  // exhibition and season set-ups accept.
  if (l->mode != LeagueMode::kDatabaseLoaded && l->mode != LeagueMode::kSeason) {
    error = "the league is not ready for a match (mode " + std::to_string(static_cast<int>(l->mode)) + ")";
    return false;
  }
  auto* teams = l->Get<TeamTable>(slot::kTeams);
  for (int id : {away, home}) {
    if (teams == nullptr || teams->FindByTeam(id) == nullptr) {
      error = "team " + std::to_string(id) + " is not in the league database";
      return false;
    }
  }
  // The manager answers only yes or no, which is why unknown teams are looked for beforehand,
  // where the message can name them.
  if (!manager->SetupGame(away, home, periodMinutes, lineChanges)) {
    error = "the match of team " + std::to_string(away) + " at team " + std::to_string(home) + " could not be set up";
    return false;
  }
  error = ShortBenchMessage(*l, root.paths(), away, home);
  if (error.empty()) return true;
  // The league goes back to the state it was in before the set-up.
  manager->AfterGame(1);
  // A successful set-up may have released the simulator, so it is created again from the stored
  // game options.
  if (core::GameSetup* setup = root.setup()) root.Create(*setup, nullptr);
  return false;
}

}  // namespace league
