#pragma once
// A league built in code: structure of chosen sizes, team records, a season header
// and a schedule from a compact script of results. Tests need no files.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "league/league.h"

namespace league_test {

// One league of the structure: conferences x divisions x teams.
struct LeagueShape {
  int conferences = 2;
  int divisionsPerConference = 2;
  int teamsPerDivision = 7;
};

// One schedule record. Leads: -1 the away team ahead, 0 level, 1 the home team ahead.
struct ScriptedGame {
  int day = 0;
  int away = 0;
  int home = 0;
  int awayGoals = 0;
  int homeGoals = 0;
  bool overtime = false;
  int leadAfter1 = 0;
  int leadAfter2 = 0;
  bool homeScoredFirst = false;
  bool played = true;
};

// The players of a team: dressed skaters, dressed goalies, skaters listed undressed.
struct RosterShape {
  int skaters = 20;
  int goalies = 2;
  int listed = 0;
};

class SyntheticLeague {
 public:
  // Leagues 0, 1, ... of the given shapes. Ids count from 0 in order: conferences
  // league by league, divisions conference by conference, teams division by division.
  explicit SyntheticLeague(std::initializer_list<LeagueShape> shapes = {LeagueShape{}});

  league::League& league() { return league_; }
  const std::vector<int>& Teams() const { return teams_; }
  std::vector<int> TeamsOfLeague(int leagueId) const;
  std::vector<int> TeamsOfConference(int conference) const;
  std::vector<int> TeamsOfDivision(int division) const;
  league::TeamRecord& Team(int id);

  // Slot 31's one record: game type, series length, team list and user-team mask.
  league::SeasonHeader& SetHeader(int gameType, int seriesLength, std::span<const int> teams,
                                  std::uint32_t userMask = 0);
  // Slot 28 holding the script's games, with room for at least `capacity` records.
  league::ScheduleTable& SetSchedule(std::span<const ScriptedGame> games, int capacity = 0);
  league::ScheduleTable& SetSchedule(std::initializer_list<ScriptedGame> games, int capacity = 0) {
    return SetSchedule(std::span<const ScriptedGame>(games.begin(), games.size()), capacity);
  }
  league::ScheduleTable& Schedule() { return *league_.Get<league::ScheduleTable>(league::slot::kSchedule); }
  // Slot 12, empty, room for 32 teams.
  league::TeamSeasonStatsTable& Standings() {
    return *league_.Get<league::TeamSeasonStatsTable>(league::slot::kStandings);
  }
  void AddRivalry(int a, int b);

  // Players and line-ups. Every team gets `skaters` dressed skaters and `goalies`
  // dressed goalies, plus `listed` skaters listed at line slots 100 and up. Dressed
  // skater k (0-based) plays line-up template place k: 0-11 the forwards of slots
  // 1-3, 7-9, 10-12, 13-15; 12-17 the defence of 4-5, 19-20, 21-22; the power-play
  // and penalty-kill units repeat them; 18 and up take extra slots 70, 71 ... Goalie g
  // holds slot 6, 43, 44. Jerseys: skater k wears k + 2, goalie g 30 + g; last names
  // "P00", "P01" ... sort in k order.
  using RosterShape = league_test::RosterShape;
  static int SkaterId(int team, int k) { return 1 + team * 40 + k; }
  static int GoalieId(int team, int g) { return 3000 + team * 5 + g; }
  // Masters (slots 2, 7), line and roster slots in the database tables (20, 22, 24,
  // 26) and the same in the season copies (21, 23, 25, 27), each at its capacity.
  // `special` gives some teams their own shape.
  void AddRosters(RosterShape shape = RosterShape{}, std::initializer_list<std::pair<int, RosterShape>> special = {});
  // A zeroed season line per master record (slots 1 and 6), with room to spare.
  void AddSeasonLines();
  // The match rosters (slots 4, 9) of the two teams' dressed players, line-slot order,
  // with `home` set for the home team and F3 copied from the masters.
  void AddGameRosters(int away, int home);

 private:
  league::League league_;
  std::vector<int> teams_;
  std::vector<int> teamDivision_, divisionConference_, conferenceLeague_;
};

using league::FixedSeed;

}  // namespace league_test
