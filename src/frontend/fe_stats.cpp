/*
 * Runs the team and match statistics tables (screens 29 and 36) and the two-team match comparison.
 * Both tables share one set of handlers: TableOf finds the table from the item's id, and the
 * handler changes that table's view, rebuilds the sorted list if needed and publishes headings and
 * window positions to the screen. The lists then ask for their cells one at a time through
 * CellHandler. A table's Prepare call must come before its Enter call, because the handlers ignore
 * a table that is not active and entering sets the team item that builds the first list.
 */
#include "frontend/fe_stats.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_cell_text.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_season.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stat_values.h"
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

// Shared list items.
constexpr std::uint16_t kFirstColumnItem = 25500, kVisibleColumnItem = 25501, kVisibleRowItem = 25502,
                        kTeamIndexItem = 25503, kColumnItem = 25504, kTeamCountItem = 25505, kRowCountItem = 25506,
                        kGameTypeItem = 25508, kTeamNameItem = 25516, kStartTeamItem = 25101;
// The comparison's items.
constexpr std::uint16_t kAwayCell = 28400, kHomeCell = 28402, kHomeRow = 28403,
                        kAwayName = 28406, kHomeName = 28407;
// The two values the scroll pair works with: ScrollPair keeps the rest equal to the total less the
// value it is given.
constexpr std::uint16_t kScrollTotal = 28200, kScrollRest = 28203;

// A team meeting itself is marked by this id in the other team word of the match.
constexpr int kSelfMatch = 60;
// Two fixed and six scrolling columns make the eight headings that Publish writes and
// HeadingHandler accepts.
constexpr std::uint32_t kVisibleRows = 7, kScrollingColumns = 6, kFixedColumns = 2;

// The headings' texts (short column names) and the kinds' names.
constexpr std::uint32_t kTextSkaters = 103103, kTextGoalies = 103104;
// The ids count up from kPos, so kName is 103001 and kGp 103002. A name inserted in the middle
// would shift the text of every heading after it. kNone is 0, for which Text gives an empty
// string.
enum Heading : std::uint32_t {
  kPos = 103000, kName, kGp, kG, kA, kPts, kPlusMinus, kPim, kPpg, kShg, kGwg, kMaj, kSog, kShotPct, kOt, kOtg,
  kOtPct, kFo, kFow, kFoPct, kMin, kGaa, kRecord, kSo, kSvPct, kGa, kSa, kSaRate, kHits, kHitsTaken, kBa, kBag,
  kMiss, kPs, kPsg, kFights, kFightsWon, kFightsLost, kFightsDrawn, kSv, kNone = 0
};

// A column: the cell's field, the sort key and the heading.
struct TableColumn {
  // A cell of 0 means that no single field fills the column; CellText then shows a blank, or
  // builds the text itself for the season goalies' record.
  std::int16_t cell, sort;
  std::uint32_t heading;
};

// Screen 29: a team's season lines. The skaters' and goalies' first two columns sort by
// the player keys 20 (position) and 25 (name); the goalies' record column (5) sorts by
// wins, losses and ties in turn.
constexpr TableColumn kSeasonSkaterColumns[] = {
    {184, 20, kPos},  {181, 25, kName},    {32, 0, kGp},       {1, 22, kG},       {2, 23, kA},
    {3, 24, kPts},    {7, 3, kPlusMinus},  {17, 20, kPim},     {18, 13, kPpg},    {22, 15, kShg},
    {42, 17, kGwg},   {38, 21, kMaj},      {4, 4, kSog},       {5, 29, kShotPct}, {120, 18, kOt},
    {119, 6, kOtg},   {121, 30, kOtPct},   {11, 19, kFo},      {12, 7, kFow},     {13, 31, kFoPct},
};
// The order of the entries matters: the record must stay at index kRecordColumn, and the table's
// starting sort is an index into this list.
constexpr TableColumn kSeasonGoalieColumns[] = {
    {184, 20, kPos}, {181, 25, kName},  {32, 34, kGp},  {10, 35, kMin}, {162, 45, kGaa},    {0, 37, kRecord},
    {65, 43, kSo},   {54, 46, kSvPct},  {55, 41, kGa},  {52, 44, kSa},  {67, 48, kSaRate}, {0, 0, kNone},
};
// Rebuild uses these in place of the record column's own sort key, one for each press of the sort.
constexpr std::int16_t kRecordKeys[3] = {37, 38, 39};
// An index into kSeasonGoalieColumns alone; the match goalies have an ordinary column at that
// index, which is why its users first check that the table is not the match's.
constexpr std::uint32_t kRecordColumn = 5;

