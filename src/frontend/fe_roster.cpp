#include "frontend/fe_roster.h"

#include <string>

#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kStartItem = 27001, kPlaceItem = 27002, kNickItem = 27003, kCellItem = 27018;
constexpr std::uint16_t kTeamsItem = 27019, kTeamItem = 27020, kIndexItem = 27022, kCountItem = 27023;
constexpr std::uint16_t kTeamIdItem = 27024, kFirstCellItem = 27009, kLastCellItem = 27017;
// The player card, coming back from which keeps the sort.
constexpr std::uint16_t kCardScreen = 17;

// The sort columns 0-7: position, number, name, height, weight, birth year, status,
// rating, by the league's player keys; the first two start highest first.
constexpr int kSortColumns = 8, kNameColumn = 2;
constexpr int kSortKeys[kSortColumns] = {20, 34, 25, 32, 2, 0, 33, 12};
constexpr bool kStartsReversed[kSortColumns] = {true, true, false, false, false, false, false, false};
// The list-cell column of each cell item 27009-27017 (0: 27015 shows nothing).
constexpr int kCellColumns[9] = {181, 182, 184, 185, 188, 191, 0, 195, 194};

bool g_active = false, g_reversed = false;
int g_sort_column = kNameColumn;

// The roster list's row shown at screen row `row` (counted from the end when reversed);
// -1 past the list.
int ListRow(int row) {
  const int count = GetInt(kCountItem);
  if (row < 0 || row >= count) return -1;
  return g_reversed ? count - 1 - row : row;
}

// Every column asks its rows again.
void RefreshColumns() { SetInt(kCountItem, static_cast<std::uint32_t>(GetInt(kCountItem))); }

// 27020: a chooser position picked: the team named and its line-up listed by the sort
// column's key.
void RosterTeam(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeSelection* selection = GetFeSelection();
  if (!g_active || !selection) return;
  const int team = FeModeTeam(static_cast<int>(value));
  if (team < 0) return;
  SetInt(kIndexItem, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  std::string place, nick;
  FeCellText(kListTeam, 222, team, &place);
  FeCellText(kListTeam, 226, team, &nick);
  if (team == 0) std::swap(place, nick);
  SetText(kPlaceItem, FeUpper(place).c_str());
  SetText(kNickItem, nick.c_str());
  selection->BuildRosterList(team, kFeListRosterSorted, kSortKeys[g_sort_column]);
  SetInt(kTeamIdItem, static_cast<std::uint32_t>(team));
  SetInt(kCountItem, static_cast<std::uint32_t>(selection->ListCount(kFeListRoster)));
}

// 27008: a sort column chosen: a new one sorts the list anew, the current one again
// shows it the other way round.
void RosterSort(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_active || value >= static_cast<std::uint32_t>(kSortColumns)) return;
  const int column = static_cast<int>(value);
  if (column == g_sort_column) {
    g_reversed = !g_reversed;
    RefreshColumns();
    return;
  }
  g_sort_column = column;
  g_reversed = kStartsReversed[column];
  SetInt(kTeamItem, static_cast<std::uint32_t>(GetInt(kTeamItem)));
}

// 27009-27017: a column asks for row `value`; its text goes to 27018, "" past the last
// row (which ends the column). A row's empty field shows as a blank so the column goes on.
void RosterCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  const int row = g_active && item ? ListRow(static_cast<int>(value)) : -1;
  const int column =
      item && item->id >= kFirstCellItem && item->id <= kLastCellItem ? kCellColumns[item->id - kFirstCellItem] : 0;
  if (row < 0 || column == 0) {
    SetText(kCellItem, "");
    return;
  }
  std::string text;
  FeRosterCellText(kFeListRoster, column, row, &text);
  SetText(kCellItem, text.empty() ? " " : text.c_str());
}

}  // namespace

void RegisterRosterHandlers() {
  RegisterFeHandler(FeHandler::RosterTeam, RosterTeam);
  RegisterFeHandler(FeHandler::RosterSort, RosterSort);
  RegisterFeHandler(FeHandler::RosterCell, RosterCell);
}

void PrepareRoster(FrontEndManager& manager) {
  g_active = true;
  if (manager.last_unloaded_screen != kCardScreen) {
    g_sort_column = kNameColumn;
    g_reversed = kStartsReversed[kNameColumn];
  }
  const int teams = FeModeTeamCount(false);
  SetInt(kTeamsItem, static_cast<std::uint32_t>(teams));
  const int start = GetInt(kStartItem);
  SetInt(kTeamItem, static_cast<std::uint32_t>(start >= 0 && start < teams ? start : 0));
}

void EnterRoster(FrontEndManager&) {
  // The name lines' texts have their storage once the screen is loaded.
  SetInt(kTeamItem, static_cast<std::uint32_t>(GetInt(kTeamItem)));
}

void LeaveRoster(FrontEndManager&) {
  g_active = false;
  // The next visit starts at the team shown last.
  SetInt(kStartItem, static_cast<std::uint32_t>(GetInt(kTeamItem)));
}

}  // namespace frontend
