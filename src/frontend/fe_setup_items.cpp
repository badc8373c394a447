#include "frontend/fe_setup_items.h"

#include <string>

#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "gui/screen_engine.h"
#include "league/league.h"

namespace frontend {

namespace {

constexpr std::uint16_t kRatings = 25074;
constexpr std::uint16_t kAwayName = 25048, kAwayName2 = 25049, kHomeName = 25062, kHomeName2 = 25063;

// A team's two name lines: the upper (large) one upper case, the other below it. A
// national team has one name, its country, which goes on the upper line.
void PublishName(int team, std::uint16_t upper_item, std::uint16_t item) {
  const FeTeamName name = FeTeamNameParts(team, 0);
  const std::string upper = FeUpper(name.second);
  gui::ScreenEngine::SetText(upper_item, upper.c_str());
  gui::ScreenEngine::SetText(item, name.first.c_str());
}

// 25095: the game-mode flags as written.
void GameFlags(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (core::g_GameSetup) core::g_GameSetup->game_kind = static_cast<std::uint16_t>(value);
}

// 25047 and 25061: a chooser position the mode offers becomes the set-up's team; any
// other is refused and the row keeps the team it had.
void ChooseTeam(gui::ScreenVariable* row, std::uint32_t value, bool home) {
  core::GameSetup* setup = core::g_GameSetup;
  const int team = ChooserTeam(value);
  if (!setup) return;
  if (team < 0) {
    row->value = static_cast<std::uint32_t>(FeIndexOfTeam(home ? setup->home_team : setup->away_team));
    return;
  }
  (home ? setup->home_team : setup->away_team) = static_cast<std::uint8_t>(team);
  if (home)
    PublishName(team, kHomeName, kHomeName2);
  else
    PublishName(team, kAwayName, kAwayName2);
  // A new team: both ratings shown again, the jerseys back to home and away.
  gui::ScreenEngine::SetInt(kRatings, 1);
}

void AwayTeam(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  ChooseTeam(row, value, false);
}
void HomeTeam(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  ChooseTeam(row, value, true);
}

// 25072: a non-zero write exchanges the two choosers (and so the set-up's teams).
void SwapTeams(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 0) return;
  const std::int32_t away = gui::ScreenEngine::GetInt(25047);
  const std::int32_t home = gui::ScreenEngine::GetInt(25061);
  gui::ScreenEngine::SetInt(25047, static_cast<std::uint32_t>(home));
  gui::ScreenEngine::SetInt(25061, static_cast<std::uint32_t>(away));
}

// 25044-25046: random clubs. The pair goes to 25042 (home) and 25043 (away) alone; a
// random home or away team also becomes that chooser's team, never the other's.
constexpr std::uint16_t kRandomHome = 25042, kRandomAway = 25043, kAwayChooser = 25047, kHomeChooser = 25061;

void RandomPair(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 0) return;
  const FeTeamPair pair = FeRandomClubPair();
  gui::ScreenEngine::SetInt(kRandomHome, static_cast<std::uint32_t>(pair.home));
  gui::ScreenEngine::SetInt(kRandomAway, static_cast<std::uint32_t>(pair.away));
}

void RandomTeam(std::uint32_t value, std::uint16_t other_chooser, std::uint16_t random_item, std::uint16_t chooser) {
  if (value == 0) return;
  const int club = FeRandomClub(gui::ScreenEngine::GetInt(other_chooser));
  gui::ScreenEngine::SetInt(random_item, static_cast<std::uint32_t>(club));
  gui::ScreenEngine::SetInt(chooser, static_cast<std::uint32_t>(club));
}

void RandomHomeTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  RandomTeam(value, kAwayChooser, kRandomHome, kHomeChooser);
}
void RandomAwayTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  RandomTeam(value, kHomeChooser, kRandomAway, kAwayChooser);
}

// 25074: both teams' ratings (25051 away, 25065 home), and the jerseys back to home and
// away.
void TeamRatings(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  std::string rating;
  FeCellText(kListTeam, 234, setup->away_team, &rating);
  gui::ScreenEngine::SetText(25051, rating.c_str());
  FeCellText(kListTeam, 234, setup->home_team, &rating);
  gui::ScreenEngine::SetText(25065, rating.c_str());
  setup->home_jersey = 0;
  setup->away_jersey = 1;
}

// 29400: the playoff bracket, a view at a time (v 0: series 4-7, 10, 11 and 13; 1: the
// final; 2: series 0-3, 8, 9 and 12); 25500 := v. Each series fills a pair of items of
// four kinds: the teams by abbreviation, their wins, their logos (the front-end club
// index, or the national index in a tournament) and the flags (0, then whether the
// second team is a user's). A team not known yet shows " ", no wins and the logo one
// past the last. Other views change nothing.
constexpr std::uint16_t kBracketViewList = 25500;
constexpr int kBracketViews = 3, kViewSeriesMax = 7;
// The national teams' front-end positions: 30 onwards, sixteen of them.
constexpr int kFirstNational = 30, kNationalCount = 16;
constexpr int kBracketView[kBracketViews][kViewSeriesMax] = {
    {4, 5, 6, 7, 10, 11, 13}, {14, -1, -1, -1, -1, -1, -1}, {0, 1, 2, 3, 8, 9, 12}};

