/*
 * Shows a table of ranked teams through a window of eight rows and five columns and reacts to
 * sorting, filtering and cursor moves. The ranking itself is held by FeSelection; this code keeps
 * only the window's corner and the chosen filter in g_view and passes everything else through
 * numbered screen items. Moves and heading clicks just write row, column, sort and filter items,
 * while the handlers for those values shift the window or ask FeSelection to rank again, then
 * publish the result. PrepareRanking must run first, since it resets the view and sets g_active;
 * before it, and after LeaveRanking, cells come out blank and the other handlers return at once.
 */
#include "frontend/fe_rankings.h"

#include <cstdint>
#include <string>

#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stats.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "league/league.h"
#include "league/record_table.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kFirstColumnItem = 25500, kVisibleColumnItem = 25501, kFilterCountItem = 25502,
                        kFilterShownItem = 25503, kGameTypeItem = 25504, kVisibleRowItem = 25505,
                        kRowCountItem = 25506;
// kTeamRow is the name cell of a row, and the ids between it and kCell are the five value cells,
// so RankingCell can work out a column from the item's id. The five heading texts take kHeadings
// and the four ids after it.
constexpr std::uint16_t kTeamRow = 28000, kCell = 28006, kColumn = 28007, kRow = 28008,
                        kSort = 28009, kFilter = 28010, kFocus = 28013, kFilterName = 28014, kHeadings = 28020;
constexpr std::uint32_t kVisibleRows = 8, kVisibleColumns = 5;
constexpr std::uint32_t kFirstHeading = 103200, kTextWholeLeague = 103241, kTextAllTeams = 103242;
// Conference and division filters of the clubs; a tournament has its two groups.
constexpr std::uint32_t kLeagueFilters = 9, kTournamentFilters = 3;

TeamRankingView g_view;
bool g_active = false;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

bool Tournament() { return FeGameType() == 2; }

std::uint32_t FilterCount() { return Tournament() ? kTournamentFilters : kLeagueFilters; }

// The headings of the five columns shown, then the windows to the screen (its lists ask
// their rows again).
void Publish() {
  for (std::uint32_t v = 0; v < kVisibleColumns; ++v) {
    const std::uint32_t c = g_view.first_column + v;
    // A window slot beyond the last ranking column gets an empty heading, so no text id past the
    // headings is looked up.
    SetText(static_cast<std::uint16_t>(kHeadings + v),
            c < static_cast<std::uint32_t>(kFeRankingColumns) ? Text(kFirstHeading + c) : "");
  }
  SetInt(kFirstColumnItem, g_view.first_column);
  // The highlight is relative to the window: row 9 with first_row 2 is visible row 7. first_row
  // must therefore be up to date before this runs.
  SetInt(kVisibleRowItem, static_cast<std::uint32_t>(GetInt(kRow)) - g_view.first_row);
}

// The name of the teams a filter lists: the league (all teams in a tournament), else the
// conference's or division's own name.
std::string FilterName(std::uint32_t filter) {
  const bool tournament = Tournament();
  if (filter == 0) return Text(tournament ? kTextAllTeams : kTextWholeLeague);
  league::League* l = GetFeLeague().Records();
  if (!l) return {};
  const int league_id = tournament ? 1 : 0;
  const bool division = !tournament && filter >= 3;
  // Filters 1 and 2 become places 0 and 1 among the conferences, and filters 3 to 8 places 0 to 5
  // among the divisions.
  const int place = static_cast<int>(division ? filter - 3 : filter - 1);
  // Counts matches across the whole walk and is not reset for each conference. With three
  // divisions in the first conference, filter 6 (place 3) is the first division of the second.
  int at = 0;
  auto* conferences = l->Get<league::ConferenceTable>(league::slot::kConferences);
  auto* divisions = l->Get<league::DivisionTable>(league::slot::kDivisions);
  if (!conferences) return {};
  for (league::ConferenceDef& c : *conferences) {
    if (c.Get(league::ConferenceDef::parentId) != league_id) continue;
    if (!division) {
      if (at++ == place) return std::string(c.Text(league::ConferenceDef::name));
      continue;
    }
    if (!divisions) return {};
    for (league::DivisionDef& d : *divisions)
      if (d.Get(league::DivisionDef::parentId) == c.Get(league::ConferenceDef::id) && at++ == place)
        return std::string(d.Text(league::DivisionDef::name));
  }
  return {};
}