// Screen 36: the match's lines; 20 and 25 stand for the position and name orders.
constexpr TableColumn kMatchSkaterColumns[] = {
    {184, 20, kPos},        {181, 25, kName},        {1, 153, kG},          {2, 154, kA},
    {3, 155, kPts},         {7, 132, kPlusMinus},    {17, 160, kPim},       {10, 165, kMin},
    {4, 134, kSog},         {5, 162, kShotPct},      {18, 135, kPpg},       {22, 137, kShg},
    {14, 139, kHits},       {15, 140, kHitsTaken},   {120, 156, kOt},       {119, 141, kOtg},
    {121, 163, kOtPct},     {11, 157, kFo},          {12, 143, kFow},       {13, 164, kFoPct},
    {24, 158, kBa},         {25, 146, kBag},         {16, 147, kMiss},      {26, 159, kPs},
    {27, 149, kPsg},        {38, 161, kFights},      {31, 150, kFightsWon}, {30, 151, kFightsLost},
    {29, 152, kFightsDrawn},
};
constexpr TableColumn kMatchGoalieColumns[] = {
    {184, 20, kPos}, {181, 25, kName}, {10, 175, kMin}, {162, 177, kGaa}, {55, 168, kGa}, {52, 170, kSa},
    {53, 173, kSv},  {54, 176, kSvPct}, {1, 171, kG},   {2, 172, kA},     {3, 174, kPts}, {57, 174, kNone},
};

