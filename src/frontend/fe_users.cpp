/*
 * Drives two scrolling tables, the stored user records and the users' lines of the last match,
 * through one set of item handlers. Each handler finds its table from the item's id, changes the
 * table's view or its row and column items, and then Publish writes the headings and window
 * positions back to the screen. Prepare must come before Enter: it zeroes the view and marks the
 * table active, and most handlers ignore an inactive one. Enter then sets the page or side item,
 * whose handler fills in the rest. Selections live in screen items, while the window's first row
 * and column live in the view.
 */
#include "frontend/fe_users.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "frontend/fe_items.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_stats.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

// Both tables write to these items. kThirdValueItem differs by table: the selected column counted
// across all pages for the records, the team's index for the match users.
constexpr std::uint16_t kFirstColumnItem = 25500, kVisibleColumnItem = 25501, kCountItem = 25503,
                        kVisibleRowItem = 25505, kRowCountItem = 25506, kPageColumnsItem = 25507,
                        kThirdValueItem = 25508, kTeamNameItem = 25516;
constexpr std::uint32_t kVisibleColumns = 5;

// The records' pages: their first column and how many they hold.
constexpr std::uint32_t kPageStart[3] = {0, 18, 34}, kPageColumns[3] = {18, 16, 6};
constexpr std::uint32_t kPageNames[3] = {103311, 103312, 103313};
constexpr std::uint32_t kSideNames[2] = {103321, 103322};
// The delete question: its two lines and the two buttons.
constexpr std::uint32_t kTextDeleteLine1 = 19272772, kTextDeleteLine2 = 11364978, kTextYes = 16923955,
                        kTextNo = 18558323;

// The headings by column.
constexpr std::uint32_t kRecordHeadings[kFeUserColumns] = {
    103002, 103003, 103004, 103005, 103006, 103007, 103008, 103009, 103010, 103035, 103012, 103013, 103014, 103015,
    103016, 103017, 103018, 103019, 103002, 103022, 103205, 103215, 103300, 103221, 103206, 103207, 103009, 103301,
    103008, 103212, 103209, 103214, 103213, 103210, 103302, 103303, 103208, 103304, 103305, 103306,
};
constexpr std::uint32_t kLineHeadings[kFeUserLineColumns] = {
    103003, 103004, 103005, 103006, 103007, 103012, 103013, 103008, 103009, 103036, 103037, 103038,
    103014, 103015, 103016, 103017, 103018, 103019, 103028, 103029, 103030, 103031, 103033, 103034,
};

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// One of the two tables: its items from `base` and its shape.
struct UserTable {
  // First item id of the table; all its other items are offsets from it.
  std::uint16_t base;
  // Rows visible at once, not the number of users.
  std::uint32_t rows;
  bool records;
  UserTableView view;
  // True between Prepare and LeaveUserTable.
  bool active = false;

  std::uint16_t Item(int offset) const { return static_cast<std::uint16_t>(base + offset); }
  // The remainder keeps the index inside the three-entry arrays, since the view can be written
  // from outside through UserRecordsView.
  std::uint32_t PageStart() const { return records ? kPageStart[view.page % 3] : 0; }
  std::uint32_t Columns() const { return records ? kPageColumns[view.page % 3] : kFeUserLineColumns; }
  // Zero without a selection, so callers treat that case as an empty table.
  int Count() const {
    const FeSelection* s = GetFeSelection();
    return s ? (records ? s->UserCount() : s->UserLineCount()) : 0;
  }
};

UserTable g_records{28100, 8, true, {}};
UserTable g_lines{28500, 7, false, {}};

// Offsets from a table's base. Offset 0 is the name column and 1 to 5 the visible value columns;
// the headings take 20 to 24. The sort item of the match users, for example, is 28500 + 9 = 28509.
enum Offset { kCell = 6, kColumn = 7, kRow = 8, kSort = 9, kHeadings = 20 };
// The records' page items, the match users' side item, and each table's focus item.
constexpr std::uint16_t kPageItem = 28110, kPageNameItem = 28115, kSideItem = 28510;
// 28114 for the records and 28513 for the match users; nonzero while the line above the table has
// the focus.
std::uint16_t FocusItem(const UserTable& t) { return t.Item(t.records ? 14 : 13); }

// Each table owns 30 ids from its base, 28100-28129 and 28500-28529. This lookup lets one handler
// serve both tables.
UserTable* TableOf(const gui::ScreenVariable* item) {
  if (!item) return nullptr;
  for (UserTable* t : {&g_records, &g_lines})
    if (item->id >= t->base && item->id < t->base + 30) return t;
  return nullptr;
}

