#pragma once
// FeLeague: what the front end reads of the league database, behind one seam so the
// screens' handlers can be tried on a small fake. The game's is over
// league::g_LeagueDatabase; a test installs its own for the time it runs.
#include <cstdint>
#include <span>
#include <string>

#include "league/saves.h"

namespace frontend {

// A side's player of the match: a goalie with his saves and goals against, or a skater
// with his goals and assists; `present` false when the match has none.
struct FeStar {
  bool present = false, goalie = false;
  std::string first_name, last_name;
  int goals = 0, assists = 0, saves = 0, goals_against = 0;
};

// What a team's cards show of its records: the team record, its fixed display name from
// the teams' texts beside the database (teams 0, 18, 19, 30 and 34 have one), its arena
// (location record), its division and conference. `present` false for a team the league
// lacks.
struct FeTeamCard {
  bool present = false;
  int id = 0;
  std::string place, nickname, abbreviation, fixed_name;
  int tie_break = 0, value3 = 0, value4 = 0;  // the record's small numbers (words 0 and 1)
  std::string arena, arena_city, region_label;
  int start_time = -1;  // the arena's start-time byte (hhmm / 10); -1 without an arena
  std::string division, conference;
};

// The competition a season, playoff, tournament or head-to-head save brought: its game
// type (0-3, -1 without one), its games per team or series length, and whether it is
// over.
struct FeCompetition {
  int game_type = -1;
  int length = 0;
  bool over = false;
};

class FeLeague {
 public:
  virtual ~FeLeague() = default;
  // A team's place name and nickname ("" for a team the league does not hold).
  virtual std::string TeamPlaceName(int team) = 0;
  virtual std::string TeamNickname(int team) = 0;
  virtual FeTeamCard TeamCard(int team) = 0;
  // The goals of the match just played by side (0 away, 1 home); -1 without a record.
  virtual int MatchGoals(int side) = 0;
  // The period counter of the match just played (4 and up: overtime); 0 without one.
  virtual int MatchPeriods() = 0;
  // The featured player of a side (0 away, 1 home) of the match just played: its
  // starting goalie when he kept a clean sheet for more than half of regulation, else
  // the side's marked skater.
  virtual FeStar MatchStar(int side) = 0;
  // The league manager's next step after a match (an exhibition's is its finish).
  virtual void FinishAfterGame() = 0;
  // A random rivalry of the league's clubs: true with its two team ids.
  virtual bool RandomRivalry(int* team_a, int* team_b) = 0;
  // Shows the progress of simulated games (FeDatabaseProgress) while `on`; off again
  // when the front end goes.
  virtual void ShowSimulationProgress(bool on) = 0;
  // The league's records, for the statistics by column (null without a league).
  virtual league::League* Records() = 0;
  // The players, teams and coaches of the game's own database again (created players
  // and every edit gone); false when they could not be read (the league is unchanged).
  // A league without a database has nothing to reload.
  virtual bool ReloadRosters() { return false; }

  // The save files. ListSaves lists by the league's listing kind into `out` and says how
  // many it wrote. Save writes the save of a screen kind (0-3 the competition in play, 4
  // the rosters, 5 the settings, any other the users' records) under `name`, the name
  // without its suffix; LoadSave reads a listed file (kinds 0-3 a competition after the
  // league manager is reset, 4 a roster save); DeleteSave removes a listed file. Each
  // answers the league's status (1 done). Without a league nothing is listed or done.
  virtual int ListSaves(std::span<league::SaveEntry> /*out*/, int /*listing_kind*/) { return 0; }
  virtual int Save(int /*kind*/, const std::string& /*name*/) { return league::kDbNotOpen; }
  virtual int LoadSave(int /*kind*/, const std::string& /*file_name*/) { return league::kDbNotOpen; }
  virtual int DeleteSave(const std::string& /*file_name*/) { return league::kDbNotOpen; }
  // The competition loaded or in play.
  virtual FeCompetition Competition() { return {}; }

  // Playoffs, tournaments and head-to-head series. StartCompetition ends a competition
  // in play, then starts one of game type 1 (playoffs), 2 (tournament) or 3 (head-to-head)
  // with `length` games a series among the list's 32 team ids (entry 32 the user-team
  // mask); the league's status (1 started). PickSeeds draws a playoff's (clubs) or a
  // tournament's (national teams) 32-entry team list; false when the league cannot.
  virtual int StartCompetition(int /*game_type*/, int /*length*/, std::span<const std::int32_t, 33> /*list*/) {
    return league::kDbNotOpen;
  }
  virtual bool PickSeeds(bool /*clubs*/, std::span<std::int32_t, 32> /*out*/) { return false; }
  // Plays out every open game of the competition's days 0 to `last_day` (user games too)
  // on the quick simulator; the games played.
  virtual int SimulateCompetition(int /*last_day*/) { return 0; }
  // The next round of a playoff or tournament once every series of the round in progress
  // is decided; the games added (0: none yet, or the final was the last round).
  virtual int NextRound() { return 0; }
  // A regular season in play turned into its playoff: best-of-`length` series (1, 3, 5
  // or 7) among the first eight of each conference of league 0, the users' teams kept;
  // the league's status (1 started). Outside a regular season nothing changes.
  virtual int StartPlayoffs(int /*length*/) { return league::kDbNotOpen; }
  // Ends the competition in play (the league goes back to its database teams).
  virtual void EndCompetition() {}
};

// The installed league: a test's, else the game's database.
FeLeague& GetFeLeague();
// Installs `league` (null: the game's again). Tests put the old one back.
FeLeague* SetFeLeague(FeLeague* league);

}  // namespace frontend
