#pragma once
// The statistics tables: a team's season statistics (screen 29), one team's lines of the
// match just played (screen 36) and the two teams of that match side by side (screen
// 37). The tables' columns ask their rows one cell at a time: a column item gets the
// visible row, the handler writes that cell's text into the table's cell item.
#include <cstdint>
#include <string>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kTeamStatsScreen = 29, kMatchStatsScreen = 36, kComparisonScreen = 37;

// The state of a statistics table (the skaters' or the goalies' lines of one team):
// the sorted column of each kind, the row window (7 rows) and the scrolling part of the
// column window (6 columns after the two fixed ones), the order and, on screen 29, the
// goalies' record column's next key (wins, losses, ties in turn).
struct StatsTableView {
  std::uint32_t cycle_index = 0;
  std::int32_t team = 0;
  std::uint32_t row_count = 0;
  std::uint32_t show_goalies = 0;
  std::uint32_t first_row = 0, first_column = 0;
  bool reversed = false;
  std::uint32_t skater_sort_column = 0, goalie_sort_column = 0;
};

// Screen 29 (sorted first by points and by wins) and screen 36 (by points and by goals
// against). Zeroed as their screens are prepared.
StatsTableView& TeamStatsView();
StatsTableView& MatchStatsView();

void RegisterStatsHandlers();

// Screen 29 prepared: the view zeroed, the chooser's team count, the game type and the
// team it opens on; entered: that team listed.
void PrepareTeamStats(FrontEndManager& manager);
void EnterTeamStats(FrontEndManager& manager);
// Screen 36 the same, opening on the match's away team.
void PrepareMatchStats(FrontEndManager& manager);
void EnterMatchStats(FrontEndManager& manager);
// Screen 37: both teams of the match by list index and name (a team that met itself is
// shown on both sides).
void MatchComparisonPrepare(FrontEndManager& manager);
void EnterComparison(FrontEndManager& manager);
// Leaving either table: its cells answer nothing until it is shown again.
void LeaveStatsTable(FrontEndManager& manager);

// A team's name as the tables head it: the nickname, then the place for team 0; the
// place, then the nickname for the other clubs and the all-star teams; the place alone
// for the national teams (or when the team has no nickname).
std::string FeTeamDisplayName(int team);

// The match's team of a side: 1 the home team, 0 the away team (the home team when the
// away word holds 60, the mark of a team meeting itself); -1 without a match.
int FeMatchTeamOfSide(int side);
// The match comparison's row `row` (0-17) of a club, as the after-match table shows it
// and the pause menu's club statistics too: goals, shots, shooting %, power-play goals
// of chances, penalty minutes, short-handed goals, one-timer goals of tries, face-offs
// won of taken, face-off %, shots wide, hits, passes completed of tried, passing %,
// blocked shots, breakaway goals of tries, penalty-shot goals of tries, attack time
// and possession ("m:ss"). Empty past the last row.
std::string FeMatchComparisonText(std::uint32_t row, int team);

}  // namespace frontend
