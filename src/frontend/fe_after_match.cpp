#include "frontend/fe_after_match.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/format.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/startup_options.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_season.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_setup_items.h"
#include "frontend/fe_stats.h"
#include "frontend/fe_users.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "league/league.h"
#include "league/record_table.h"
#include "net/net_game.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

using Action = void (*)();

constexpr std::uint16_t kAwayIndex = 25501, kHomeIndex = 25500, kAwayGoals = 25093, kHomeGoals = 25092;
constexpr std::uint16_t kAwayStar = 25056, kHomeStar = 25067;
constexpr std::uint16_t kSelectRow = 25502, kColumns = 25503, kMenuRefresh = 28932;
constexpr std::uint16_t kResultLine = 25516, kLabel = 25517, kCaption1 = 25518, kCaption2 = 25519, kCaption3 = 25520;
// Result lines: up to three periods, one overtime, more (their count follows).
constexpr std::uint32_t kTextFinal = 5903987, kTextFinalOvertime = 20200835, kTextFinalOvertimes = 17962579;
constexpr std::uint32_t kTextRematchQuestion = 5976697, kTextYes = 16923955, kTextNo = 18558323;

const char* Text(std::uint32_t id) { return id && gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

void GoTo(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

// The league's step after the match, then the front end enters as after any game.
void FinishLeagueStep() {
  GetFeLeague().FinishAfterGame();
  if (core::g_GameSetup) core::g_GameSetup->fe_entry_state = 3;
}

// The team choosers show the set-up's teams again.
void PublishChoosers() {
  if (const core::GameSetup* setup = core::g_GameSetup) {
    SetInt(25047, static_cast<std::uint32_t>(FeIndexOfTeam(setup->away_team)));
    SetInt(25061, static_cast<std::uint32_t>(FeIndexOfTeam(setup->home_team)));
  }
}

void SelectRowA() { SetInt(kSelectRow, 1); }
void SelectRowB() { SetInt(kSelectRow, 0); }

// The same teams again, home and away swapped if the player wants; the sides are chosen
// anew, and back from them goes to the main menu. Asked at the next tick, outside the
// input that chose it.
void AskRematch() {
  if (g_FrontEndMain &&
      g_FrontEndMain->MessageBox(Text(kTextRematchQuestion), "", Text(kTextYes), Text(kTextNo), 0, 2) == kAnswerYes) {
    if (core::GameSetup* setup = core::g_GameSetup) std::swap(setup->away_team, setup->home_team);
  }
  FinishLeagueStep();
  PublishChoosers();
  if (g_FrontEndManager) g_FrontEndManager->restart_stack = 1;
  GoTo(7);
}

void Rematch() {
  if (g_FrontEndMain) g_FrontEndMain->Defer(AskRematch);
}

void BackToMainMenu() {
  FinishLeagueStep();
  PublishChoosers();
  GoTo(FrontEndManager::kMainMenu);
}

void GoToScreen40() { GoTo(40); }

// The menu of a kind of game: its two rows of three actions (30101 and 30102 run entry
// v), the labels of row 30102's entries, the columns value and the three captions; and
// the rows the menu list shows before the statistics rows, each a label and its action.
struct ListRow {
  std::uint32_t label;
  Action action;
};
struct AfterMatchMenu {
  Action row_a[3], row_b[3];
  std::uint32_t labels[3];
  std::uint32_t columns;
  std::uint32_t captions[3];
  ListRow list[3];
  int list_rows;
};

constexpr std::uint32_t kTextPlayAgain = 18611624, kTextMore = 6542915, kTextMainMenu = 20421637,
                        kTextContinue = 8466037, kTextTodaysGames = 20598888, kTextTournamentGames = 9047267,
                        kTextGameOver = 20244229, kTextResults = 4637416, kTextTournamentResults = 14555795;

// The exhibition's menu: play again (home and away swapped after a yes) or the main menu.
constexpr AfterMatchMenu kExhibitionMenu = {{SelectRowB, SelectRowA, SelectRowB},
                                            {Rematch, SelectRowA, BackToMainMenu},
                                            {kTextPlayAgain, kTextMore, kTextMainMenu},
                                            1,
                                            {4500995, 0, kTextGameOver},
                                            {{kTextPlayAgain, Rematch}, {kTextMainMenu, BackToMainMenu}, {0, nullptr}},
                                            2};

// A season's, a playoff's and a tournament's game: on to the competition, today's games
// (screen 40), or the main menu, which leaves the competition as it stands. A
// head-to-head series' game only goes on to the series.
constexpr AfterMatchMenu kCompetitionMenus[4] = {
    {{SelectRowB, SelectRowB, SelectRowA},
     {ContinueCompetition, GoToScreen40, SelectRowA},
     {kTextContinue, kTextTodaysGames, kTextMore},
     2,
     {15834124, kTextResults, 0},
     {{kTextContinue, ContinueCompetition}, {kTextTodaysGames, GoToScreen40}, {kTextMainMenu, BackToMainMenu}},
     3},
    {{SelectRowB, SelectRowB, SelectRowA},
     {ContinueCompetition, GoToScreen40, SelectRowA},
     {kTextContinue, kTextTodaysGames, kTextMore},
     2,
     {11470204, kTextResults, 0},
     {{kTextContinue, ContinueCompetition}, {kTextTodaysGames, GoToScreen40}, {kTextMainMenu, BackToMainMenu}},
     3},
    {{SelectRowB, SelectRowB, SelectRowA},
     {ContinueCompetition, GoToScreen40, SelectRowA},
     {kTextContinue, kTextTournamentGames, kTextMore},
     2,
     {2947244, kTextTournamentResults, 0},
     {{kTextContinue, ContinueCompetition}, {kTextTournamentGames, GoToScreen40}, {kTextMainMenu, BackToMainMenu}},
     3},
    {{SelectRowB, SelectRowA, nullptr},
     {ContinueCompetition, SelectRowA, nullptr},
     {kTextContinue, kTextMore, 0},
     1,
     {5593788, 0, 0},
     {{kTextContinue, ContinueCompetition}, {0, nullptr}, {0, nullptr}},
     1},
};

// ---- A network match's menu ----
// The same for both machines: More (the match's statistics) and the main menu, which
// leaves the session. No rematch: the sides and the clubs are the host's to choose.

constexpr std::uint16_t kSelectColumn = 25504;

void SelectColumnA() { SetInt(kSelectColumn, 1); }
void SelectColumnB() { SetInt(kSelectColumn, 0); }

void NetworkMore() {
  SelectColumnA();
  GoTo(kMatchStatsScreen);
}

// The session ends with the match: this machine says goodbye, then the main menu.
void LeaveNetworkMatch() {
  if (net::NetGame* game = net::GetNetGame(); game && game->role() != 0) {
    game->Command(34, net::NetCommandArg::Value(FrontEndManager::kMainMenu));
    game->Stop();
  }
  BackToMainMenu();
}

constexpr AfterMatchMenu kNetworkMenu = {{SelectColumnA, SelectColumnB, SelectColumnB},
                                         {NetworkMore, SelectColumnA, LeaveNetworkMatch},
                                         {kTextMore, kTextMainMenu, 0},
                                         1,
                                         {0, kTextGameOver, 0},
                                         {{kTextMore, NetworkMore}, {kTextMainMenu, LeaveNetworkMatch}, {0, nullptr}},
                                         2};

// True while this machine hosts or joined a network session, or is leaving one (the
// other machine went): its match was a network match whatever kind of game the set-up
// names.
bool IsNetworkMatch() { return core::CurrentNetRole() != core::NetRole::kNone; }

// The menu rows' labels after the kind's own: the match's statistics, the teams
// compared, the users' lines.
constexpr std::uint32_t kStatsRowLabels[3] = {103130, 103131, 103324};
constexpr std::uint16_t kStatsRowScreens[3] = {kMatchStatsScreen, kComparisonScreen, kMatchUsersScreen};

const AfterMatchMenu* g_menu = nullptr;

void RunAction(const Action (&row)[3], std::uint32_t value) {
  // Only once the screen has been entered, and only 0 to 2.
  if (!g_menu || value > 2 || GetInt(kItemScreen) != 58) return;
  if (row[value]) row[value]();
}

// 30100: the label of menu list row n (the list asks each row until an empty text): the
// kind's own rows, then the statistics rows.
void Label(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const auto n = static_cast<std::uint32_t>(g_menu ? g_menu->list_rows : 0);
  std::uint32_t id = 0;
  if (g_menu && value < n)
    id = g_menu->list[value].label;
  else if (g_menu && value < n + 3)
    id = kStatsRowLabels[value - n];
  SetText(kLabel, Text(id));
}
void RowA(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (g_menu) RunAction(g_menu->row_a, value);
}
void RowB(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (g_menu) RunAction(g_menu->row_b, value);
}

void PublishTeam(int team, int goals, std::uint16_t index_item, std::uint16_t first_item, std::uint16_t second_item,
                 std::uint16_t goals_item) {
  SetInt(index_item, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  // Team 0: nickname, place; the clubs: place, nickname; national teams: only the place
  // (the country), on the first line.
  FeLeague& league = GetFeLeague();
  const std::string place = league.TeamPlaceName(team), nick = league.TeamNickname(team);
  const std::string first = team == 0 ? nick : place;
  const std::string second = team == 0 ? place : team <= 31 ? nick : std::string();
  SetText(first_item, first.c_str());
  SetText(second_item, second.c_str());
  char number[16] = "";
  if (goals >= 0) core::FormatString(number, "%d", goals);
  SetText(goals_item, number);
}

// ---- A head-to-head series' results (screen 56) ----

constexpr std::uint16_t kResultCell = 30003, kSeriesDecided = 30706, kAutoContinue = 30103;
constexpr std::uint32_t kTextGame = 18883461, kTextOvertime = 5140;

// The series' games in the schedule's order (at most seven), from the league.
struct SeriesGames {
  std::array<const league::ScheduleRecord*, 7> games{};
  int count = 0;
};

SeriesGames ListSeriesGames() {
  SeriesGames out;
  league::League* l = GetFeLeague().Records();
  auto* schedule = l ? l->Get<league::ScheduleTable>(league::slot::kSchedule) : nullptr;
  if (!schedule) return out;
  for (const league::ScheduleRecord& game : *schedule) {
    if (out.count == static_cast<int>(out.games.size())) break;
    out.games[static_cast<std::size_t>(out.count++)] = &game;
  }
  return out;
}

// The length of the series by the game-mode flags: 3, 5 or 7, 0 outside a series.
int SeriesLength() {
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  if (!(flags & core::kGameKindHeadToHead)) return 0;
  return (flags & 0x08) ? 7 : (flags & 0x04) ? 5 : (flags & 0x02) ? 3 : 0;
}

// Game g of the series when it is one of the n the series can have and the schedule
// holds it; null otherwise.
const league::ScheduleRecord* SeriesGame(std::uint32_t g, int n) {
  if (g >= static_cast<std::uint32_t>(n)) return nullptr;
  const SeriesGames list = ListSeriesGames();
  return static_cast<int>(g) < list.count ? list.games[g] : nullptr;
}

void MarkDecided(int n) {
  int wins_a = 0, wins_b = 0;
  using S = league::ScheduleRecord;
  const SeriesGames list = ListSeriesGames();
  const int first_away = list.count > 0 ? static_cast<int>(list.games[0]->Get(S::awayTeam)) : -1;
  for (int g = 0; g < list.count && g < n; ++g) {
    const S& game = *list.games[static_cast<std::size_t>(g)];
    if (!game.Get(S::played)) continue;
    const int away = game.Get(S::awayGoals), home = game.Get(S::homeGoals);
    if (away == home) continue;
    const int winner = static_cast<int>(away > home ? game.Get(S::awayTeam) : game.Get(S::homeTeam));
    (winner == first_away ? wins_a : wins_b) += 1;
  }
  const bool decided = n > 0 && std::max(wins_a, wins_b) >= FeSeriesWinsNeeded(n);
  SetInt(kSeriesDecided, decided ? 1 : 0);
}

int g_unplayed = 0;

// 30000: the game's title; a pass starts at game 0, which also gives the series' status
// and its leader.
void ResultGame(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const int n = SeriesLength();
  if (value == 0) {
    const FeSeriesStatusLine status = FeSeriesStatusText();
    SetText(kCaption1, status.text.c_str());
    SetText(kLabel, status.leader.c_str());
  }
  char line[48] = "";
  if (value < static_cast<std::uint32_t>(n)) core::FormatString(line, "%s %d", Text(kTextGame), static_cast<int>(value) + 1);
  SetText(kResultCell, line);
  MarkDecided(n);
}

// 30001: the winner's abbreviation, "-" for a tie or a game to play. The first game to
// play of a pass over the list gives the team choosers its teams.
void ResultWinner(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const int n = SeriesLength();
  using S = league::ScheduleRecord;
  if (value == 0) g_unplayed = 0;
  const S* game = SeriesGame(value, n);
  if (!game) {
    if (value >= static_cast<std::uint32_t>(n)) g_unplayed = 0;
    SetText(kResultCell, "");
  } else if (game->Get(S::played)) {
    const int away = game->Get(S::awayGoals), home = game->Get(S::homeGoals);
    std::string name = "-";
    if (away != home) FeCellText(kListTeam, 223, static_cast<int>(away > home ? game->Get(S::awayTeam) : game->Get(S::homeTeam)), &name);
    SetText(kResultCell, name.c_str());
  } else {
    if (++g_unplayed == 1) {
      SetInt(25047, static_cast<std::uint32_t>(FeIndexOfTeam(static_cast<int>(game->Get(S::awayTeam)))));
      SetInt(25061, static_cast<std::uint32_t>(FeIndexOfTeam(static_cast<int>(game->Get(S::homeTeam)))));
    }
    SetText(kResultCell, "-");
  }
  MarkDecided(n);
}

// 30002: the score, the winner's goals first (the home team's on a tie), with the
// overtime mark; "-" for a game to play.
void ResultScore(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const int n = SeriesLength();
  using S = league::ScheduleRecord;
  const S* game = SeriesGame(value, n);
  char line[48] = "";
  if (game && game->Get(S::played)) {
    const int away = game->Get(S::awayGoals), home = game->Get(S::homeGoals);
    const int first = away > home ? away : home, second = away > home ? home : away;
    if (game->Get(S::overtime))
      core::FormatString(line, "%d - %d %s", first, second, Text(kTextOvertime));
    else
      core::FormatString(line, "%d - %d", first, second);
  } else if (game) {
    core::FormatString(line, "%s", "-");
  }
  SetText(kResultCell, line);
  MarkDecided(n);
}

// 30103: straight on to the users' next game of a season, without the menu (the
// AUTOSEASON start-up option): the bookkeeping of the game just played, then the team
// card once the season is over, else the next user team playing on the users' next game
// day, its game's teams in the choosers, and the match.
void AutoContinue(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (value == 0 || !setup || !(setup->game_kind & core::kGameKindSeason) ||
      core::GetStartupOption(1, core::kOptAutoSeason) == 0 || GetInt(kItemScreen) != 58)
    return;
  FinishLeagueStep();
  if (FeSeasonOver()) {
    GoTo(46);
    return;
  }
  const int day = FeUsersNextGameDay();
  const int first = FeFirstUserTeam();
  FeGameRef game;
  for (int team = first, k = 0; team >= 0 && k < kFeClubCount; team = FeNextUserTeam(team), ++k) {
    if (FeNextOpenGame(team, &game) && game.day == day) {
      FeSetSelectedTeam(team);
      SetInt(25047, static_cast<std::uint32_t>(FeIndexOfTeam(game.away)));
      SetInt(25061, static_cast<std::uint32_t>(FeIndexOfTeam(game.home)));
      GoTo(FrontEndManager::kMatch);
      return;
    }
    if (FeNextUserTeam(team) == first) break;
  }
  GoTo(46);
}

}  // namespace

void PrepareAfterMatch() {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  FeLeague& league = GetFeLeague();
  PublishTeam(setup->away_team, league.MatchGoals(0), kAwayIndex, 25048, 25049, kAwayGoals);
  PublishTeam(setup->home_team, league.MatchGoals(1), kHomeIndex, 25062, 25063, kHomeGoals);
  SetText(kAwayStar, FeStarLine(0).c_str());
  SetText(kHomeStar, FeStarLine(1).c_str());
  const int periods = league.MatchPeriods();
  char line[80];
  if (periods <= 3)
    core::FormatString(line, "%s", Text(kTextFinal));
  else if (periods == 4)
    core::FormatString(line, "%s", Text(kTextFinalOvertime));
  else
    core::FormatString(line, "%s %d", Text(kTextFinalOvertimes), periods - 3);
  SetText(kResultLine, line);
  const int kind = FeCompetitionKind(setup->game_kind);
  g_menu = kind >= 0 && kind <= 3 ? &kCompetitionMenus[kind] : &kExhibitionMenu;
  if (IsNetworkMatch()) g_menu = &kNetworkMenu;
  SetInt(kColumns, g_menu->columns);
  SetText(kCaption1, Text(g_menu->captions[0]));
  SetText(kCaption2, Text(g_menu->captions[1]));
  SetText(kCaption3, Text(g_menu->captions[2]));
  // The menu's rows are the kind of game's: asked again now that the screen is entered.
  SetInt(kMenuRefresh, static_cast<std::uint32_t>(GetInt(kMenuRefresh) + 1));
  // With AUTOSEASON a season goes straight on at the next tick, once the screen shows.
  if (g_menu != &kNetworkMenu && kind == 0 && core::GetStartupOption(1, core::kOptAutoSeason) != 0 && g_FrontEndMain)
    g_FrontEndMain->Defer([] { SetInt(kAutoContinue, 1); });
}

void AfterMatchRowGo(std::int32_t row) {
  if (!g_menu || row < 0 || GetInt(kItemScreen) != 58) return;
  if (row < g_menu->list_rows) {
    if (const Action action = g_menu->list[row].action) action();
  } else if (row < g_menu->list_rows + 3) {
    GoTo(kStatsRowScreens[row - g_menu->list_rows]);
  }
}

void RegisterAfterMatchHandlers() {
  RegisterFeHandler(FeHandler::AfterMatchLabel, Label);
  RegisterFeHandler(FeHandler::AfterMatchRowA, RowA);
  RegisterFeHandler(FeHandler::AfterMatchRowB, RowB);
  RegisterFeHandler(FeHandler::SeriesResultGame, ResultGame);
  RegisterFeHandler(FeHandler::SeriesResultWinner, ResultWinner);
  RegisterFeHandler(FeHandler::SeriesResultScore, ResultScore);
  RegisterFeHandler(FeHandler::AfterMatchAuto, AutoContinue);
  g_unplayed = 0;
}

}  // namespace frontend
