// A compiled screen with an 800-row list that the program feeds row by row, a pad
// button that steps it, a scroll bar over it and rows that take a click: after every
// step of a script the shown rows, the selection, the bound selection variable and the
// bar's value agree.
#include <gtest/gtest.h>

#include <string>

#include "gui/pointer_nodes.h"
#include "gui/screen_engine.h"
#include "gui/string_lists.h"
#include "support/screen_fixture.h"
#include "support/scripted_input.h"

namespace {

using gui_test::TestVariableTable;

constexpr int kRows = 800;
// Object ids of list_screen.scr, in the order of its statements.
constexpr std::uint16_t kList = 5, kThumb = 12, kBar = 14;

class ListScreen : public gui_test::ScreenEngineTest {
 protected:
  // The program's side: row n of the table is "row n"; a clicked shown row selects the
  // row at that place in the window.
  void Answer(const gui::ScreenVariable& row) {
    if (row.id == TestVariableTable::kU16) {
      const std::string text = table.u16 < kRows ? "row " + std::to_string(table.u16) : "";
      gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, text.c_str());
    } else if (row.id == TestVariableTable::kS8 && list) {
      gui::ScreenEngine::SetInt(TestVariableTable::kU32, static_cast<std::uint32_t>(list->GetTopRow() + table.s8));
    }
  }

  // The list, the bar and the program's variable agree on one selection, which is shown.
  void ExpectSelection(int selection) {
    EXPECT_EQ(list->GetSelection(), selection);
    EXPECT_EQ(static_cast<int>(table.u32), selection) << "the bound selection";
    EXPECT_EQ(bar->value(), selection) << "the bar's value";
    EXPECT_EQ(bar->top(), list->GetTopRow());
    EXPECT_LE(list->GetTopRow(), selection);
    EXPECT_LT(selection, list->GetTopRow() + 10) << "the selection is among the shown rows";
    EXPECT_EQ(list->texts()[static_cast<std::size_t>(list->GetTopRow())], "row " + std::to_string(list->GetTopRow()));
  }

  gui::StringListElement* list = nullptr;
  gui::ScrollBarNode* bar = nullptr;
};

TEST_F(ListScreen, PagingDraggingSteppingAndClickingAgree) {
  table.on_write = [this](const gui::ScreenVariable& row) { Answer(row); };
  gui_test::ScriptedInput input(table, std::string(GLACIER_SCREEN_FIXTURES) + "/list_screen.bin");
  input.writes.clear();
  table.on_write = [this, &input](const gui::ScreenVariable& row) {
    input.writes.push_back(gui::FormatWrite(row));
    Answer(row);
  };
  list = dynamic_cast<gui::StringListElement*>(gui::ScreenEngine::FindObject(kList, 0));
  bar = dynamic_cast<gui::ScrollBarNode*>(gui::ScreenEngine::FindObject(kBar, 0));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(list->GetCount(), kRows);
  EXPECT_EQ(list->texts().back(), "row 799");
  EXPECT_EQ(bar->count(), kRows);
  EXPECT_EQ(bar->page_size(), 10);
  EXPECT_EQ(list->GetTopRow(), 0);

  // A click on the track below the thumb pages forward: ten rows on, the window
  // following by one.
  ASSERT_TRUE(input.Run("at 100 pointer 1 400 300\nat 120 pointer 3 400 300\nat 140 pointer 0 400 300\n", 0));
  ExpectSelection(10);
  EXPECT_EQ(list->GetTopRow(), 1);

  // The pad's button 2 steps one row.
  ASSERT_TRUE(input.Run("at 200 button 8 2 press\nat 220 button 8 2 release\n", 140));
  ExpectSelection(11);
  EXPECT_EQ(list->GetTopRow(), 2);

  // The thumb dragged 45 of the track's 180 free pixels down selects the row there
  // (about a quarter of 800); the list pages and steps to it.
  const gui::ScreenElement* thumb = dynamic_cast<gui::ScreenElement*>(gui::ScreenEngine::FindObject(kThumb, 0));
  ASSERT_NE(thumb, nullptr);
  const int thumb_x = (thumb->GetLeft() + thumb->GetRight()) / 2, thumb_y = (thumb->GetTop() + thumb->GetBottom()) / 2;
  const int px = (thumb_x + 4096) * 640 / 8192, py = (4096 - thumb_y) * 480 / 8192;
  const std::string drag = "at 300 pointer 1 " + std::to_string(px) + " " + std::to_string(py) +
                           "\nat 320 pointer 5 400 200\nat 340 pointer 5 400 245\nat 360 pointer 6 400 245\n";
  ASSERT_TRUE(input.Run(drag, 220));
  const int dragged = list->GetSelection();
  EXPECT_GT(dragged, 190);
  EXPECT_LT(dragged, 230);
  ExpectSelection(dragged);

  // A click on the fourth shown row selects it.
  const int top = list->GetTopRow();
  ASSERT_TRUE(input.Run("at 400 pointer 0 200 210\nat 420 pointer 1 200 210\nat 440 pointer 3 200 210\n", 360));
  ExpectSelection(top + 3);
  EXPECT_EQ(list->GetTopRow(), top) << "a row in the window leaves it where it is";
  table.on_write = nullptr;
}

}  // namespace
