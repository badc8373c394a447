#pragma once
// The team ranking (screen 30): the league's teams in the order of a chosen season
// statistic, all of them or a conference's, a division's or (in a tournament) a group's,
// in a table of the team's name and five columns that scroll sideways over the 34.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kRankingScreen = 30;

// The ranking screen's window state: the filter chosen, the first row and column shown.
struct TeamRankingView {
  std::uint32_t filter = 0, first_row = 0, first_column = 0;
};
TeamRankingView& GetTeamRankingView();

void RegisterRankingHandlers();
// Prepared: the view zeroed, the filters' count (3 in a tournament, else 9) and the
// game type; entered: every team listed by the first column.
void PrepareRanking(FrontEndManager& manager);
void EnterRanking(FrontEndManager& manager);
void LeaveRanking(FrontEndManager& manager);

}  // namespace frontend
