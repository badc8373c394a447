#pragma once
// The front end's selection state, the share every exhibition screen needs: the front
// end's 46 team positions (the choosers' order) and the league team ids behind them, and
// the two display lines of a team's name.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "league/records.h"
#include "league/rosters.h"

namespace frontend {

inline constexpr int kFeTeamCount = 46;
// Positions 0-27 are the league's clubs, 28 and 29 the all-star teams, 30-45 the
// national teams.
inline constexpr int kFeClubCount = 28;

// The league team id at a front-end position; -1 outside 0-45.
int FeTeamAt(int position);
// The front-end position of a team id; 46 when the table lacks it (ids 8 and 14 too).
int FeIndexOfTeam(int team);

// A team's two display lines: for id 0 the place name, then the nickname; for ids 1-31
// the nickname, then the place name; above 31 (national teams) with flag 0 an empty
// first line and the place name, otherwise the place name and an empty second line.
struct FeTeamName {
  std::string first, second;
};
FeTeamName FeTeamNameParts(int team, std::uint8_t flag);

// A random club (front-end positions 0-27) other than `exclude` (any value outside the
// clubs excludes none): the core generator is seeded from the millisecond clock and
// warmed by 20 draws, then drawn until the club differs.
int FeRandomClub(int exclude);
// Two different random clubs.
struct FeTeamPair {
  int away, home;
};
FeTeamPair FeRandomClubPair();

// The line of a side's player of the match (0 away, 1 home): his name, then a goalie's
// saves (and the shutout with no goal against) or a skater's goals and assists; "" when
// the side has none.
std::string FeStarLine(int side);

// ASCII letters upper-cased, other bytes (accented letters of Windows-1252) kept.
std::string FeUpper(std::string text);

// The teams the current mode offers (by the set-up's game-mode flags): a season 28 clubs,
// playoffs the 16 of the league's user-team block, a head-to-head series its 2, a
// tournament the 16 national teams; otherwise 28 clubs when `clubs_only`, else all 46.
int FeModeTeamCount(bool clubs_only);
// The team id at a chooser position of the current mode (-1 outside its count): playoffs
// the position-th club, in front-end order, among the block's 16 (the last of them when
// fewer are); head-to-head the block's entry; tournament the national team at front-end
// index 30 + position; otherwise the 46-entry table.
int FeModeTeam(int position);
// The chooser position of the team at a front-end index in the current mode (0 when the
// mode does not offer it).
int FeModePosition(int index);
// The set-up's team of a side: 0 the home team, 1 the away team (-1 for any other side).
int FeUserTeamOfSide(int side);
// Whether a club is a user's team of the league's competition.
bool FeIsUserTeam(int team);

// A team's full name: place then nickname for the clubs and the all-star teams (ids 0 to
// 31; the nickname first for id 0), the place alone for the national teams.
std::string FeTeamFullName(int team);

// Calendar texts: a month's name (1-12, "" otherwise); the ordinal suffix of n ("st",
// "nd", "rd" by the last digit, the common "th" for 11 to 20 and the other digits).
std::string FeMonthName(int month);
std::string FeOrdinalSuffix(int n);
// A team's next game not yet played: its opponent, whether the team plays away, and its
// date ("October 9, 1999": the season runs from October 1999 to April 2000, the league
// keeps no year of its own). False when the team has no game left.
bool FeNextGameText(int team, int* opponent, bool* away, std::string* text);

// The playoff and tournament bracket: series 0-7 play the first round, 8-11 the second,
// 12 and 13 the third and 14 the final.
inline constexpr int kFeSeriesCount = 15;
// The series after i in its round, round and round (14 stays 14); i outside 0-14 gives 0.
int FeNextSeries(int series);
// The wins a series of `length` games needs (1, 2, 3 or 4 for 1, 3, 5 or 7).
int FeSeriesWinsNeeded(int length);
// Whether a game is due after `played` games of a series of `length` games: after 0 (and
// 2) of 3, after 0, 1 or 4 of 5, after 0, 1, 4 or 6 of 7.
bool FeSeriesNextGame(int length, int played);
// A series by its wins: 0 not begun, 1 running, 2 decided; and the next-game flag.
struct FeSeriesStatus {
  int state = 0;
  bool next_game = false;
};
FeSeriesStatus FeSeriesStateOf(int length, int wins_a, int wins_b);
// A series of the league's bracket: both teams (-1 before they are known), their wins and
// whether each is a user's team.
struct FeSeries {
  int team_a = -1, team_b = -1, wins_a = 0, wins_b = 0;
  bool user_a = false, user_b = false;
};
FeSeries FeSeriesTeams(int series);
FeSeriesStatus FeSeriesState(int series);
// The first series of the round in progress (0 without a bracket).
int FeCurrentRoundFirstSeries();
// How many user teams still play in the round in progress.
int FeUserTeamsAlive();
// Whether the competition of the set-up's mode is over: a playoff or tournament when its
// final is decided, a season when no user team has a game left (false in other modes).
bool FeSeasonOver();

// The head-to-head series as the after-match screen shows it (best of 3, 5 or 7 by the
// set-up's game-mode flags; the teams of the league's user-team block, entries 0 and 1):
// before the first game the leader line is "Best of N" and the text empty; then the
// leader's name with "wins"/"leads" and both counts (the leader's first), or with equal
// wins an empty leader and the tied text. Outside a head-to-head series both are empty.
struct FeSeriesStatusLine {
  std::string text, leader;
};
FeSeriesStatusLine FeSeriesStatusText();

// The player lists the screens show, built from the league by kind: 0 a team's line-up
// (by name) into the roster list, 1 the same into the second roster list, 13 the line-up
// sorted by a player key into the roster list, 12 the free agents, and into the one
// created-player list 9 the created players, 14 a team's created line-up players and 15
// the created players still free. Each list keeps at most its capacity (league files are
// outside input: a league may hold more free agents than the screens can list) and
// counts what it keeps.
inline constexpr int kFeListRoster = 0, kFeListSecondRoster = 1, kFeListCreated = 9, kFeListFreeAgents = 12,
                     kFeListRosterSorted = 13, kFeListCreatedLineup = 14, kFeListAvailableCreated = 15;
// The two line-up lists of screens 5 and 6 (kinds 5 and 6 of the lists above), which the
// trade screen lists its two teams in: team B in the first, team A in the second.
inline constexpr int kFeListLineup5 = 5, kFeListLineup6 = 6;
inline constexpr int kFeRosterCapacity = 200, kFeFreeAgentCapacity = 800, kFeCreatedCapacity = 100;
inline constexpr int kFeLeaderSkaters = 0, kFeLeaderGoalies = 1, kFeLeaderTeams = 2, kFeLeaderFields = 18;
// The statistic field of each leader-board field index.
inline constexpr int kFeLeaderField[kFeLeaderFields] = {24, 22, 23, 13, 15, 17, 29, 4,   3,
                                                        37, 45, 46, 43, 35, 61, 64, 126, 127};

class FeSelection {
 public:
  // Fills the list of `kind` (`extra` is kind 13's sort key); kinds 0 and 13 make `team`
  // the roster team. Any other kind, or no league, changes nothing.
  void BuildRosterList(int team, int kind, int extra);
  // How many players the list of a kind holds (kinds 0, 1, 9 and 12; 0 otherwise; 13 is
  // the roster list's, 14 and 15 the created list's).
  int ListCount(int kind) const;
  // The player at `row` of a kind's list; an empty reference outside its count.
  league::PlayerRef ListEntry(int kind, int row) const;
  // A team's line-up (by name) into the line-up list of screen 5 or 6, at most 200, and
  // the team becomes the roster team; any other screen changes nothing. The count kept,
  // by screen (0 for any other).
  void BuildScreenLineup(int team, int screen);
  int ScreenLineupCount(int screen) const;
  // The team whose line-up the roster list holds (-1 before one is built).
  int roster_team() const { return roster_team_; }

