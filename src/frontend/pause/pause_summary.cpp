// The score summary, the club statistics and the instant replay page.
#include <array>
#include <cstdio>
#include <string>

#include "core/evt_man.h"
#include "core/format.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stat_values.h"
#include "frontend/fe_stats.h"
#include "frontend/pause/pause_cells.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "frontend/pause/pause_menu.h"
#include "gui/language_text.h"
#include "league/league.h"
#include "present/overlay_text_subjects.h"
#include "present/replay_manager.h"

namespace frontend {

namespace {

using gui::ScreenVariable;
using gui::ScreenVariableTable;

// Without a language table the result is an empty string, not null, so it can be passed straight
// to SetText or a "%s".
const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

void SetNumber(std::uint16_t widget, int value) {
  // The longest int, "-2147483648", takes 12 characters with its terminator.
  char text[16];
  core::FormatString(text, "%d", value);
  PauseMenu::SetText(widget, text);
}

// A club's place name, or the fixed full name of the two teams that have one.
std::string PlaceName(int team) {
  // When the fixed name is empty, these two teams fall through to the same league lookup as the
  // others.
  if (team == 18 || team == 19) {
    const char* fixed = present::FixedTeamName(team);
    if (fixed[0]) return fixed;
  }
  league::League* l = GetFeLeague().Records();
  auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
  const league::GameTeam* t = teams ? teams->FindByTeam(team) : nullptr;
  // A missing league, table or team record gives an empty name, which blanks the widget.
  return t ? std::string(t->Text(league::GameTeam::cityName)) : std::string();
}

void ScoreSummary(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  const PauseMatchState s = ReadPauseMatchState();
  PauseMenu::SetInt(kLogoA, PauseLogoNumber(s.team_a));
  PauseMenu::SetInt(kLogoB, PauseLogoNumber(s.team_b));
  SetNumber(kGoalsA, s.goals[0]);
  SetNumber(kGoalsB, s.goals[1]);
  // A period's shots show once the match has reached it.
  std::array<int, 2> total{};
  for (int p = 0; p < 4; ++p)
    for (int t = 0; t < 2; ++t) {
      // The shot widgets have consecutive ids, in pairs by period. Team B (t = 1) in the second
      // period (p = 1) is kShots1A + 3, so the ids must keep this order.
      const auto widget = static_cast<std::uint16_t>(kShots1A + 2 * p + t);
      // In period 2 the columns for p = 0 and 1 show numbers and those for p = 2 and 3 show "-".
      // The totals add up just the columns that are shown.
      if (s.period >= p + 1) {
        SetNumber(widget, s.shots[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)]);
        total[static_cast<std::size_t>(t)] += s.shots[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)];
      } else {
        PauseMenu::SetText(widget, "-");
      }
    }
  SetNumber(kShotsTotalA, total[0]);
  SetNumber(kShotsTotalB, total[1]);
  PauseMenu::SetText(kPlaceA, PlaceName(s.team_a).c_str());
  PauseMenu::SetText(kPlaceB, PlaceName(s.team_b).c_str());
  PauseMenu::SetText(kPeriodClock, PeriodClockText(s.minutes, s.seconds, s.tenths).c_str());
  // From period 4 on, the number restarts at 1: period 4 gives 1 and period 5 gives 2. The suffix
  // is blanked because the name already holds the whole text.
  if (s.period >= 4) {
    char name[48];
    core::FormatString(name, "%d%s", s.period - 3, Text(5140));
    PauseMenu::SetText(kPeriodName, name);
    PauseMenu::SetText(kPeriodSuffix, "");
  } else {
    // Period 0 shares the first period's text, and any period other than 0 to 2 in this branch
    // takes the third text.
    PauseMenu::SetText(kPeriodName, Text(s.period <= 1 ? 7043060 : s.period == 2 ? 7046820 : 7051172));
    PauseMenu::SetText(kPeriodSuffix, Text(18346115));
  }
}

}  // namespace

// The logo number is the team's position in the front end's list, not its team number. A negative
// team or one without a position gives 0, which is also the number of the first position, so 0
// does not prove that a team was missing.
std::uint32_t PauseLogoNumber(int team) {
  const int position = team >= 0 ? FeIndexOfTeam(team) : kFeTeamCount;
  return static_cast<std::uint32_t>(position < kFeTeamCount ? position : 0);
}

// The same figures, in the same order and form, as the after-match comparison.
std::string ClubStatText(int team, std::uint32_t row) { return FeMatchComparisonText(row, team); }

// A club's short name over its column.
std::string ClubShortName(int team) {
  // The lookup matches PlaceName but reads the abbreviation. A failed lookup gives an empty
  // string.
  league::League* l = GetFeLeague().Records();
  auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
  const league::GameTeam* t = teams ? teams->FindByTeam(team) : nullptr;
  return t ? std::string(t->Text(league::GameTeam::abbreviation)) : std::string();
}

namespace {

void ClubStats(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  const PauseMatchState s = ReadPauseMatchState();
  // Both columns share this handler and are told apart by the row widget's id. A null row counts
  // as team A.
  const bool team_b = row && row->id == kClubRowB;
  PauseMenu::SetText(kClubNameA, ClubShortName(s.team_a).c_str());
  PauseMenu::SetText(kClubNameB, ClubShortName(s.team_b).c_str());
  // The widget's value is the row of the comparison being asked for, so each call fills one cell.
  // The club names are rewritten along with it.
  const std::string text = ClubStatText(team_b ? s.team_b : s.team_a, value);
  // Past the last row "" ends the page's list.
  PauseMenu::SetText(team_b ? kClubTextB : kClubTextA, text.c_str());
}

}  // namespace

void RegisterPauseSummaryHandlers() {
  RegisterPauseHandler(PauseHandler::ScoreSummary, ScoreSummary);
  RegisterPauseHandler(PauseHandler::ClubStats, ClubStats);
}

}  // namespace frontend
