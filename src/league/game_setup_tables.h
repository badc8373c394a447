#pragma once
// The game tables a match is played or simulated on, filled for its two teams: the
// game rosters, the game team records, the empty stat lines the recorder counts
// into, the teams' history lines, career ranks, the arena, the head-to-head and
// rivalry records, and copies of the created players and of the two teams' slots.
// t1 is the first team (away, side 0, record 0), t2 the second (home, side 1,
// record 1); when t1 equals t2 every second-team record carries team id 60.
// Each operation empties its target first, except ClearUserGameLines.
#include "league/record_table.h"

namespace league {

// The id of the second side of a team playing itself.
inline constexpr int kSameTeamSecondId = 60;
// Substitute ids of a player dressed for both teams of a match.
inline constexpr int kFirstSubstituteSkater = 3500, kFirstSubstituteGoalie = 3600;
inline int SecondTeamId(int t1, int t2) { return t1 == t2 ? kSameTeamSecondId : t2; }

// A game roster entry from a master record; home sets the second-team bit.
void FillGameSkater(GameSkater& entry, const SkaterRecord& master, bool home);
void FillGameGoalie(GameGoalie& entry, const GoalieRecord& master, bool home);

// The dressed players of t1 then of the second team. A player dressed for both gets
// a second entry under a substitute id, which also replaces his id in the second
// team's line and roster slots. A team with more dressed players than the roster
// holds is cut there and logged. Returns the number of entries.
int BuildGameSkaters(SkaterTable& skaters, GameSkaterTable& game, LineSlotTable& lineSlots, RosterSlotTable& rosterSlots,
                     int t1, int t2);
int BuildGameGoalies(GoalieTable& goalies, GameGoalieTable& game, LineSlotTable& lineSlots,
                     RosterSlotTable& rosterSlots, int t1, int t2);
void BuildGameTeams(TeamTable& teams, GameTeamTable& gameTeams, int t1, int t2);
void InitTeamGameStats(TeamGameStatsTable& table, int t1, int t2);
void InitSkaterGameLines(SkaterGameLineTable& lines, const GameSkaterTable& gameSkaters);
void InitGoalieGameLines(GoalieGameLineTable& lines, const GameGoalieTable& gameGoalies);
// Zeroes every record up to the capacity but the user name at its start; the count
// stays.
void ClearUserGameLines(UserGameLineTable& userLines);
void CopyTeamHistoryLines(TeamHistoryTable& historyLines, TeamHistoryTable& current, int t1, int t2);
void CopyGameLocation(TeamTable& teams, LocationTable& locations, LocationTable& current, int t2);
void CopyHeadToHead(HeadToHeadTable& pairs, HeadToHeadTable& current, int t1, int t2);
void CopyRivalry(RivalryTable& rivalries, RivalryTable& current, int t1, int t2);
// The created players, and the duplicates of a team playing itself (flag46), whole;
// returns how many were copied (a full copy table stops the copy).
int CopyCreatedSkaters(SkaterTable& skaters, SkaterTable& copy);
int CopyCreatedGoalies(GoalieTable& goalies, GoalieTable& copy);
// The slots (line slots: dressed only) and coaches of t1, then of the second team.
void CopyTeamRosterSlots(RosterSlotTable& rosterSlots, RosterSlotTable& copy, int t1, int t2);
void CopyTeamLineSlots(LineSlotTable& lineSlots, LineSlotTable& copy, int t1, int t2);
void CopyTeamCoaches(CoachTable& coaches, CoachTable& copy, int t1, int t2);
// A career record per game roster entry that is not a copy, with the career numbers
// and their ranks among all career lines when the player has exactly one line; all
// zero otherwise.
void BuildSkaterCareerRanks(SkaterHistoryTable& histories, GameSkaterHistoryTable& careerLines,
                            const GameSkaterTable& gameSkaters);
void BuildGoalieCareerRanks(GoalieHistoryTable& histories, GameGoalieHistoryTable& careerLines,
                            const GameGoalieTable& gameGoalies);

// Team id 60 into bits 0-5 of a slot's first byte, bits 6-7 kept.
template <class Slot>
void SetSlotTeam(Slot& s, int team) {
  s.bytes[0] = static_cast<std::uint8_t>((s.bytes[0] & 0xC0) | (team & 0x3F));
}

}  // namespace league