  // A team's season lines sorted by a statistic field (skaters at most 150, goalies 50);
  // the count kept. Its match lines the same way; the column numbers 20 and 25 stand
  // for the position-then-name and the name orders.
  int SortTeamSkaterLines(int team, int field);
  int SortTeamGoalieLines(int team, int field);
  int SortGameSkaterLines(int team, int field);
  int SortGameGoalieLines(int team, int field);
  // A team's dressed skaters (goalies) in the order of a player key (20 position, 25
  // name), each by his season line, into the same lists; players without a season line
  // are left out. The count kept.
  int TeamSkaters(int team, int key);
  int TeamGoalies(int team, int key);
  // The leader board of `kind` (0 the ten best skaters, 1 the ten best goalies, 2 every
  // team) by field index 0-17 (points, goals, assists ...); a kind or index outside
  // those changes nothing and gives 0. The count kept.
  int LeaderBoard(int kind, int field_index);
  int LeaderCount() const;
  int leader_kind() const { return leader_kind_; }
  // Row `row` of those lists; null outside their counts.
  league::SkaterSeasonLine* SeasonSkaterLine(int row) const;
  league::GoalieSeasonLine* SeasonGoalieLine(int row) const;
  league::SkaterGameLine* GameSkaterLine(int row) const;
  league::GoalieGameLine* GameGoalieLine(int row) const;
  league::SkaterSeasonLine* LeaderSkater(int row) const;
  league::GoalieSeasonLine* LeaderGoalie(int row) const;
  // A team row of the leader board: its special-teams record (null outside the count)
  // and its season record (null when the league has none).
  league::TeamSpecialTeams* LeaderTeam(int row, league::TeamSeasonStats** season) const;
  // The team ranking: every team of the competition's league with its season, in the
  // order of a team field, kept when it passes the filter. Filter kinds: 0 every team, 1
  // a conference, 2 a division, 3 a tournament group, each with its place (0-based) in
  // the league's table order. Ranking by the column already ranked turns the order
  // round, or, on a column of three values, ranks by its next value; another column
  // starts the right way round with its first. Columns 0-32; others change nothing. The
  // count kept.
  int SetRankingFilter(int kind, int place);
  int RankBy(int column);
  // Back to no column ranked and every team (nothing listed until the next RankBy).
  void ResetRanking();
  int RankingCount() const { return ranking_count_; }
  int ranking_column() const { return ranking_column_; }
  int ranking_key() const { return ranking_key_; }
  // The team shown at a ranking row (counted from the end when turned round); null
  // outside the count.
  league::TeamSpecialTeams* RankingTeam(int row, league::TeamSeasonStats** season) const;

