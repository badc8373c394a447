#pragma once
// The table operations of a competition's start, a save's load, a roster save and
// the reload after a match: the competition's slots and coaches, the players who take
// part, the empty season lines and standings, the teams left out, the second identity
// of a team that meets itself, and the ranks of the team history lines.
// A competition's teams are the first N entries of the team list, N by game type
// (28, 16, 16, 2; none for any other type).
#include <cstdint>
#include <span>

#include "league/league.h"

namespace league {

// The competition's team ids of a game type and a 32-entry team list.
std::span<const std::int32_t> CompetitionTeams(int gameType, std::span<const std::int32_t> teamList);

// Every slot of each competition team, team by team in list order, each team's in
// table order. Returns false when the copy filled up.
bool CopyCompetitionSlots(LineSlotTable& slots, LineSlotTable& copy, int gameType, std::span<const std::int32_t> teamList);
bool CopyCompetitionSlots(RosterSlotTable& slots, RosterSlotTable& copy, int gameType,
                          std::span<const std::int32_t> teamList);

// Keep the players who take part in a new competition: a regular season those with
// the season-eligible or created flag; a playoff or tournament the created players
// and those with a roster slot in the copy; a head-to-head series those with a roster
// slot in the copy. Returns the number removed.
int PruneSkatersForSeason(SkaterTable& skaters, RosterSlotTable& rosterCopy, int gameType,
                          std::span<const std::int32_t> teamList);
int PruneGoaliesForSeason(GoalieTable& goalies, RosterSlotTable& rosterCopy, int gameType,
                          std::span<const std::int32_t> teamList);
// The same after a season save is read: a regular season keeps exactly the
// season-eligible players; the other competitions those with a roster slot of a
// competition team.
int PruneSkatersOnLoad(SkaterTable& skaters, RosterSlotTable& rosterSlots, int gameType,
                       std::span<const std::int32_t> teamList);
int PruneGoaliesOnLoad(GoalieTable& goalies, RosterSlotTable& rosterSlots, int gameType,
                       std::span<const std::int32_t> teamList);
// The same decision without changing anything: how many would stay.
int CountSkatersKeptOnLoad(const SkaterTable& skaters, RosterSlotTable& rosterSlots, int gameType,
                           std::span<const std::int32_t> teamList);
int CountGoaliesKeptOnLoad(const GoalieTable& goalies, RosterSlotTable& rosterSlots, int gameType,
                           std::span<const std::int32_t> teamList);
int RemoveCreatedSkaters(SkaterTable& skaters);
int RemoveCreatedGoalies(GoalieTable& goalies);
// Removes every record with player id 0, keeping the order; returns how many.
int CompactSkaters(SkaterTable& skaters);
int CompactGoalies(GoalieTable& goalies);

// Teams outside the competition get team id 63; the count stays.
void DisableOtherTeams(TeamTable& teams, int gameType, std::span<const std::int32_t> teamList);
inline constexpr int kDisabledTeamId = 63;

void InitSkaterSeasonLines(SkaterSeasonLineTable& lines, const SkaterTable& skaters);
void InitGoalieSeasonLines(GoalieSeasonLineTable& lines, const GoalieTable& goalies);
void InitTeamSpecialTeams(TeamSpecialTeamsTable& table, int gameType, std::span<const std::int32_t> teamList);
void InitTeamSeasonStats(TeamSeasonStatsTable& table, int gameType, std::span<const std::int32_t> teamList);
void CopyCompetitionCoaches(CoachTable& coaches, CoachTable& copy, int gameType, std::span<const std::int32_t> teamList);

// A head-to-head series of a team against itself, on the league's season tables
// (header 31, teams 13, season coaches 18, slot copies 21/23/25/27, masters 2/7):
// the second entry becomes 60, the team and its coach are appended again as 60, the
// first half of each slot copy goes to 60 and every player on both sides gets a
// duplicate record (3500+ skaters, 3600+ goalies, flag46 set) that team 60's slots
// name. Returns false, with nothing changed, when the series is not one of a team
// against itself or a table has no room.
bool SplitSameTeam(League& league);
// After a reload or a load: when the team list holds 60 and the teams have no team
// 60, the first entry's team is appended again as 60. Returns whether it appended.
bool RestoreSameTeam(League& league);

// Every team history line's 36 ranks among the lines (larger value ranks higher).
void RankTeamHistoryLines(TeamHistoryTable& historyLines);
// The rank field of value i (0-35) of a team history line, as stored.
int TeamHistoryRank(const TeamHistoryLine& line, int i);
inline constexpr int kTeamHistoryRankCount = 36;

}  // namespace league
