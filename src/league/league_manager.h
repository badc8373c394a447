#pragma once
// The league manager: the league, its file layer and the operations that build or
// tear down whole groups of tables as the league moves between its modes. The
// database root that will own it, the simulator and the match set-up come later;
// until then the manager owns the league and the file layer itself.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/game_setup.h"
#include "league/db_file.h"
#include "league/league.h"

namespace league {

class GameSimulator;  // the quick simulator; whoever builds the manager owns it

// Game type 0-3; a season's n even and 2-100, any other competition's n 1, 3, 5 or
// 7; every used team-list entry (0 to N-1, and 16-31 for a playoff or tournament)
// names an existing team, 60 allowed as the second head-to-head entry of a loaded
// save. Returns 1 or 4.
int CheckSeasonHeader(const League& league, int gameType, int seriesLength, std::span<const std::int32_t, 32> teams,
                      bool loaded);

class LeagueManager {
 public:
  explicit LeagueManager(const PathResolver& paths);
  // Where the league's files are found.
  const PathResolver& paths() const { return paths_; }
  LeagueManager(const LeagueManager&) = delete;
  LeagueManager& operator=(const LeagueManager&) = delete;

  League& league() { return league_; }
  DbFile& db() { return db_; }
  GameSimulator* simulator = nullptr;
  bool busy = false;

  // Mode 0 to 1: the tables of every mode, then the database files. Returns the
  // status of the last close (a missing file leaves its table empty).
  int NewLeague();
  // Mode 1 to 2: a competition among the list's teams (32 ids, then the user mask).
  // Refused arguments (4) or another mode (12) change nothing.
  int StartSeason(int gameType, int seriesLength, std::span<const std::int32_t, 33> list, SeedSource& seeds);
  // Mode 1 to 2 from a season save. Every section is read and checked before any
  // table changes; a refused save leaves the league byte for byte as it was.
  int LoadSeason(std::string_view fileName);
  // Mode 2, a regular season to its playoff of best-of-n series: the eight seeds of
  // each of league 0's first two conferences. Nothing changes (false) outside a regular
  // season, for another n than 1, 3, 5 or 7, or when a conference has fewer than eight
  // teams (logged).
  bool StartPlayoffs(int seriesLength);
  // Mode 2 to 1: the database players, teams and slots read again, the season tables
  // destroyed.
  int EndSeason();

  // Season accumulation after a counted game, in this order; then, for a game that
  // was played (not simulated), AccumulateUserStats and BuildStandings. A player
  // without a season line, or a team without a special-teams record, is skipped and
  // logged.
  void AccumulateSkaterLines();
  void AccumulateGoalieLines();
  void AccumulateTeamSpecialTeams();
  // A game outside the schedule (no open record of its two teams) is logged and
  // skipped by these two.
  void UpdateSeasonInjuries();
  void RecordScheduleResult();
  // User line i belongs to controller slot i + 1; only lines 0-9 take team-side
  // statistics. A full profile table skips the line; a new profile starts at zero.
  void AccumulateUserStats(const core::GameSetup& setup);

  // The match cycle. t1 is the away team, t2 the home team (the same team gives the
  // home side id 60); period minutes 5, 10, 15 or 20; line changes picks the starting
  // goalie of slot 43 and the featured skater among all marked skaters. Unless busy,
  // the set-up frees the database tables and the reload reads them again. Each returns
  // false, changing nothing, in a mode it does not serve or with refused arguments.
  bool SetupExhibitionGame(int t1, int t2, int periodMinutes, bool lineChanges);
  bool SetupSeasonGame(int t1, int t2, int periodMinutes, bool lineChanges);
  bool ReloadAfterExhibition();
  bool ReloadAfterSeasonGame();
  bool FinishExhibition();
  // The counted end of a season match: reload, merge; unless busy the users and the
  // standings too.
  bool AccumulateSeasonGame(const core::GameSetup& setup);
  // Where the featured players are drawn from (the performance counter by default).
  void SetSeedSource(SeedSource& seeds) { seeds_ = &seeds; }

 private:
  int ReadDatabaseFile(int n);
  void FillGameTables(int t1, int t2, bool exhibition);
  void FillHeader(int t1, int t2, int periodMinutes, bool lineChanges, bool exhibition);
  const PathResolver& paths_;
  SeedSource* seeds_ = &PerfCounterSeed();
  League league_;
  DbFile db_;
};

}  // namespace league