// Id 0 and a language text that is not loaded both give "", so callers can pass the result
// straight on.
const char* Text(std::uint32_t id) { return id && gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// One table screen: its items from `base` (the eight column items, the cell, the
// switches, the selections, the sort and the moves), its columns and its lists.
struct TableScreen {
  // The items of a table lie from base to base + 29, the range TableOf tests, so the ranges of two
  // tables must not overlap.
  std::uint16_t screen, base;
  std::span<const TableColumn> skaters, goalies;
  // The starting sorts, as indexes into the column lists above and not as sort keys. Rebuild looks
  // the key up from the index.
  std::uint32_t skater_sort, goalie_sort;
  bool match;
  StatsTableView view;
  // True between Prepare and LeaveStatsTable. While it is false the cells are empty and the other
  // table handlers do nothing.
  bool active = false;

  std::uint16_t Item(int offset) const { return static_cast<std::uint16_t>(base + offset); }
  // Callers must fetch the columns again after show_goalies changes, since the two lists differ in
  // length and meaning.
  std::span<const TableColumn> Columns() const { return view.show_goalies ? goalies : skaters; }
};

// Season skaters open sorted by column 5 (points) and goalies by column 7 (save percentage).
TableScreen g_team_stats{kTeamStatsScreen, 27800, kSeasonSkaterColumns, kSeasonGoalieColumns, 5, 7, false, {}};
// Match skaters open sorted by column 4 (points) and goalies by column 6 (saves).
TableScreen g_match_stats{kMatchStatsScreen, 28300, kMatchSkaterColumns, kMatchGoalieColumns, 4, 6, true, {}};

// Offsets from a table's base. 0 to 7 are the visible columns' cell items, and the eight headings
// take 20 to 27, inside the 30 ids a table owns.
enum Offset { kCell = 8, kGoalies = 9, kTeam = 10, kRow = 11, kColumnSel = 12, kHighlight = 13, kSort = 14,
              kMove = 15, kHeading = 16, kFocus = 17, kKind = 18, kHeadings = 20 };

TableScreen* TableOf(const gui::ScreenVariable* item) {
  if (!item) return nullptr;
  for (TableScreen* t : {&g_team_stats, &g_match_stats})
    if (item->id >= t->base && item->id < t->base + 30) return t;
  return nullptr;
}

// Replaces the whole view, so a sort or scroll position from an earlier visit is not carried over,
// then puts in the screen's own starting sorts.
void Reset(TableScreen& t) {
  t.view = StatsTableView{};
  t.view.skater_sort_column = t.skater_sort;
  t.view.goalie_sort_column = t.goalie_sort;
}

// The headings of the eight visible columns, the kind shown, then the row window and
// the column window to the screen (its lists ask their rows again).
void Publish(TableScreen& t) {
  const std::span<const TableColumn> columns = t.Columns();
  for (std::uint32_t v = 0; v < kFixedColumns + kScrollingColumns; ++v) {
    // Visible place to table column: with first_column at 3, place 2 shows column 5, while places
    // 0 and 1 always show columns 0 and 1.
    const std::uint32_t c = v < kFixedColumns ? v : v + t.view.first_column;
    // A place past the last column is cleared, so that a heading of a longer list does not stay
    // behind.
    SetText(t.Item(kHeadings + static_cast<int>(v)), c < columns.size() ? Text(columns[c].heading) : "");
  }
  SetText(t.Item(kKind), Text(t.view.show_goalies ? kTextGoalies : kTextSkaters));
  SetInt(kFirstColumnItem, t.view.first_column);
  // The selected row's place inside the window. It is read from the row item, so that item and
  // first_row must both be up to date before Publish is called.
  SetInt(kVisibleRowItem, static_cast<std::uint32_t>(GetInt(t.Item(kRow))) - t.view.first_row);
}

// The lists of the team by the sorted column of the kind shown.
void Rebuild(TableScreen& t) {
  FeSelection* selection = GetFeSelection();
  StatsTableView& v = t.view;
  // Without a selection there is nothing to sort, and a row count of 0 makes CellText return ""
  // for each row.
  if (!selection) {
    v.row_count = 0;
  } else if (v.show_goalies) {
    // A sort column outside the list falls back to column 0 so that the lookup of the key stays in
    // range.
    const std::uint32_t c = v.goalie_sort_column < t.goalies.size() ? v.goalie_sort_column : 0;
    const int key = t.goalies[c].sort;
    // The match's goalies go through one sorting call for all columns. In the season, the first
    // two columns hold player keys and need TeamGoalies, while the others hold keys for the season
    // lines.
    if (t.match) {
      v.row_count = static_cast<std::uint32_t>(selection->SortGameGoalieLines(v.team, key));
    } else if (c < kFixedColumns) {
      v.row_count = static_cast<std::uint32_t>(selection->TeamGoalies(v.team, key));
    } else if (c == kRecordColumn) {
      // The record column sorts by wins, losses and ties in turn, never reversed.
      v.row_count = static_cast<std::uint32_t>(selection->SortTeamGoalieLines(v.team, kRecordKeys[v.cycle_index % 3]));
      // Stepped after the key has been used, so successive rebuilds on this column sort by 37, 38,
      // 39 and then 37 again.
      v.cycle_index = (v.cycle_index + 1) % 3;
      v.reversed = false;
    } else {
      v.row_count = static_cast<std::uint32_t>(selection->SortTeamGoalieLines(v.team, key));
    }
  } else {
    const std::uint32_t c = v.skater_sort_column < t.skaters.size() ? v.skater_sort_column : 0;
    const int key = t.skaters[c].sort;
    if (t.match)
      v.row_count = static_cast<std::uint32_t>(selection->SortGameSkaterLines(v.team, key));
    else if (c < kFixedColumns)
      v.row_count = static_cast<std::uint32_t>(selection->TeamSkaters(v.team, key));
    else
      v.row_count = static_cast<std::uint32_t>(selection->SortTeamSkaterLines(v.team, key));
  }
  // The count goes to an item both tables share, so it describes the list built last.
  SetInt(kRowCountItem, v.row_count);
}

// A row's cell of a column; "" past the list or the columns, " " for an empty field so
// the column goes on to the next row.
std::string CellText(const TableScreen& t, std::uint32_t column, std::uint32_t visible_row) {
  const StatsTableView& v = t.view;
  const std::span<const TableColumn> columns = t.Columns();
  // Rows past the seven visible ones are refused here, before first_row is added.
  if (visible_row >= kVisibleRows || column >= columns.size()) return {};
  std::uint32_t row = visible_row + v.first_row;
  if (row >= v.row_count) return {};
  // The sorted list itself is not turned round; it is read from its end. With 20 rows, row 0 takes
  // entry 19 and row 19 takes entry 0.
  if (v.reversed) row = v.row_count - row - 1;
  const int list_type = v.show_goalies ? kListGoalie : kListSkater;
  const int r = static_cast<int>(row);
  std::string text;
  // Three fields of the same line make up the record, for example 59 = 20, 60 = 10 and 61 = 5 give
  // "20-10-5".
  if (v.show_goalies && !t.match && column == kRecordColumn) {
    char record[40];
    core::FormatString(record, "%d-%d-%d", FeSeasonLineCell(list_type, 59, r, nullptr),
                       FeSeasonLineCell(list_type, 60, r, nullptr), FeSeasonLineCell(list_type, 61, r, nullptr));
    text = record;
  } else if (columns[column].cell != 0) {
    (t.match ? FeMatchLineCell : FeSeasonLineCell)(list_type, columns[column].cell, r, &text);
  }
  return text.empty() ? " " : text;
}

// The item's id tells which visible column asks and the value is the visible row. The answer goes
// into the table's single cell item, so each request overwrites the one before.
void CellHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t) return;
  const int offset = item->id - t->base;
  // The same mapping as in Publish, so that a cell always belongs to the heading above it.
  const std::uint32_t column =
      offset < static_cast<int>(kFixedColumns) ? static_cast<std::uint32_t>(offset) : t->view.first_column + offset;
  SetText(t->Item(kCell), t->active ? CellText(*t, column, value).c_str() : "");
}

