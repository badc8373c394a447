#include "frontend/fe_setup_items.h"

#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_selection.h"
#include "gui/screen_engine.h"

namespace frontend {

namespace {

constexpr std::uint16_t kRatings = 25074;
constexpr std::uint16_t kAwayName = 25048, kAwayName2 = 25049, kHomeName = 25062, kHomeName2 = 25063;

void PublishName(int team, std::uint16_t upper_item, std::uint16_t item) {
  const FeTeamName name = FeTeamNameParts(team, 1);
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
}

}  // namespace frontend
