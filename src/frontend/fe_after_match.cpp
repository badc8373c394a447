#include "frontend/fe_after_match.h"

#include <string>
#include <utility>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_competition.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_setup_items.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"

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

struct AfterMatchMenu {
  Action row_a[3], row_b[3];
  std::uint32_t labels[3];
  std::uint32_t columns;
  std::uint32_t captions[3];
};

// The exhibition's menu.
constexpr AfterMatchMenu kExhibitionMenu = {{SelectRowB, SelectRowA, SelectRowB},
                                            {Rematch, SelectRowA, BackToMainMenu},
                                            {18611624, 6542915, 20421637},
                                            1,
                                            {4500995, 0, 20244229}};

// A competition's game goes on to the competition; the main menu leaves it.
void LeaveCompetition() {
  FinishLeagueStep();
  GetFeLeague().EndCompetition();
  if (core::g_GameSetup) core::g_GameSetup->game_kind = core::kGameKindExhibition;
  GoTo(FrontEndManager::kMainMenu);
}

// The menus of a season, a playoff, a tournament and a head-to-head series: Continue
// (back to the competition's hub), then the main menu; the caption names the kind.
constexpr std::uint32_t kTextContinue = 104504;
constexpr AfterMatchMenu kCompetitionMenus[4] = {
    {{SelectRowB, SelectRowA, SelectRowB}, {ContinueCompetition, SelectRowA, LeaveCompetition}, {kTextContinue, 6542915, 20421637}, 1, {104510, 0, 20244229}},
    {{SelectRowB, SelectRowA, SelectRowB}, {ContinueCompetition, SelectRowA, LeaveCompetition}, {kTextContinue, 6542915, 20421637}, 1, {104511, 0, 20244229}},
    {{SelectRowB, SelectRowA, SelectRowB}, {ContinueCompetition, SelectRowA, LeaveCompetition}, {kTextContinue, 6542915, 20421637}, 1, {104512, 0, 20244229}},
    {{SelectRowB, SelectRowA, SelectRowB}, {ContinueCompetition, SelectRowA, LeaveCompetition}, {kTextContinue, 6542915, 20421637}, 1, {104513, 0, 20244229}},
};

// The menu rows' labels after the first two: the match's statistics, the teams
// compared, the users' lines.
constexpr std::uint32_t kStatsRowLabels[3] = {103130, 103131, 103324};

const AfterMatchMenu* g_menu = nullptr;

void RunAction(const Action (&row)[3], std::uint32_t value) {
  // Only once the screen has been entered, and only 0 to 2.
  if (!g_menu || value > 2 || GetInt(kItemScreen) != 58) return;
  if (row[value]) row[value]();
}

// 30100: the label of menu row n (the list asks each row until an empty text): the
// first entry of the kind's menu, its main menu, then the statistics rows.
void Label(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_menu || value > 4) {
    SetText(kLabel, "");
    return;
  }
  SetText(kLabel, Text(value == 0 ? g_menu->labels[0] : value == 1 ? g_menu->labels[2] : kStatsRowLabels[value - 2]));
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
  // Team 0: nickname, place; the clubs: place, nickname; national teams: only the place,
  // on the second line.
  FeLeague& league = GetFeLeague();
  const std::string place = league.TeamPlaceName(team), nick = league.TeamNickname(team);
  const std::string first = team == 0 ? nick : team <= 31 ? place : std::string();
  const std::string second = team == 0 ? place : team <= 31 ? nick : place;
  SetText(first_item, first.c_str());
  SetText(second_item, second.c_str());
  char number[16] = "";
  if (goals >= 0) core::FormatString(number, "%d", goals);
  SetText(goals_item, number);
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
  SetInt(kColumns, g_menu->columns);
  SetText(kCaption1, Text(g_menu->captions[0]));
  SetText(kCaption2, Text(g_menu->captions[1]));
  SetText(kCaption3, Text(g_menu->captions[2]));
  // The menu's rows are the kind of game's: asked again now that the screen is entered.
  SetInt(kMenuRefresh, static_cast<std::uint32_t>(GetInt(kMenuRefresh) + 1));
}

void RegisterAfterMatchHandlers() {
  RegisterFeHandler(FeHandler::AfterMatchLabel, Label);
  RegisterFeHandler(FeHandler::AfterMatchRowA, RowA);
  RegisterFeHandler(FeHandler::AfterMatchRowB, RowB);
}

}  // namespace frontend