// The window is set back to the top left before the row and column items are set to 0, so that
// RowHandler and ColumnHandler find nothing to scroll. Publish comes last, when the view and the
// items agree.
void GoaliesHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active) return;
  t->view.show_goalies = value != 0 ? 1 : 0;
  Rebuild(*t);
  t->view.first_row = t->view.first_column = 0;
  t->view.reversed = false;
  SetInt(t->Item(kRow), 0);
  SetInt(t->Item(kColumnSel), 0);
  Publish(*t);
}

}  // namespace

// Joins place and nickname. Teams from 30 up, and a team without a nickname, show the place alone;
// a team without a place shows the nickname alone.
std::string FeTeamDisplayName(int team) {
  std::string place, nick;
  FeCellText(kListTeam, 222, team, &place);
  FeCellText(kListTeam, 226, team, &nick);
  if (team >= 30 || nick.empty()) return place;
  if (place.empty()) return nick;
  // Team 0 is the one team written with its nickname first.
  char name[80];
  if (team == 0)
    core::FormatString(name, "%s %s", nick.c_str(), place.c_str());
  else
    core::FormatString(name, "%s %s", place.c_str(), nick.c_str());
  return name;
}

namespace {

// Rebuilds the list for the new team and goes back to its first row. The kind, the sort column and
// the scrolled columns stay, so teams can be compared in the same columns.
void ShowTeam(TableScreen& t, int team) {
  t.view.team = team;
  SetText(kTeamNameItem, FeTeamDisplayName(team).c_str());
  SetInt(kTeamIndexItem, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  Rebuild(t);
  // first_row and the row item are both cleared before Publish, which subtracts one from the
  // other.
  t.view.first_row = 0;
  SetInt(t.Item(kRow), 0);
  Publish(t);
}

void TeamHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active) return;
  // Screen 29: a chooser position of the mode's teams; screen 36: 0 the away team, 1 the
  // home team of the match.
  const int team = t->match ? FeMatchTeamOfSide(value != 0 ? 1 : 0) : FeModeTeam(static_cast<int>(value));
  // FeMatchTeamOfSide gives -1 when there is no match header; the table then keeps what it shows.
  if (team < 0) return;
  ShowTeam(*t, team);
}