  // The users' records: the stored profiles in the order of one of the records' 40
  // columns (columns 19, 21, 23, 24 and 25 hold three values each and rank by the next of
  // them when chosen again; the others turn the order round); at most 32 kept. Column
  // -1 forgets the column sorted by, so the next sort starts the right way round.
  int SortUsers(int column);
  int UserCount() const { return user_count_; }
  // The profile shown at a row (counted from the end when turned round); null outside.
  league::UserProfile* UserAt(int row) const;
  // Deletes the profile shown at a row; the others keep their order. False outside.
  bool DeleteUserRow(int row);
  // The match's user lines of the side the view flags choose (0 the away side, 1 the
  // home side: the lines whose controller slot played for it) in the order of one of the
  // 24 user fields by column (0-23; the same column again turns the order round, -1
  // forgets it); the count kept.
  int SortUserLines(int column);
  int UserLineCount() const { return user_line_count_; }
  league::UserGameLine* UserLineAt(int row) const;
  // The controller slot (1-10) a row's line belongs to; 0 outside.
  int UserLineSlot(int row) const;

  // Forgets every list (the league they point into may go).
  void Clear();

  // The coaching screen's line-up line (0-2: a coach record holds three sets).
  int line_index() const { return line_index_; }

 private:
  std::span<const league::PlayerRef> Entries(int kind) const;

  friend bool FeSetCoachSetting(int setting, int value, int team);

  int roster_team_ = -1, line_index_ = 0;
  std::array<league::PlayerRef, kFeRosterCapacity> roster_{}, second_roster_{};
  std::array<league::PlayerRef, kFeFreeAgentCapacity> free_agents_{};
  std::array<league::PlayerRef, kFeCreatedCapacity> created_{};
  std::array<league::PlayerRef, kFeRosterCapacity> lineup5_{}, lineup6_{};
  int roster_count_ = 0, second_roster_count_ = 0, free_agent_count_ = 0, created_count_ = 0;
  int lineup5_count_ = 0, lineup6_count_ = 0;

  std::array<league::SkaterSeasonLine*, 150> season_skaters_{};
  std::array<league::GoalieSeasonLine*, 50> season_goalies_{};
  std::array<league::SkaterGameLine*, 150> game_skaters_{};
  std::array<league::GoalieGameLine*, 50> game_goalies_{};
  int season_skater_count_ = 0, season_goalie_count_ = 0, game_skater_count_ = 0, game_goalie_count_ = 0;

