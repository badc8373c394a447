#include "frontend/fe_prepare.h"

#include "core/game_setup.h"
#include "frontend/fe_after_match.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_credits.h"
#include "frontend/fe_editors.h"
#include "frontend/fe_trades.h"
#include "frontend/fe_items.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_league.h"
#include "frontend/fe_network.h"
#include "frontend/fe_options.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_calendar.h"
#include "frontend/fe_season_screens.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_setup_items.h"
#include "frontend/fe_sides.h"
#include "frontend/fe_rankings.h"
#include "frontend/fe_stats.h"
#include "frontend/fe_users.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_engine.h"
#include "net/net_game.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kAwayTeamItem = 25047, kHomeTeamItem = 25061, kFlagsItem = 25095;
constexpr std::uint16_t kTeamsModeItem = 25099, kTeamsCountItem = 26000, kRowItem = 31160, kMainChoiceItem = 31180;
constexpr std::uint16_t kHomeJerseyItem = 30702, kAwayJerseyItem = 30703;
constexpr std::uint16_t kHomeJerseySets = 30704, kAwayJerseySets = 30705, kFirstSideItem = 25014;
constexpr std::uint16_t kRosterStartItem = 27001;
// The all-star teams' ids.
constexpr int kAllStarA = 30, kAllStarB = 31;

bool LeftByBack() { return GetInt(kItemBack) != 0 || GetInt(kItemBack2) != 0; }

// 73, the title: the common art (fonts, pointer) loads, and the maker's movie and the
// opening movie play, once as the screen is entered.
void EnterStartUp(FrontEndManager&) {
  SetInt(kItemCommonArt, 1);
  SetInt(kItemMakerMovie, 1);
  SetInt(kItemOpeningMovie, 1);
}

// 73, the title, left once at program start: a set-up whose teams are one and the same
// (as a fresh one is) gets two different random clubs, so the first game the player
// sets up is a game between two teams.
void LeaveStartUp(FrontEndManager&) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup || setup->away_team != setup->home_team) return;
  const FeTeamPair pair = FeRandomClubPair();
  setup->away_team = static_cast<std::uint8_t>(FeTeamAt(pair.away));
  setup->home_team = static_cast<std::uint8_t>(FeTeamAt(pair.home));
}

// 1, the quick match: back goes no further than here, and every controller starts on
// no side.
void EnterQuickMatch(FrontEndManager& manager) {
  manager.depth = 0;
  SetUpControllerSlots(1);
  for (std::uint16_t item = kFirstSideItem; item < kFirstSideItem + 6; ++item) SetInt(item, 1);
}

// Leaving the quick match draws a rivalry of the league's clubs for the next game (the
// teams stay as they were when the league has none); towards the match, a short game:
// two-minute periods and the first mode of play (both put back when the front end comes
// back), the ticker on, the usual jerseys, and the quick-match flags the front end
// comes back by.
void LeaveQuickMatch(FrontEndManager&) {
  if (int a = 0, b = 0; GetFeLeague().RandomRivalry(&a, &b)) {
    SetInt(kHomeTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(a)));
    SetInt(kAwayTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(b)));
  }
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup || GetInt(kItemNextScreen) != FrontEndManager::kMatch) return;
  net::StartLocalRole();
  setup->ticker = 1;
  setup->game_kind = core::kGameKindDemo | core::kGameKindExhibition;
  setup->saved_period_length = setup->period_length;
  setup->period_length = 2;
  setup->saved_mode_of_play = setup->mode_of_play;
  setup->mode_of_play = 1;
  setup->home_jersey = 0;
  setup->away_jersey = 1;
}

// 2, the main menu: the jerseys back to home and away, an empty stack (back goes no
// further than here), the exhibition flags, and no network role (a network game left
// for the menu is over).
void EnterMainMenu(FrontEndManager& manager) {
  if (net::NetGame* game = net::GetNetGame()) game->SetRole(0);
  if (core::GameSetup* setup = core::g_GameSetup) {
    setup->home_jersey = 0;
    setup->away_jersey = 1;
  }
  manager.depth = 0;
  SetInt(kFlagsItem, core::kGameKindExhibition);
}

// Leaving 2: the rosters start at the away team's position.
void LeaveMainMenu(FrontEndManager&) { SetInt(kRosterStartItem, static_cast<std::uint32_t>(GetInt(kAwayTeamItem))); }