// The seven-row window follows the selected row.
void RowHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active) return;
  // The window moves just far enough to show the row. From first_row 0, row 9 sets first_row to 3
  // and becomes the last visible row; going up to row 2 then makes it the first. A move inside the
  // window only updates the visible place, with no need to publish again.
  StatsTableView& v = t->view;
  if (value < v.first_row) {
    v.first_row = value;
    Publish(*t);
  } else if (value < v.first_row + kVisibleRows) {
    SetInt(kVisibleRowItem, value - v.first_row);
  } else {
    v.first_row = value - (kVisibleRows - 1);
    Publish(*t);
  }
}

// The column window: the first two columns stay; the six after them scroll so the
// selected one is shown. A column the table does not have changes nothing.
void ColumnHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active || value >= t->Columns().size()) return;
  StatsTableView& v = t->view;
  const std::uint32_t before = v.first_column;
  // k is the column's place among the scrolling ones. With first_column 0, column 9 has k = 7,
  // past the six shown, so first_column becomes 9 - 7 = 2 and the column sits at visible place 7.
  if (value >= kFixedColumns) {
    const std::uint32_t k = value - kFixedColumns;
    if (k < v.first_column) v.first_column = k;
    if (k >= v.first_column + kScrollingColumns) v.first_column = value - (kFixedColumns + kScrollingColumns - 1);
  } else {
    // Selecting a fixed column scrolls the others back to their start.
    v.first_column = 0;
  }
  // Headings and cells are renewed only when the window really moved.
  if (v.first_column != before) Publish(*t);
  SetInt(kVisibleColumnItem, value >= kFixedColumns ? value - v.first_column : value);
}

void HighlightHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active) return;
  // The highlight is given as a visible place; the item receives the table column behind it.
  SetInt(kColumnItem, value < kFixedColumns ? value : value + t->view.first_column);
}

// The selected column sorts the list; the same column again turns the order round
// (the goalies' record column steps its key instead).
void SortHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active) return;
  StatsTableView& v = t->view;
  const std::uint32_t column = static_cast<std::uint32_t>(GetInt(t->Item(kColumnSel)));
  if (column >= t->Columns().size()) return;
  // A reference, because each kind remembers its own sort column and the assignment below must
  // reach the right one.
  std::uint32_t& sorted = v.show_goalies ? v.goalie_sort_column : v.skater_sort_column;
  if (column == sorted) {
    // On the goalies' record column Rebuild clears this again and steps the key instead.
    v.reversed = !v.reversed;
  } else {
    v.reversed = false;
    // Coming from another column, the record starts again with its first key.
    v.cycle_index = 0;
  }
  sorted = column;
  Rebuild(*t);
  Publish(*t);
}