// The visible columns' headings and the windows to the screen (its lists ask again).
void Publish(UserTable& t) {
  for (std::uint32_t v = 0; v < kVisibleColumns; ++v) {
    const std::uint32_t c = t.view.first_column + v;
    std::uint32_t heading = 0;
    // Columns past the page's end get an empty heading. The records' headings are indexed across
    // all pages: page 1, first column 2, third heading is 18 + 2 + 2 = 22.
    if (c < t.Columns()) heading = t.records ? kRecordHeadings[t.PageStart() + c] : kLineHeadings[c];
    SetText(t.Item(kHeadings + static_cast<int>(v)), heading ? Text(heading) : "");
  }
  SetInt(kFirstColumnItem, t.PageStart() + t.view.first_column);
  SetInt(kVisibleRowItem, static_cast<std::uint32_t>(GetInt(t.Item(kRow))) - t.view.first_row);
  if (t.records) SetInt(kThirdValueItem, static_cast<std::uint32_t>(GetInt(t.Item(kColumn))) + t.PageStart());
}

// The row count never goes below 1, so an empty table still has a row 0 to select; kCountItem gets
// the true count.
void PublishCount(const UserTable& t) {
  const int count = t.Count();
  SetInt(kRowCountItem, static_cast<std::uint32_t>(std::max(count, 1)));
  if (t.records) SetInt(kCountItem, static_cast<std::uint32_t>(count));
}

// Answers one cell: the item's offset gives the column, the value gives the row within the window,
// and the text goes to the table's kCell item.
void Cell(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  UserTable* t = TableOf(item);
  if (!t) return;
  const int offset = item->id - t->base;
  std::string text;
  if (t->active && value < t->rows) {
    const int row = static_cast<int>(value + t->view.first_row);
    if (offset == 0) {
      text = t->records ? FeUserName(row) : FeUserLineName(row);
    } else if (row < t->Count()) {
      // Offset 1 is the first visible column: offset 3 with first_column 5 gives column 7 of the
      // page.
      const std::uint32_t column = t->view.first_column + static_cast<std::uint32_t>(offset - 1);
      if (column < t->Columns()) {
        const int absolute = static_cast<int>(t->PageStart() + column);
        (t->records ? FeUserCellText : FeUserLineCellText)(row, absolute, &text);
      }
      // A row's empty cell shows as a blank, so the column goes on to the next row.
      SetText(t->Item(kCell), text.empty() ? " " : text.c_str());
      return;
    }
  }
  // Reached by names, and with empty text by an inactive table or a row outside the window or past
  // the last user.
  SetText(t->Item(kCell), text.c_str());
}

// The five-column window follows the selected column (of the page, on the records).
void ColumnHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  UserTable* t = TableOf(item);
  if (!t || !t->active || value >= t->Columns()) return;
  UserTableView& v = t->view;
  if (value < v.first_column) v.first_column = value;
  // Moves the window just far enough to show the column last: from first column 0, selecting 7
  // gives 3, and the visible position is 4.
  if (value >= v.first_column + kVisibleColumns) v.first_column = value - (kVisibleColumns - 1);
  SetInt(kVisibleColumnItem, value - v.first_column);
  Publish(*t);
}

// The row window (8 rows on the records, 7 on the match users) follows the selected row.
void RowHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  UserTable* t = TableOf(item);
  if (!t || !t->active) return;
  UserTableView& v = t->view;
  const std::uint32_t before = v.first_row;
  if (value < v.first_row) v.first_row = value;
  if (value >= v.first_row + t->rows) v.first_row = value - (t->rows - 1);
  // Only a moved window changes the cells, so otherwise just the visible row is updated.
  if (v.first_row != before)
    Publish(*t);
  else
    SetInt(kVisibleRowItem, value - v.first_row);
}

// Sorts by the selected column. The column item counts within the page, so the records add the
// page's start: page 2, column 3 sorts by 34 + 3 = 37.
void SortHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t) {
  UserTable* t = TableOf(item);
  FeSelection* selection = GetFeSelection();
  if (!t || !t->active || !selection) return;
  const std::uint32_t column = static_cast<std::uint32_t>(GetInt(t->Item(kColumn)));
  if (column >= t->Columns()) return;
  if (t->records)
    selection->SortUsers(static_cast<int>(t->PageStart() + column));
  else
    selection->SortUserLines(static_cast<int>(column));
  PublishCount(*t);
  Publish(*t);
}