struct SeriesItems {
  std::uint16_t names, wins, logos, flags;
};

// The first of each pair of items series s shows in (series 8 and 10, 9 and 11, and 12 to
// 14 share theirs: no view shows both).
SeriesItems BracketItems(int s) {
  if (s < 8) {
    const auto o = static_cast<std::uint16_t>(s < 4 ? 2 * s : 2 * s - 8);
    return {static_cast<std::uint16_t>(29401 + o), static_cast<std::uint16_t>(29409 + o),
            static_cast<std::uint16_t>(29417 + o), static_cast<std::uint16_t>(29425 + o)};
  }
  if (s < 12) {
    const auto o = static_cast<std::uint16_t>(s < 10 ? 2 * s - 16 : 2 * s - 20);
    return {static_cast<std::uint16_t>(29433 + o), static_cast<std::uint16_t>(29437 + o),
            static_cast<std::uint16_t>(29441 + o), static_cast<std::uint16_t>(29445 + o)};
  }
  return {29449, 29451, 29453, 29455};
}

void ShowSeries(int s, bool tournament) {
  const FeSeries series = FeSeriesTeams(s);
  const SeriesItems items = BracketItems(s);
  const int no_logo = tournament ? kNationalCount : kFeClubCount;
  const int teams[2] = {series.team_a, series.team_b};
  const int wins[2] = {series.wins_a, series.wins_b};
  for (int k = 0; k < 2; ++k) {
    const auto at = static_cast<std::uint16_t>(k);
    const int index = teams[k] < 0 ? kFeTeamCount : FeIndexOfTeam(teams[k]);
    std::string name = " ", won = " ";
    int logo = no_logo;
    if (index < kFeTeamCount) {
      FeCellText(kListTeam, 223, teams[k], &name);
      won = std::to_string(wins[k]);
      logo = tournament ? index - kFirstNational : index;
      if (logo < 0 || logo >= no_logo) logo = no_logo;
    }
    gui::ScreenEngine::SetText(static_cast<std::uint16_t>(items.names + at), name.c_str());
    gui::ScreenEngine::SetText(static_cast<std::uint16_t>(items.wins + at), won.c_str());
    gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(items.logos + at), static_cast<std::uint32_t>(logo));
  }
  gui::ScreenEngine::SetInt(items.flags, 0);
  gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(items.flags + 1), series.team_b >= 0 && series.user_b ? 1 : 0);
}

void BracketView(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value >= static_cast<std::uint32_t>(kBracketViews)) return;
  gui::ScreenEngine::SetInt(kBracketViewList, value);
  const bool tournament = core::g_GameSetup && (core::g_GameSetup->game_kind & core::kGameKindTournament);
  for (const int s : kBracketView[value])
    if (s >= 0) ShowSeries(s, tournament);
}

// 25008: the options' roster reload, asked first (1028); a yes reloads the rosters and says
// so (1029). 25100: the same question as 1031, whose no cancels the write. The boxes run
// at the next tick, outside the input that asked.
constexpr std::uint16_t kReloadAskItem = 25100;

void AskReloadRosters() {
  if (!g_FrontEndMain || g_FrontEndMain->ShowMessage(1028) != kAnswerYes) return;
  if (GetFeLeague().ReloadRosters()) g_FrontEndMain->ShowMessage(1029);
}

void AskReloadRostersOrCancel() {
  if (!g_FrontEndMain) return;
  if (g_FrontEndMain->ShowMessage(1031) == kAnswerYes) {
    GetFeLeague().ReloadRosters();
  } else if (gui::ScreenVariable* row = FindFeItem(kReloadAskItem)) {
    row->value = kNoValue;
  }
}

void ReloadRosters(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_FrontEndMain) g_FrontEndMain->Defer(AskReloadRosters);
}
void ReloadRostersAsk(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_FrontEndMain) g_FrontEndMain->Defer(AskReloadRostersOrCancel);
}


// 26002: two users of a head-to-head series may not play the same team: the write is
// cancelled and 1015 says why (at the next tick).
void SameTeamRefused() {
  if (g_FrontEndMain) g_FrontEndMain->ShowMessage(1015);
}
void SameTeamCheck(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup || !(setup->game_kind & core::kGameKindHeadToHead) || setup->home_team != setup->away_team) return;
  row->value = kNoValue;
  if (g_FrontEndMain) g_FrontEndMain->Defer(SameTeamRefused);
}