// 4, the team selection: the choosers show the set-up's teams, which back restores.
void EnterTeams(FrontEndManager&) {
  if (const core::GameSetup* setup = core::g_GameSetup) {
    SetInt(kAwayTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(setup->away_team)));
    SetInt(kHomeTeamItem, static_cast<std::uint32_t>(FeIndexOfTeam(setup->home_team)));
    PublishTeamNames();
  }
  if (g_FrontEndMain) {
    g_FrontEndMain->saved_away_team = static_cast<std::uint32_t>(GetInt(kAwayTeamItem));
    g_FrontEndMain->saved_home_team = static_cast<std::uint32_t>(GetInt(kHomeTeamItem));
  }
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  SetInt(kTeamsModeItem, (flags & 0x8000) ? 1 : (flags & core::kGameKindHeadToHead) ? 2 : 0);
  SetInt(kTeamsCountItem, kFeTeamCount);
  FeEnterTeamsSeries();
}

// Forward to the head-to-head hub starts the series; back restores both teams.
void LeaveTeams(FrontEndManager&) {
  if (!LeftByBack()) FeLeaveTeamsForSeries();
  if (!LeftByBack() || !g_FrontEndMain) return;
  SetInt(kAwayTeamItem, g_FrontEndMain->saved_away_team);
  SetInt(kHomeTeamItem, g_FrontEndMain->saved_home_team);
}

// 6, the button set-up: the working maps from the controllers.
void PrepareControls(FrontEndManager&) { FeControllerConfigPrepare(); }
void EnterControlsScreen(FrontEndManager&) { EnterControls(); }
void LeaveControlsScreen(FrontEndManager&) { LeaveControls(); }

// 7, the sides: both teams named, the controllers in their slots with the sides they
// had.
void EnterSides(FrontEndManager&) {
  PublishSideTeamNames();
  SetUpControllerSlots(7);
}

// Leaving the sides ends the initials' set-up; each slot's initials go to its user line.
void LeaveSides(FrontEndManager&) { CopyInitialsToUsers(); }

// 5, the initials: the known players listed before the screen loads; entering shows the
// chosen slot's initials.
void PrepareInitialsScreen(FrontEndManager&) { PrepareInitials(); }
void EnterInitialsScreen(FrontEndManager&) { EnterInitials(); }

// 67, the jerseys: both teams named, both choices shown; back restores them.
void EnterJerseys(FrontEndManager&) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  if (g_FrontEndMain) {
    g_FrontEndMain->saved_away_jersey = setup->away_jersey;
    g_FrontEndMain->saved_home_jersey = setup->home_jersey;
  }
  PublishSideTeamNames();
  // How many jerseys each team has.
  SetInt(kAwayJerseySets, static_cast<std::uint32_t>(FeCellText(kListTeam, 235, setup->away_team, nullptr)));
  SetInt(kHomeJerseySets, static_cast<std::uint32_t>(FeCellText(kListTeam, 235, setup->home_team, nullptr)));
  SetInt(kAwayJerseyItem, setup->away_jersey);
  SetInt(kHomeJerseyItem, setup->home_jersey);
}

void LeaveJerseys(FrontEndManager&) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  if (LeftByBack()) {
    if (g_FrontEndMain) {
      setup->away_jersey = g_FrontEndMain->saved_away_jersey;
      setup->home_jersey = g_FrontEndMain->saved_home_jersey;
    }
    return;
  }
  // A game whose jerseys were chosen here plays on this machine alone.
  net::StartLocalRole();
  const auto all_star = [](int team) { return team == kAllStarA || team == kAllStarB; };
  if (all_star(setup->away_team) && all_star(setup->home_team)) setup->game_kind |= core::kGameKindAllStar;
}

// 58, after a match: the result and the menu of the kind of game.
void EnterAfterMatch(FrontEndManager&) { PrepareAfterMatch(); }

// The competitions: the new-competition rows, the slots of a playoff or a tournament,
// the series hubs and the bracket.
void EnterNewCompetitionScreen(FrontEndManager&) { EnterNewCompetition(); }
void EnterPlayoffSlots(FrontEndManager&) { EnterSlotEditor(false); }
void EnterTournamentSlots(FrontEndManager&) { EnterSlotEditor(true); }
void EnterHub(FrontEndManager&) { EnterCompetitionHub(); }
void EnterBracketScreen(FrontEndManager&) { EnterBracket(); }

struct ScreenSteps {
  std::uint16_t screen;
  void (*prepare)(FrontEndManager&);
  void (*enter)(FrontEndManager&);
  void (*leave)(FrontEndManager&);
};