// The screens' moves: 1 up, 2 down, 3 left, 4 right, 5 Enter; 6 and 7 the previous and
// next team, 8 skaters or goalies. Up from the first row gives the team line the focus:
// there Left and Right change the team and Enter switches skaters and goalies.
void MoveHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active) return;
  // Read once, before the switch, so that setting the focus item in a case does not change how the
  // same move is treated.
  const bool focus_team = GetInt(t->Item(kFocus)) != 0;
  const std::int32_t row = GetInt(t->Item(kRow)), column = GetInt(t->Item(kColumnSel));
  auto step_team = [t](int delta) {
    // A match has just two sides, so previous and next both switch to the other one.
    if (t->match) {
      SetInt(t->Item(kTeam), GetInt(t->Item(kTeam)) != 0 ? 0 : 1);
      return;
    }
    const std::int32_t count = GetInt(kTeamCountItem);
    if (count <= 0) return;
    const std::int32_t at = GetInt(t->Item(kTeam));
    // Adding count before the second remainder keeps the result from being negative: from 0 with
    // 30 teams, a step of -1 gives (-1 + 30) % 30 = 29.
    SetInt(t->Item(kTeam), static_cast<std::uint32_t>(((at + delta) % count + count) % count));
  };
  auto select_column = [t](std::int32_t c) {
    // Columns do not wrap: a step past either end is dropped.
    if (c < 0 || c >= static_cast<std::int32_t>(t->Columns().size())) return;
    SetInt(t->Item(kColumnSel), static_cast<std::uint32_t>(c));
    // Must follow the line above, because ColumnHandler works out the visible place for the newly
    // selected column.
    SetInt(t->Item(kHighlight), static_cast<std::uint32_t>(GetInt(kVisibleColumnItem)));
  };
  switch (value) {
    case 1:
      if (focus_team) return;
      if (row <= 0)
        SetInt(t->Item(kFocus), 1);
      else
        SetInt(t->Item(kRow), static_cast<std::uint32_t>(row - 1));
      return;
    case 2:
      // The first Down only gives the focus back to the list; the selected row stays where it was.
      if (focus_team)
        SetInt(t->Item(kFocus), 0);
      else if (row + 1 < static_cast<std::int32_t>(t->view.row_count))
        SetInt(t->Item(kRow), static_cast<std::uint32_t>(row + 1));
      return;
    case 3:
    case 4:
      if (focus_team)
        step_team(value == 3 ? -1 : 1);
      else
        select_column(column + (value == 3 ? -1 : 1));
      return;
    case 5:
      if (focus_team)
        SetInt(t->Item(kGoalies), t->view.show_goalies ? 0 : 1);
      else
        SetInt(t->Item(kSort), 1);
      return;
    case 6:
    case 7:
      step_team(value == 6 ? -1 : 1);
      return;
    case 8:
      // Switches the kind whichever line has the focus, unlike Enter, which does so only on the
      // team line.
      SetInt(t->Item(kGoalies), t->view.show_goalies ? 0 : 1);
      return;
    default:
      return;
  }
}

// A click on visible heading n: that column selected and sorted by.
void HeadingHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  TableScreen* t = TableOf(item);
  if (!t || !t->active || value >= kFixedColumns + kScrollingColumns) return;
  // The column is worked out before anything is set, since selecting it can scroll the window and
  // change first_column.
  const std::uint32_t column = value < kFixedColumns ? value : value + t->view.first_column;
  if (column >= t->Columns().size()) return;
  // The focus leaves the team line, so Left and Right move between columns after a click.
  SetInt(t->Item(kFocus), 0);
  SetInt(t->Item(kColumnSel), column);
  SetInt(t->Item(kHighlight), static_cast<std::uint32_t>(GetInt(kVisibleColumnItem)));
  // Comes last because SortHandler takes the column to sort by from the selected column item. A
  // second click on the same heading therefore reverses the order.
  SetInt(t->Item(kSort), 1);
}

// The comparison's rows: the match statistic of a team by row, as a number, a real with
// one decimal, "made/tried" or a time.
enum class RowKind { kInt, kReal, kPair, kTime };
// a and b are column numbers as FeMatchTeamValue takes them; b is used by kPair alone and is 0
// elsewhere.
struct ComparisonRow {
  RowKind kind;
  std::int16_t a, b;
};
// The index is the comparison's row number, so the order must match the rows on the screen. Row 3
// pairs columns 18 and 137: 2 goals on 5 power plays show as "2/5".
constexpr ComparisonRow kComparisonRows[] = {
    {RowKind::kInt, 1, 0},     {RowKind::kInt, 113, 0},   {RowKind::kReal, 36, 0},   {RowKind::kPair, 18, 137},
    {RowKind::kInt, 17, 0},    {RowKind::kInt, 22, 0},    {RowKind::kPair, 119, 120}, {RowKind::kPair, 12, 11},
    {RowKind::kReal, 13, 0},   {RowKind::kInt, 16, 0},    {RowKind::kInt, 14, 0},    {RowKind::kPair, 123, 122},
    {RowKind::kReal, 124, 0},  {RowKind::kInt, 239, 0},   {RowKind::kPair, 25, 24},  {RowKind::kPair, 27, 26},
    {RowKind::kTime, 115, 0},  {RowKind::kTime, 116, 0},
};

std::uint32_t MatchInt(int field, int team) {
  // Starts at 0 because the call leaves it unwritten for a column that is served as a real.
  std::uint32_t value = 0;
  FeStatInt(kStatMatch, kStatTeam, frontend::Column(field), static_cast<std::uint32_t>(team), &value, {});
  return value;
}

}  // namespace