  std::array<league::SkaterSeasonLine*, 10> leader_skaters_{};
  std::array<league::GoalieSeasonLine*, 10> leader_goalies_{};
  std::array<league::TeamSpecialTeams*, 46> leader_teams_{};
  std::array<league::TeamSeasonStats*, 46> leader_seasons_{};
  int RebuildRanking();

  std::array<league::TeamSpecialTeams*, kFeTeamCount> ranking_teams_{};
  std::array<league::TeamSeasonStats*, kFeTeamCount> ranking_seasons_{};
  int ranking_count_ = 0, ranking_column_ = 0, ranking_key_ = 0, ranking_cycle_ = 0;
  int ranking_filter_ = 0, ranking_place_ = 0;

  std::array<league::UserProfile*, 32> users_{};
  int user_count_ = 0, user_column_ = 0, user_cycle_ = 0;
  bool user_sorted_ = false;
  std::array<league::UserGameLine*, 12> user_lines_{};
  std::array<int, 12> user_line_slots_{};
  int user_line_count_ = 0, user_line_column_ = -1;

  int leader_kind_ = 0, leader_field_ = 0;
  int leader_skater_count_ = 0, leader_goalie_count_ = 0, leader_team_count_ = 0;
};

// What the selection keeps for the whole program beside it: whether the ranking and
// the user records are shown turned round, and which side's users a match's user lines
// list (0 the away side, 1 the home side).
struct FeViewFlags {
  bool ranking_reversed = false, users_reversed = false, user_lines_reversed = false;
  int user_side = 0;
};
FeViewFlags& GetFeViewFlags();

// The ranking screen's columns (0-33): a team field each, or three shown as "%d-%d-%d".
inline constexpr int kFeRankingColumns = 34;
// Column `column` of ranking row `row`: "" outside the columns or the rows; in a
// head-to-head series the two columns of records against the league's parts show the
// fixed text instead.
void FeRankingCellText(int row, int column, std::string* out);

// The users' records' columns (three pages: 0-17 the scoring, 18-33 the team's games,
// 34-39 the titles) and the match users' (0-23).
inline constexpr int kFeUserColumns = 40, kFeUserLineColumns = 24;
// Column `column` of the users' records at `row`, or of the match users' lines; "" outside
// the columns or the rows.
void FeUserCellText(int row, int column, std::string* out);
void FeUserLineCellText(int row, int column, std::string* out);
// The name a row shows: the user's initials, or "UR" and the controller slot (counted
// from 1) when they are empty. FeUserName for the records (whose slot is the row's place
// in the profile table), FeUserLineName for the match users' lines.
std::string FeUserName(int row);
std::string FeUserLineName(int row);
// Deletes the user profile of a records row, keeping the others' order.
bool FeDeleteUserRow(int row);

// The front end's one selection: created with the front end and destroyed with it. Null
// while no front end runs; the builders and cells then do nothing.
FeSelection* CreateFeSelection();
void DestroyFeSelection();
FeSelection* GetFeSelection();

// Removes the injured players from a line-up list, keeping the others' order (the
// freed tail is emptied); the count left. Without a league nothing is removed.
int FeDropInjured(std::span<league::PlayerRef> list);

// The coaching settings of a team's line (the selection's line index) in its coach
// record, the competition's copy while a season, playoff or tournament runs: 0 (0-3),
// 1 and 2 (0-1), 3 to 6 (0-3); 7 is the line index itself (0-2). -1 for a setting outside
// 0-7, a team without a coach record or no selection.
int FeCoachSetting(int setting, int team);
// Writes a setting; false, with nothing changed, for a setting or value out of range, a
// team without a record or no selection.
bool FeSetCoachSetting(int setting, int value, int team);
// The same for a line given by its index (0-2), with or without a selection (the pause
// menu edits a match's coach records): -1 or false for a line, setting or value out of
// range or a team without a record. The line's word of the record comes back in *word.
int FeCoachLineSetting(int line, int setting, int team);
bool FeSetCoachLineSetting(int line, int setting, int value, int team, std::uint32_t* word = nullptr);

}  // namespace frontend