// 28110: a page of the records, from its first column.
void PageHandler(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (!g_records.active || value > 2) return;
  // The page is set before the column item, because ColumnHandler checks its value against the
  // current page's width. The selected row and row window are left alone, so the same rows stay in
  // view.
  g_records.view.page = value;
  g_records.view.first_column = 0;
  SetInt(kPageColumnsItem, kPageColumns[value]);
  SetText(kPageNameItem, Text(kPageNames[value]));
  SetInt(g_records.Item(kColumn), 0);
  Publish(g_records);
}

// Row waiting for the delete question, -1 for none. AskDelete takes no arguments, so the row is
// passed here.
int g_delete_row = -1;

// Asked at the next tick, outside the input that chose it.
void AskDelete() {
  // Taken and cleared before the question, because the message box runs input of its own while it
  // waits.
  const int row = g_delete_row;
  g_delete_row = -1;
  if (!g_FrontEndMain || !g_records.active || row < 0) return;
  if (g_FrontEndMain->MessageBox(Text(kTextDeleteLine1), Text(kTextDeleteLine2), Text(kTextYes), Text(kTextNo), 0,
                                 2) != kAnswerYes)
    return;
  if (!FeDeleteUserRow(row)) return;
  PublishCount(g_records);
  const std::int32_t rows = GetInt(kRowCountItem);
  // Deleting the last row leaves the selection past the end: row 4 of 5 becomes row 3. As the row
  // count is at least 1, an emptied table selects row 0.
  if (GetInt(g_records.Item(kRow)) >= rows) SetInt(g_records.Item(kRow), static_cast<std::uint32_t>(rows - 1));
  Publish(g_records);
}

// 28111: the selected user's records deleted, after the question.
void DeleteHandler(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  const int row = GetInt(g_records.Item(kRow));
  if (!g_records.active || row < 0 || row >= g_records.Count() || !g_FrontEndMain) return;
  g_delete_row = row;
  g_FrontEndMain->Defer(AskDelete);
}

// 28510: the users of a side of the match (0 away, 1 home).
void SideHandler(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  FeSelection* selection = GetFeSelection();
  if (!g_lines.active || !selection) return;
  const int side = value != 0 ? 1 : 0;
  g_lines.view.side = static_cast<std::uint32_t>(side);
  // Stored before the sort and count below, so both run with the new side in place.
  GetFeViewFlags().user_side = side;
  const int team = FeMatchTeamOfSide(side);
  SetText(kTeamNameItem, team >= 0 ? FeTeamDisplayName(team).c_str() : Text(kSideNames[side]));
  SetInt(kThirdValueItem, static_cast<std::uint32_t>(FeIndexOfTeam(team)));
  // A new side keeps the order: sorted by the same column without turning it round.
  const std::int32_t column = GetInt(g_lines.Item(kColumn));
  GetFeViewFlags().user_lines_reversed = false;
  // Sorting by -1 first clears the remembered column, so the next sort is not taken as a repeat
  // that turns the order round.
  selection->SortUserLines(-1);
  selection->SortUserLines(column >= 0 && column < kFeUserLineColumns ? column : 0);
  PublishCount(g_lines);
  // Rows return to the top for the new side, while the selected column and its window stay.
  g_lines.view.first_row = 0;
  SetInt(g_lines.Item(kRow), 0);
  Publish(g_lines);
}

// The moves: 1 up, 2 down, 3 left, 4 right, 5 Enter (sort), 6 and 7 the previous and next
// page or side, 9 delete (the records). Up from the first row gives the line above the
// table the focus, where Left and Right change the page or side.
void MoveHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  UserTable* t = TableOf(item);
  if (!t || !t->active) return;
  const bool focus = GetInt(FocusItem(*t)) != 0;
  const std::int32_t row = GetInt(t->Item(kRow)), column = GetInt(t->Item(kColumn));
  // Pages wrap: from page 0, -1 gives (0 - 1 + 3) % 3 = 2. With two sides, either direction is the
  // other side.
  auto step = [t](int delta) {
    if (t->records)
      SetInt(kPageItem, static_cast<std::uint32_t>((static_cast<int>(t->view.page) + delta + 3) % 3));
    else
      SetInt(kSideItem, t->view.side ? 0 : 1);
  };
  switch (value) {
    case 1:
      if (focus) return;
      if (row <= 0)
        SetInt(FocusItem(*t), 1);
      else
        SetInt(t->Item(kRow), static_cast<std::uint32_t>(row - 1));
      return;
    case 2:
      if (focus)
        SetInt(FocusItem(*t), 0);
      else if (row + 1 < t->Count())
        SetInt(t->Item(kRow), static_cast<std::uint32_t>(row + 1));
      return;
    case 3:
    case 4:
      if (focus) {
        step(value == 3 ? -1 : 1);
      } else {
        const std::int32_t next = column + (value == 3 ? -1 : 1);
        if (next >= 0 && next < static_cast<std::int32_t>(t->Columns())) SetInt(t->Item(kColumn), static_cast<std::uint32_t>(next));
      }
      return;
    case 5:
      if (!focus) SetInt(t->Item(kSort), 1);
      return;
    case 6:
    case 7:
      step(value == 6 ? -1 : 1);
      return;
    case 9:
      if (t->records) SetInt(t->Item(11), 1);
      return;
    default:
      return;
  }
}