std::string FeMatchComparisonText(std::uint32_t row, int team) {
  // The team must be tested before it is cast to unsigned, since -1 stands for no match.
  if (row >= std::size(kComparisonRows) || team < 0) return {};
  const ComparisonRow& r = kComparisonRows[row];
  char text[32] = "";
  switch (r.kind) {
    case RowKind::kInt:
      FeStatInt(kStatMatch, kStatTeam, frontend::Column(r.a), static_cast<std::uint32_t>(team), nullptr, text);
      break;
    case RowKind::kReal: {
      // The start value matters: for a team without a match line the provider answers with an
      // integer 0 and leaves this alone, so the text becomes "0.0".
      float value = 0.0f;
      if (FeStatReal(kStatMatch, kStatTeam, frontend::Column(r.a), static_cast<std::uint32_t>(team), &value, {}))
        FeRealText(text, value, 1);
      break;
    }
    case RowKind::kPair:
      core::FormatString(text, "%d/%d", static_cast<int>(MatchInt(r.a, team)), static_cast<int>(MatchInt(r.b, team)));
      break;
    case RowKind::kTime: {
      // Taken as seconds: 125 gives "2:05", the seconds padded to two digits.
      const int seconds = static_cast<int>(MatchInt(r.a, team));
      core::FormatString(text, "%d:%02d", seconds / 60, seconds % 60);
      break;
    }
  }
  return text;
}

namespace {

void ComparisonCell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  if (!item) return;
  // The item that was set tells the side: 28403 fills the home cell, and the other item registered
  // with this handler fills the away cell.
  const bool home = item->id == kHomeRow;
  SetText(home ? kHomeCell : kAwayCell, FeMatchComparisonText(value, FeMatchTeamOfSide(home ? 1 : 0)).c_str());
}

// 28201: the other half of the scroll pair follows.
void ScrollPair(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  const std::uint32_t rest = static_cast<std::uint32_t>(GetInt(kScrollTotal)) - value;
  // Written only when it differs, so a pair that already agrees is not set again. With a total of
  // 10, a value of 3 makes the rest 7.
  if (rest != static_cast<std::uint32_t>(GetInt(kScrollRest))) SetInt(kScrollRest, rest);
}

// The chooser position a statistics table opens on: the season's selected team, else the
// set-up's away team, among the mode's teams in a series, playoff or tournament.
std::uint32_t StartPosition() {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return 0;
  const std::uint16_t flags = setup->game_kind;
  // In a season, the team its screens show.
  if ((flags & core::kGameKindSeason) && FeSelectedTeam() >= 0)
    return static_cast<std::uint32_t>(FeIndexOfTeam(FeSelectedTeam()));
  if (flags & (0x200 | 0x800 | 0x1000)) {
    // In these modes the chooser lists only the mode's own teams, so the position is found by
    // searching them. An away team that is not among them opens the table on position 0.
    const int count = FeModeTeamCount(false);
    for (int p = 0; p < count; ++p)
      if (FeModeTeam(p) == setup->away_team) return static_cast<std::uint32_t>(p);
    return 0;
  }
  return static_cast<std::uint32_t>(FeIndexOfTeam(setup->away_team));
}

// The view is reset before the table becomes active, and active is set before the items, so
// handlers run by these settings already work on the fresh view.
void Prepare(TableScreen& t) {
  Reset(t);
  t.active = true;
  SetInt(t.Item(kFocus), 0);
  SetInt(t.Item(kRow), 0);
  SetInt(t.Item(kColumnSel), 0);
  SetInt(kGameTypeItem, static_cast<std::uint32_t>(FeGameType()));
}

}  // namespace

// Returns the live view, not a copy: a change made through it takes effect on the next cell
// request, but the list is not sorted again until Rebuild runs.
StatsTableView& TeamStatsView() { return g_team_stats.view; }
StatsTableView& MatchStatsView() { return g_match_stats.view; }

