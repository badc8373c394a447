#pragma once
// The season's screens: the set-up (games per team and the users' teams, division by
// division), the hub of a user's team (its place, record and next game, and the way to
// play, simulate or look at the league), the standings and the league leaders.
#include <cstdint>

#include "frontend/fe_competition.h"  // kSeasonSetupScreen

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kSeasonHubScreen = 42, kStandingsScreen = 44, kLeadersScreen = 45;

void RegisterSeasonHandlers();

// 47: entered with a season of the set-up's length (14 games unless one was chosen) and
// the grid filled from the league; its menu rows (games, division, five teams, start).
void EnterSeasonSetup(FrontEndManager& manager);
void SeasonSetupRowGo(std::int32_t row);
void SeasonSetupRowStep(std::int32_t row, std::int32_t delta);

// 42: the shown team (the selected one, else the first user team that plays on the users'
// next game day) and its card; back goes no further than here.
void EnterSeasonHub(FrontEndManager& manager);
void SeasonHubRowGo(std::int32_t row);

// 46: the card of any team (the selected one, else the first user team) with its
// leaders; its rows: Team (Left and Right step through the clubs), the standings, the
// league leaders, the team's statistics and leaving the season.
void EnterTeamCard(FrontEndManager& manager);
void TeamCardRowGo(std::int32_t row);
void TeamCardRowStep(std::int32_t row, std::int32_t delta);

// 44 and 45: their views reset on preparation, filled on entering.
void PrepareStandings(FrontEndManager& manager);
void EnterStandings(FrontEndManager& manager);
void PrepareLeaders(FrontEndManager& manager);
void EnterLeaders(FrontEndManager& manager);
void LeaveSeasonTable(FrontEndManager& manager);

// Whether the set-up plays season games.
bool FeSeasonGame();

}  // namespace frontend