constexpr ScreenSteps kSteps[] = {
    {1, nullptr, EnterQuickMatch, LeaveQuickMatch},
    {2, nullptr, EnterMainMenu, LeaveMainMenu},
    {4, nullptr, EnterTeams, LeaveTeams},
    {kRosterScreen, PrepareRoster, EnterRoster, LeaveRoster},
    {kCreditsScreen, nullptr, EnterCredits, nullptr},
    {kLoadScreen, nullptr, EnterLoad, nullptr},
    {kCardScreen, nullptr, EnterCard, nullptr},
    {kSaveScreen, nullptr, EnterSave, nullptr},
    {kLineupScreen, nullptr, EnterLineup, nullptr},
    {kEditorScreen, nullptr, EnterEditor, LeaveEditor},
    {kChooserScreen, nullptr, EnterChooser, LeaveChooser},
    {kCoachingScreen, nullptr, EnterCoaching, nullptr},
    {kTradeScreen, nullptr, EnterTrades, nullptr},
    {kFreeAgentScreen, nullptr, EnterFreeAgents, nullptr},
    {kInitialsScreen, PrepareInitialsScreen, EnterInitialsScreen, nullptr},
    {kControlsScreen, PrepareControls, EnterControlsScreen, LeaveControlsScreen},
    {7, nullptr, EnterSides, LeaveSides},
    {kTeamStatsScreen, PrepareTeamStats, EnterTeamStats, LeaveStatsTable},
    {kMatchStatsScreen, PrepareMatchStats, EnterMatchStats, LeaveStatsTable},
    {kComparisonScreen, MatchComparisonPrepare, EnterComparison, nullptr},
    {kRankingScreen, PrepareRanking, EnterRanking, LeaveRanking},
    {kUserRecordsScreen, PrepareUserRecords, EnterUserRecords, LeaveUserTable},
    {kMatchUsersScreen, PrepareMatchUsers, EnterMatchUsers, LeaveUserTable},
    {kRulesScreen, nullptr, EnterRules, nullptr},
    {kSoundScreen, nullptr, EnterSound, nullptr},
    {kDisplayScreen, nullptr, EnterDisplay, nullptr},
    {58, nullptr, EnterAfterMatch, nullptr},
    {kSeasonSetupScreen, nullptr, EnterSeasonSetup, nullptr},
    {kSeasonHubScreen, nullptr, EnterSeasonHub, nullptr},
    {kStandingsScreen, PrepareStandings, EnterStandings, LeaveSeasonTable},
    {kLeadersScreen, PrepareLeaders, EnterLeaders, LeaveSeasonTable},
    {kCalendarScreen, nullptr, EnterCalendar, LeaveCalendar},
    {kPickedDayScreen, PreparePickedDay, EnterDaySchedule, nullptr},
    {kTodayScreen, PrepareToday, EnterDaySchedule, nullptr},
    {kTeamCardScreen, nullptr, EnterTeamCard, nullptr},
    {kNetConnectScreen, nullptr, EnterNetConnect, nullptr},
    {kNetJoinScreen, nullptr, EnterNetJoin, nullptr},
    {kNetHostScreen, nullptr, EnterNetHost, nullptr},
    {kNetLobbyScreen, nullptr, EnterNetLobby, nullptr},
    {kNetSidesScreen, nullptr, EnterNetSides, nullptr},
    {67, nullptr, EnterJerseys, LeaveJerseys},
    {kKeyboardScreen, nullptr, EnterKeyboard, LeaveKeyboard},
    {FrontEndManager::kStartUp, nullptr, EnterStartUp, LeaveStartUp},
    {kNewCompetitionScreen, nullptr, EnterNewCompetitionScreen, nullptr},
    {kPlayoffSetupScreen, nullptr, EnterPlayoffSlots, nullptr},
    {kTournamentSetupScreen, nullptr, EnterTournamentSlots, nullptr},
    {kPlayoffHubScreen, nullptr, EnterHub, nullptr},
    {kTournamentHubScreen, nullptr, EnterHub, nullptr},
    {kHeadToHeadHubScreen, nullptr, EnterHub, nullptr},
    {kBracketScreen, nullptr, EnterBracketScreen, nullptr},
};

const ScreenSteps* Find(std::uint16_t screen) {
  for (const ScreenSteps& s : kSteps)
    if (s.screen == screen) return &s;
  return nullptr;
}

}  // namespace

void PrepareScreenSteps(FrontEndManager& manager, std::uint16_t screen) {
  if (const ScreenSteps* s = Find(screen); s && s->prepare) s->prepare(manager);
}

void EnterScreenSteps(FrontEndManager& manager, std::uint16_t screen) {
  // A screen's menu starts on its first row; the row items still hold the last visit's,
  // so Enter would carry out a row that is not highlighted.
  SetInt(kRowItem, 0);
  SetInt(kMainChoiceItem, 0);
  ReturnKeyboardText(manager);
  if (const ScreenSteps* s = Find(screen); s && s->enter) s->enter(manager);
}

void LeaveScreenSteps(FrontEndManager& manager, std::uint16_t screen) {
  if (const ScreenSteps* s = Find(screen); s && s->leave) s->leave(manager);
}

}  // namespace frontend
