#pragma once
// The league manager: the league's state machine. Every change of the league's mode
// (a new league, a competition, a match set up and finished, a save loaded) goes
// through it, and it builds or tears down whole groups of tables as the league moves
// between its modes. The database root owns it, the league, the file layer and the
// simulator; the manager works on the root's objects.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/game_setup.h"
#include "league/db_file.h"
#include "league/league.h"

namespace league {

class GameSimulator;
class LeagueDatabase;

// The operations the entry points dispatch to, by mode.
enum class ManagerOp : std::uint8_t {
  kNone,
  kNewLeague,                  // 0 -> 1
  kStartSeason,                // 1 -> 2
  kStartPlayoffs,              // 2 -> 2
  kEndSeason,                  // 2 -> 1
  kLoadSeason,                 // 1 -> 2
  kSetupExhibition,            // 1 -> 3
  kSetupSeasonGame,            // 2 -> 4
  kReloadAndFinishExhibition,  // 3 -> 5 -> 1
  kFinishExhibition,           // 5 -> 1
  kReloadAndAccumulateUsers,   // 3 -> 5, the user lines into the profiles
  kAccumulateSeasonGame,       // 4 -> 6
  kReloadSeasonToSeason,       // 4 -> 6, then mode 2 (the season tables as before)
  kBackToSeason,               // 6 -> 2
};

// The entry points whose work depends on the mode.
enum class ManagerEntry : std::uint8_t {
  kNextPhase,
  kStartPhase,
  kLoadSeasonSave,
  kSetupGame,
  kAfterGameCounted,
  kAfterGameUncounted,
  kFinishAfterGame,
  kFinishSeasonGame,
  kCount
};

// Entry point x mode (0 to 6) -> operation; kNone: the entry point does nothing.
// clang-format off
inline constexpr std::array<std::array<ManagerOp, 7>, static_cast<std::size_t>(ManagerEntry::kCount)>
    kManagerDispatch = [] {
  using O = ManagerOp;
  constexpr O _ = O::kNone;
  return std::array<std::array<ManagerOp, 7>, static_cast<std::size_t>(ManagerEntry::kCount)>{{
      // mode 0       1                  2                   3                               4                          5                     6
      {O::kNewLeague, _,                 O::kEndSeason,      O::kReloadAndFinishExhibition, _,                         O::kFinishExhibition, _},                // NextPhase
      {_,             O::kStartSeason,   O::kStartPlayoffs,  _,                              _,                         _,                    _},                // StartPhase
      {_,             O::kLoadSeason,    _,                  _,                              _,                         _,                    _},                // LoadSeasonSave
      {_,             O::kSetupExhibition, O::kSetupSeasonGame, _,                           _,                         _,                    _},                // SetupGame
      {_,             _,                 _,                  O::kReloadAndAccumulateUsers,  O::kAccumulateSeasonGame,  _,                    _},                // AfterGame(0)
      {_,             _,                 _,                  O::kReloadAndFinishExhibition, O::kReloadSeasonToSeason,  _,                    _},                // AfterGame(1)
      {_,             _,                 _,                  _,                              _,                         O::kFinishExhibition, O::kBackToSeason}, // FinishAfterGame
      {_,             _,                 _,                  _,                              O::kReloadSeasonToSeason,  _,                    O::kBackToSeason}, // FinishSeasonGame
  }};
}();
// clang-format on

// The nearest of the period lengths a match header records (5, 10, 15, 20 minutes).
int HeaderPeriodMinutes(int minutes);

// Game type 0-3; a season's n even and 2-100, any other competition's n 1, 3, 5 or
// 7; every used team-list entry (0 to N-1, and 16-31 for a playoff or tournament)
// names an existing team, 60 allowed as the second head-to-head entry of a loaded
// save. Returns 1 or 4.
int CheckSeasonHeader(const League& league, int gameType, int seriesLength, std::span<const std::int32_t, 32> teams,
                      bool loaded);

class LeagueManager {
 public:
  // Works on the root's league, file layer and simulator; busy 0.
  explicit LeagueManager(LeagueDatabase& root);
  // Where the league's files are found.
  const PathResolver& paths() const { return paths_; }
  LeagueManager(const LeagueManager&) = delete;
  LeagueManager& operator=(const LeagueManager&) = delete;