// 31000: the quit question; a yes puts the first list value back to 0.
constexpr std::uint16_t kListValueItem = 25500;
void AskQuitList() {
  if (g_FrontEndMain && g_FrontEndMain->ShowMessage(1030) == kAnswerYes) gui::ScreenEngine::SetInt(kListValueItem, 0);
}
void QuitListAsk(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_FrontEndMain) g_FrontEndMain->Defer(AskQuitList);
}

// 25009: a menu opening the rosters notes the team position they open at.
void RosterOpen(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  constexpr std::uint16_t kRosterStart = 27001, kRosterOpenedAt = 27100;
  if (gui::ScreenEngine::GetInt(kItemNextScreen) == kRosterScreen)
    gui::ScreenEngine::SetInt(kRosterOpenedAt, static_cast<std::uint32_t>(gui::ScreenEngine::GetInt(kRosterStart)));
}

// 25083: whether the set-up's home and away teams are rivals.
void Rivals(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t) {
  const core::GameSetup* setup = core::g_GameSetup;
  const league::League* l = GetFeLeague().Records();
  row->value = setup && l && l->IsRivalry(setup->home_team, setup->away_team) ? 1 : 0;
}

// 25091: the first kind-of-game flag that is set, in this order; unchanged without one.
void FirstModeFlag(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t) {
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  for (const std::uint16_t flag : {0x800, 0x400, 0x4000, 0x1000, 0x200, 0x8000})
    if (flags & flag) {
      row->value = flag;
      return;
    }
}

// 26001: on after a match to the screen of each kind-of-game flag set, in this order
// (the last write wins): the main menu for an exhibition, the sides for a season, a
// playoff or a tournament, the hub of a head-to-head series.
void AfterMatchContinue(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  struct Step {
    std::uint16_t flag, screen;
  };
  for (const Step& step : {Step{0x4000, 2}, Step{0x400, 7}, Step{0x800, 7}, Step{0x1000, 7}, Step{0x200, 56}})
    if (flags & step.flag) {
      gui::ScreenEngine::SetInt(kItemNextScreen, step.screen);
      gui::ScreenEngine::SetInt(kItemForward, 1);
    }
}

// 26316: the main menu is the next screen.
void ToMainMenu(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  gui::ScreenEngine::SetInt(kItemNextScreen, 2);
}

}  // namespace

int ChooserTeam(std::uint32_t position) {
  const std::uint16_t flags = core::g_GameSetup ? core::g_GameSetup->game_kind : 0;
  // Without a mode the position is the team id itself (ids run to 47).
  if ((flags & (0x100 | 0x4000 | 0x400 | 0x800 | 0x200 | 0x8000 | core::kGameKindTournament)) == 0)
    return position <= 47 ? static_cast<int>(position) : -1;
  return position < static_cast<std::uint32_t>(kFeTeamCount) ? FeTeamAt(static_cast<int>(position)) : -1;
}

void PublishTeamNames() {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  PublishName(setup->away_team, kAwayName, kAwayName2);
  PublishName(setup->home_team, kHomeName, kHomeName2);
  gui::ScreenEngine::SetInt(kRatings, 1);
}

void RegisterSetupHandlers() {
  RegisterFeHandler(FeHandler::GameFlags, GameFlags);
  RegisterFeHandler(FeHandler::AwayTeam, AwayTeam);
  RegisterFeHandler(FeHandler::HomeTeam, HomeTeam);
  RegisterFeHandler(FeHandler::SwapTeams, SwapTeams);
  RegisterFeHandler(FeHandler::RandomPair, RandomPair);
  RegisterFeHandler(FeHandler::RandomHomeTeam, RandomHomeTeam);
  RegisterFeHandler(FeHandler::RandomAwayTeam, RandomAwayTeam);
  RegisterFeHandler(FeHandler::TeamRatings, TeamRatings);
  RegisterFeHandler(FeHandler::BracketView, BracketView);
  RegisterFeHandler(FeHandler::ReloadRosters, ReloadRosters);
  RegisterFeHandler(FeHandler::ReloadRostersAsk, ReloadRostersAsk);
  RegisterFeHandler(FeHandler::SameTeamCheck, SameTeamCheck);
  RegisterFeHandler(FeHandler::QuitListAsk, QuitListAsk);
  RegisterFeHandler(FeHandler::RosterOpen, RosterOpen);
  RegisterFeHandler(FeHandler::Rivals, Rivals);
  RegisterFeHandler(FeHandler::FirstModeFlag, FirstModeFlag);
  RegisterFeHandler(FeHandler::AfterMatchContinue, AfterMatchContinue);
  RegisterFeHandler(FeHandler::ToMainMenu, ToMainMenu);
}

}  // namespace frontend