int FeMatchTeamOfSide(int side) {
  league::League* l = GetFeLeague().Records();
  auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
  const league::GameHeader* header = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
  if (!header) return -1;
  const int away = header->Get(league::GameHeader::awayTeam), home = header->Get(league::GameHeader::homeTeam);
  // When one side holds the marker, both sides answer with the real team, so neither caller has to
  // look up 60 as a team.
  if (away == kSelfMatch) return home;
  if (home == kSelfMatch) return away;
  return side != 0 ? home : away;
}

void PrepareTeamStats(FrontEndManager&) {
  Prepare(g_team_stats);
  SetInt(kTeamCountItem, static_cast<std::uint32_t>(FeModeTeamCount(false)));
  // Left in an item for EnterTeamStats to pick up.
  SetInt(kStartTeamItem, StartPosition());
}

// Setting the team item runs TeamHandler, which loads the team's list. It needs PrepareTeamStats
// first, for the start position and for the active flag without which the handler returns.
void EnterTeamStats(FrontEndManager&) { SetInt(g_team_stats.Item(kTeam), static_cast<std::uint32_t>(GetInt(kStartTeamItem))); }

void PrepareMatchStats(FrontEndManager&) { Prepare(g_match_stats); }

// 0 is the away team, so the match table opens on that side.
void EnterMatchStats(FrontEndManager&) { SetInt(g_match_stats.Item(kTeam), 0); }

void MatchComparisonPrepare(FrontEndManager&) {
  const int home = FeMatchTeamOfSide(1), away = FeMatchTeamOfSide(0);
  // Here the two shared column items carry the teams' chooser positions, home and then away,
  // instead of a column window.
  SetInt(kFirstColumnItem, static_cast<std::uint32_t>(FeIndexOfTeam(home)));
  SetInt(kVisibleColumnItem, static_cast<std::uint32_t>(FeIndexOfTeam(away)));
}

void EnterComparison(FrontEndManager&) {
  SetText(kAwayName, FeTeamDisplayName(FeMatchTeamOfSide(0)).c_str());
  SetText(kHomeName, FeTeamDisplayName(FeMatchTeamOfSide(1)).c_str());
}

// Both tables are switched off, so it does not matter which of the two screens is being left.
void LeaveStatsTable(FrontEndManager&) {
  g_team_stats.active = false;
  g_match_stats.active = false;
}

// Each table handler is registered twice, once for each table, and relies on TableOf to tell them
// apart. An item tied to one of these handlers must lie within its table's 30 ids, or the handler
// ignores it.
void RegisterStatsHandlers() {
  RegisterFeHandler(FeHandler::TeamStatsCell, CellHandler);
  RegisterFeHandler(FeHandler::TeamStatsGoalies, GoaliesHandler);
  RegisterFeHandler(FeHandler::TeamStatsTeam, TeamHandler);
  RegisterFeHandler(FeHandler::TeamStatsRow, RowHandler);
  RegisterFeHandler(FeHandler::TeamStatsColumn, ColumnHandler);
  RegisterFeHandler(FeHandler::TeamStatsHighlight, HighlightHandler);
  RegisterFeHandler(FeHandler::TeamStatsSort, SortHandler);
  RegisterFeHandler(FeHandler::TeamStatsMove, MoveHandler);
  RegisterFeHandler(FeHandler::TeamStatsHeading, HeadingHandler);
  RegisterFeHandler(FeHandler::MatchStatsCell, CellHandler);
  RegisterFeHandler(FeHandler::MatchStatsGoalies, GoaliesHandler);
  RegisterFeHandler(FeHandler::MatchStatsTeam, TeamHandler);
  RegisterFeHandler(FeHandler::MatchStatsRow, RowHandler);
  RegisterFeHandler(FeHandler::MatchStatsColumn, ColumnHandler);
  RegisterFeHandler(FeHandler::MatchStatsHighlight, HighlightHandler);
  RegisterFeHandler(FeHandler::MatchStatsSort, SortHandler);
  RegisterFeHandler(FeHandler::MatchStatsMove, MoveHandler);
  RegisterFeHandler(FeHandler::MatchStatsHeading, HeadingHandler);
  RegisterFeHandler(FeHandler::ComparisonCell, ComparisonCell);
  RegisterFeHandler(FeHandler::ScrollPair, ScrollPair);
}

}  // namespace frontend