  League& league() { return league_; }
  DbFile& db() { return db_; }
  LeagueDatabase& root() { return root_; }
  GameSimulator* simulator = nullptr;
  bool busy = false;

  // Entry points. Each looks its operation up in kManagerDispatch and does nothing
  // in a mode it does not serve.
  // start non-zero: StartPhase, else NextPhase. The list: 32 team ids, then the user
  // mask (a shorter list is refused, 4); StartPhase checks it before anything is
  // copied. Returns the operation's status, 0 when nothing was done.
  int Step(int start, int gameType = 0, int seriesLength = 0, std::span<const std::int32_t> teamList = {});
  int StartPhase(int gameType, int seriesLength, std::span<const std::int32_t> teamList);
  int NextPhase();
  int LoadSeasonSave(std::string_view saveName);
  // Mode 1: an exhibition (mode 3); mode 2: a season game (mode 4). The header
  // records the nearest of 5, 10, 15 and 20 minutes; whoever plays the match uses
  // the real length. Unless busy, the simulator is released with the database
  // tables. True when a match was set up.
  bool SetupGame(int away, int home, int periodMinutes, bool lineChanges);
  // After a match: counted (uncounted 0) or not. Reads the options given to the
  // root's Create.
  void AfterGame(int uncounted);
  void FinishAfterGame();
  void FinishSeasonGame();
  // The save and load forwards; names reach the save layer unchanged.
  int WriteSettingsSave(std::string_view name, const core::GameSetup& setup);
  int SaveUsers(std::string_view name);
  int LoadUsers(std::string_view fileName);
  int SaveRoster(std::string_view name);
  int LoadRoster(std::string_view fileName);
  int SaveSeason(std::string_view name);
  int ReloadDatabaseRosters();
  int DeleteSave(std::string_view fileName);

  // Season progression. A game is open when not played and, in a playoff or
  // tournament, not marked not needed.
  // Simulates day by day every open game without a user team and stops after the
  // first day (0-254) holding an open user game; those records go to userGames (at
  // most its size). Rebuilds the standings; returns the full count of user games.
  int AdvanceToNextUserGame(std::span<ScheduleRecord*> userGames, int stepsPerPeriod, bool changeLines);
  // Every open game of days 0 to lastDay (clamped to 255), user games included; with
  // no user game left the rest of the schedule too. Rebuilds the standings; returns
  // the games simulated.
  int SimulateToDay(int lastDay, int stepsPerPeriod, bool changeLines);
  // One game from set-up to merge, busy throughout. 1, or 0 when nothing could be set
  // up or simulated (the league then stands as before).
  int SimulateGame(int firstTeam, int secondTeam, int stepsPerPeriod, bool changeLines);
  int SimulateGame(const ScheduleRecord& game, int stepsPerPeriod, bool changeLines);
  // The next round of a playoff or tournament (game types 1 and 2, mode 2) from the
  // series as they stand; anything else returns 0 and changes nothing.
  int RegenerateSchedule();

  // Tests replace the operations that move the league between modes by a recorder:
  // the hook is called in place of the operation and returns its status.
  using OpHook = int (*)(void* context, LeagueManager& manager, ManagerOp op);
  void SetOpHookForTest(OpHook hook, void* context) {
    opHook_ = hook;
    opHookContext_ = context;
  }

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
  // Runs the operation of (entry, current mode); the arguments are the entry point's.
  struct OpArgs {
    int gameType = 0, seriesLength = 0;
    std::span<const std::int32_t> teams;
    std::string_view saveName;
    int away = 0, home = 0, periodMinutes = 0;
    bool lineChanges = false;
  };
  int Dispatch(ManagerEntry entry, const OpArgs& args);
  int Run(ManagerOp op, const OpArgs& args);
  void RebuildStandings();
  LeagueDatabase& root_;
  const PathResolver& paths_;
  SeedSource* seeds_;
  League& league_;
  DbFile& db_;
  OpHook opHook_ = nullptr;
  void* opHookContext_ = nullptr;
};

}  // namespace league