// Answers a list's request for one cell by leaving its text in kCell; value is the row within the
// window, not in the ranking. An existing row with no text gives a single space, while a row past
// the end gives an empty string, so the two stay distinguishable.
void RankingCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (!item || !g_active || value >= kVisibleRows) {
    SetText(kCell, "");
    return;
  }
  const FeSelection* selection = GetFeSelection();
  const int row = static_cast<int>(value + g_view.first_row);
  std::string text;
  if (item->id == kTeamRow) {
    league::TeamSpecialTeams* team = selection ? selection->RankingTeam(row, nullptr) : nullptr;
    if (team) text = FeTeamDisplayName(team->Get(league::TeamSpecialTeams::teamId));
    if (team && text.empty()) text = " ";
  } else if (selection && row < selection->RankingCount()) {
    // With first_column 3, item 28001 shows column 3 and item 28005 column 7.
    FeRankingCellText(row, static_cast<int>(g_view.first_column + (item->id - kTeamRow - 1)), &text);
    if (text.empty()) text = " ";
  }
  SetText(kCell, text.c_str());
}

// The five-column window follows the selected column.
void RankingColumn(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_active || value >= static_cast<std::uint32_t>(kFeRankingColumns)) return;
  const std::uint32_t before = g_view.first_column;
  if (value < g_view.first_column) g_view.first_column = value;
  // Selecting column 5 while columns 0 to 4 are shown moves first_column to 1, which puts the
  // selection in the last slot.
  if (value >= g_view.first_column + kVisibleColumns) g_view.first_column = value - (kVisibleColumns - 1);
  if (g_view.first_column != before) Publish();
  // Written even when the window stayed put, because Publish does not set this item.
  SetInt(kVisibleColumnItem, value - g_view.first_column);
}

// The eight-row window follows the selected row.
void RankingRow(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_active) return;
  const std::uint32_t before = g_view.first_row;
  if (value < g_view.first_row) g_view.first_row = value;
  if (value >= g_view.first_row + kVisibleRows) g_view.first_row = value - (kVisibleRows - 1);
  // Publish already writes the visible row, so the direct write is needed only when the window has
  // not moved.
  if (g_view.first_row != before)
    Publish();
  else
    SetInt(kVisibleRowItem, value - g_view.first_row);
}

// Ranks by the column held in kColumn, so that item must be set before a sort is asked for. The
// selected row is left as it is.
void RankingSort(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  FeSelection* selection = GetFeSelection();
  if (!g_active || !selection) return;
  SetInt(kRowCountItem, static_cast<std::uint32_t>(selection->RankBy(GetInt(kColumn))));
  Publish();
}

// A filter choice: outside a tournament 0 the whole league, 1 and 2 a conference, 3 to
// 8 a division; in a tournament 0 all teams, 1 and 2 a group. Others change nothing.
void RankingFilter(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeSelection* selection = GetFeSelection();
  if (!g_active || !selection || value >= FilterCount()) return;
  g_view.filter = value;
  const bool tournament = Tournament();
  int count = 0;
  if (value == 0)
    count = selection->SetRankingFilter(0, 0);
  else if (tournament)
    count = selection->SetRankingFilter(3, static_cast<int>(value) - 1);
  else if (value <= 2)
    count = selection->SetRankingFilter(1, static_cast<int>(value) - 1);
  else
    count = selection->SetRankingFilter(2, static_cast<int>(value) - 3);
  SetText(kFilterName, FilterName(value).c_str());
  SetInt(kRowCountItem, static_cast<std::uint32_t>(count));
  // Tournament filters are shown as 9 to 11, which keeps them apart from the league's 0 to 8.
  SetInt(kFilterShownItem, tournament ? value + 9 : value);
  // A new filter can list fewer teams, so the window and the selection return to the top before
  // Publish works out the visible row.
  g_view.first_row = 0;
  SetInt(kRow, 0);
  Publish();
}