// Sorts by a visible heading, 0 to 4, converted to a page column: first column 3 and heading 2
// select column 5. The column item must be written before the sort item, because SortHandler reads
// it.
void HeadingHandler(gui::ScreenVariableTable*, gui::ScreenVariable* item, std::uint32_t value) {
  UserTable* t = TableOf(item);
  if (!t || !t->active || value >= kVisibleColumns) return;
  const std::uint32_t column = t->view.first_column + value;
  if (column >= t->Columns()) return;
  SetInt(FocusItem(*t), 0);
  SetInt(t->Item(kColumn), column);
  SetInt(t->Item(kSort), 1);
}

void Prepare(UserTable& t) {
  t.view = UserTableView{};
  // Set before the items are written, since the row and column handlers skip an inactive table.
  t.active = true;
  SetInt(FocusItem(t), 0);
  SetInt(t.Item(kRow), 0);
  SetInt(t.Item(kColumn), 0);
}

}  // namespace

// A reference to the live state: writing through it does not update the screen until something
// publishes.
UserTableView& UserRecordsView() { return g_records.view; }
UserTableView& MatchUsersView() { return g_lines.view; }

void PrepareUserRecords(FrontEndManager&) {
  Prepare(g_records);
  GetFeViewFlags().users_reversed = false;
  if (FeSelection* selection = GetFeSelection()) {
    // The -1 sort drops the column left from an earlier visit, so the table opens in column 0's
    // unreversed order.
    selection->SortUsers(-1);
    selection->SortUsers(0);
  }
  PublishCount(g_records);
}

void EnterUserRecords(FrontEndManager&) { SetInt(kPageItem, 0); }

// Needs no sort or count here: SideHandler does both when EnterMatchUsers sets the side.
void PrepareMatchUsers(FrontEndManager&) {
  Prepare(g_lines);
  GetFeViewFlags().user_lines_reversed = false;
}

void EnterMatchUsers(FrontEndManager&) { SetInt(kSideItem, 0); }

// Serves both screens, so it switches off both tables; their cells then answer empty text.
void LeaveUserTable(FrontEndManager&) {
  g_records.active = false;
  g_lines.active = false;
}

void RegisterUserHandlers() {
  RegisterFeHandler(FeHandler::UserRecordsCell, Cell);
  RegisterFeHandler(FeHandler::UserRecordsColumn, ColumnHandler);
  RegisterFeHandler(FeHandler::UserRecordsRow, RowHandler);
  RegisterFeHandler(FeHandler::UserRecordsSort, SortHandler);
  RegisterFeHandler(FeHandler::UserRecordsPage, PageHandler);
  RegisterFeHandler(FeHandler::UserRecordsDelete, DeleteHandler);
  RegisterFeHandler(FeHandler::UserRecordsMove, MoveHandler);
  RegisterFeHandler(FeHandler::UserRecordsHeading, HeadingHandler);
  RegisterFeHandler(FeHandler::MatchUsersCell, Cell);
  RegisterFeHandler(FeHandler::MatchUsersColumn, ColumnHandler);
  RegisterFeHandler(FeHandler::MatchUsersRow, RowHandler);
  RegisterFeHandler(FeHandler::MatchUsersSort, SortHandler);
  RegisterFeHandler(FeHandler::MatchUsersSide, SideHandler);
  RegisterFeHandler(FeHandler::MatchUsersMove, MoveHandler);
  RegisterFeHandler(FeHandler::MatchUsersHeading, HeadingHandler);
}

}  // namespace frontend
