// The window a long list shows: it follows the chosen row as little as it can, names
// the list row of each screen row, and turns a click or a step past its ends into a row.
#include <gtest/gtest.h>

#include "frontend/fe_items.h"
#include "frontend/fe_list_window.h"

namespace frontend_test {
namespace {

using frontend::FeListWindow;

TEST(ListWindow, FollowsTheChosenRow) {
  struct Case {
    int top, chosen, count, new_top;
    bool moved;
  };
  // Ten rows on screen.
  for (const Case& c : {Case{0, 9, 30, 0, false},     // the last row shown
                        Case{0, 10, 30, 1, true},     // one past: one row on
                        Case{0, 29, 30, 20, true},    // the end: the last ten
                        Case{20, 5, 30, 5, true},     // above: it becomes the top
                        Case{25, 3, 8, 0, true},      // a shorter list: back on it
                        Case{7, 40, 30, 7, false},    // a row past the list moves nothing
                        Case{15, -1, 30, 15, false},  // nor does none
                        Case{3, 0, 0, 0, true}}) {    // an empty list shows from 0
    FeListWindow window{10, c.top};
    EXPECT_EQ(window.Follow(c.chosen, c.count), c.moved) << c.top << " " << c.chosen << " " << c.count;
    EXPECT_EQ(window.top, c.new_top) << c.top << " " << c.chosen << " " << c.count;
  }
}

TEST(ListWindow, ScreenRowsAndListRows) {
  const FeListWindow window{10, 20};
  EXPECT_EQ(window.RowAt(0, 25), 20);
  EXPECT_EQ(window.RowAt(4, 25), 24);
  EXPECT_EQ(window.RowAt(5, 25), -1) << "past the list";
  EXPECT_EQ(window.RowAt(10, 40), -1) << "past the window";
  EXPECT_EQ(window.RowAt(-1, 40), -1);
  EXPECT_EQ(window.ScreenRow(23, 25), 3);
  EXPECT_EQ(window.ScreenRow(19, 25), -1) << "above the window";
  EXPECT_EQ(window.LitValue(19, 25), frontend::kNoValue) << "no light moves";
  EXPECT_EQ(window.LitValue(20, 25), 0u);

  // A click on a shown row, an empty one, and the steps one past either end.
  EXPECT_EQ(window.Chosen(2, 40), 22);
  EXPECT_EQ(window.Chosen(7, 25), -1);
  EXPECT_EQ(window.Chosen(-1, 40), 19);
  EXPECT_EQ(window.Chosen(10, 40), 30);
  EXPECT_EQ(window.Chosen(10, 30), 29) << "held on the list";
  EXPECT_EQ((FeListWindow{10, 0}.Chosen(-1, 40)), 0);
  EXPECT_EQ(window.Chosen(11, 40), -1) << "nothing else is a step";
  EXPECT_EQ(window.Chosen(0, 0), -1);
}

}  // namespace
}  // namespace frontend_test