// The screen's moves: 1 up, 2 down, 3 left, 4 right, 5 Enter; 6 and 7 the previous and
// next filter. Up from the first row gives the filter line the focus, where Left and
// Right choose the teams listed.
void RankingMove(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const FeSelection* selection = GetFeSelection();
  if (!g_active || !selection) return;
  const bool focus_filter = GetInt(kFocus) != 0;
  const std::int32_t row = GetInt(kRow), column = GetInt(kColumn);
  auto step_filter = [](int delta) {
    const std::int32_t count = static_cast<std::int32_t>(FilterCount());
    // Adding count before the second remainder keeps a step back from going negative: from filter
    // 0 of 9, -1 becomes 8.
    SetInt(kFilter, static_cast<std::uint32_t>(((static_cast<std::int32_t>(g_view.filter) + delta) % count + count) %
                                              count));
  };
  switch (value) {
    case 1:
      if (focus_filter) return;
      if (row <= 0)
        SetInt(kFocus, 1);
      else
        SetInt(kRow, static_cast<std::uint32_t>(row - 1));
      return;
    case 2:
      if (focus_filter)
        SetInt(kFocus, 0);
      else if (row + 1 < selection->RankingCount())
        SetInt(kRow, static_cast<std::uint32_t>(row + 1));
      return;
    case 3:
    case 4:
      if (focus_filter) {
        step_filter(value == 3 ? -1 : 1);
      } else {
        const std::int32_t next = column + (value == 3 ? -1 : 1);
        // Columns stop at both ends, unlike the filters, which wrap round.
        if (next >= 0 && next < kFeRankingColumns) SetInt(kColumn, static_cast<std::uint32_t>(next));
      }
      return;
    case 5:
      if (!focus_filter) SetInt(kSort, 1);
      return;
    case 6:
    case 7:
      step_filter(value == 6 ? -1 : 1);
      return;
    default:
      return;
  }
}

// A heading click takes the focus off the filter line and sorts by that column. The column goes in
// before kSort because RankingSort reads it from kColumn.
void RankingHeading(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_active || value >= kVisibleColumns) return;
  const std::uint32_t column = g_view.first_column + value;
  if (column >= static_cast<std::uint32_t>(kFeRankingColumns)) return;
  SetInt(kFocus, 0);
  SetInt(kColumn, column);
  SetInt(kSort, 1);
}

}  // namespace

TeamRankingView& GetTeamRankingView() { return g_view; }

// Clears what the last visit left in the view and the items. g_active is set before the items are
// written, so the handlers already accept values.
void PrepareRanking(FrontEndManager&) {
  g_view = TeamRankingView{};
  g_active = true;
  GetFeViewFlags().ranking_reversed = false;
  SetInt(kFilterCountItem, FilterCount());
  SetInt(kGameTypeItem, static_cast<std::uint32_t>(FeGameType()));
  SetInt(kFocus, 0);
  SetInt(kRow, 0);
  SetInt(kColumn, 0);
}

// The ranking is reset before it is ordered by column 2, and the filter is set to 0 last, even
// when there is no selection.
void EnterRanking(FrontEndManager&) {
  if (FeSelection* selection = GetFeSelection()) {
    selection->ResetRanking();
    selection->RankBy(2);  // by points, most first
  }
  SetInt(kFilter, 0);
}

void LeaveRanking(FrontEndManager&) { g_active = false; }

void RegisterRankingHandlers() {
  RegisterFeHandler(FeHandler::RankingCell, RankingCell);
  RegisterFeHandler(FeHandler::RankingColumn, RankingColumn);
  RegisterFeHandler(FeHandler::RankingRow, RankingRow);
  RegisterFeHandler(FeHandler::RankingSort, RankingSort);
  RegisterFeHandler(FeHandler::RankingFilter, RankingFilter);
  RegisterFeHandler(FeHandler::RankingMove, RankingMove);
  RegisterFeHandler(FeHandler::RankingHeading, RankingHeading);
}

}  // namespace frontend
