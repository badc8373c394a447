// The window a long list shows: it follows the chosen row as little as it can, names
// the list row of each screen row, and turns a click or a step past its ends into a row.
#include <gtest/gtest.h>

#include "frontend/fe_items.h"
#include "frontend/fe_list_window.h"

namespace frontend_test {
namespace {

using frontend::FeHeadingFocus;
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

// Page Down goes to the window's last row, then a window less one row on each time, and
// the window follows; Page Up the same way back; both held on the list.
TEST(ListWindow, PagesThroughTheList) {
  struct Case {
    const char* what;
    int top, chosen, count, direction, paged;
  };
  // Ten rows on screen.
  for (const Case& c : {Case{"down to the window's last row", 0, 3, 40, 1, 9},
                        Case{"down from the last row: nine on", 0, 9, 40, 1, 18},
                        Case{"down held on the list", 25, 34, 40, 1, 39},
                        Case{"down at the list's end", 30, 39, 40, 1, 39},
                        Case{"down in a list shorter than the window", 0, 1, 4, 1, 3},
                        Case{"up to the window's first row", 12, 17, 40, -1, 12},
                        Case{"up from the first row: nine back", 12, 12, 40, -1, 3},
                        Case{"up held on the list", 0, 0, 40, -1, 0},
                        Case{"a chosen row off the list comes back on it", 0, 70, 40, -1, 0},
                        Case{"an empty list", 0, 0, 0, 1, -1}}) {
    FeListWindow window{10, c.top};
    EXPECT_EQ(window.Paged(c.chosen, c.count, c.direction), c.paged) << c.what;
  }
  // Three pages down and back up, the window following the chosen row.
  FeListWindow window{10, 0};
  int chosen = 0;
  for (int expected : {9, 18, 27}) {
    chosen = window.Paged(chosen, 40, 1);
    window.Follow(chosen, 40);
    EXPECT_EQ(chosen, expected);
  }
  EXPECT_EQ(window.top, 18);
  chosen = window.Paged(chosen, 40, -1);
  EXPECT_EQ(chosen, 18) << "the window's first row";
}

// The headings of a list reached by moves alone: Up from the first row lights the heading
// the list is sorted by, Left and Right go round the headings, accept asks for a sort and
// keeps the focus (a second accept turns the order round), Down gives the rows back;
// from any other row, and for every move but Up, the rows keep their moves.
TEST(ListWindow, HeadingsTakeTheFocusAboveTheFirstRow) {
  using R = FeHeadingFocus::Result;
  FeHeadingFocus focus{8};
  EXPECT_EQ(focus.LitValue(), 8u) << "none lit";
  struct Step {
    int move, chosen;
    R result;
    int heading;
  };
  const Step steps[] = {
      {FeHeadingFocus::kUp, 3, R::kRows, -1},       // Up on the fourth row is the rows'
      {FeHeadingFocus::kLeft, 0, R::kRows, -1},     // as are Left and Right on the first
      {FeHeadingFocus::kAccept, 0, R::kRows, -1},   // and accept (the card)
      {FeHeadingFocus::kUp, 0, R::kLit, 6},         // Up on the first: the sorted heading
      {FeHeadingFocus::kRight, 0, R::kLit, 7},      // Right to the last
      {FeHeadingFocus::kRight, 0, R::kLit, 0},      // and round to the first
      {FeHeadingFocus::kLeft, 0, R::kLit, 7},       // Left round back
      {FeHeadingFocus::kUp, 0, R::kLit, 7},         // Up on the headings stays there
      {FeHeadingFocus::kAccept, 0, R::kSort, 7},    // accept sorts by the lit heading
      {FeHeadingFocus::kAccept, 0, R::kSort, 7},    // again (the other way round)
      {FeHeadingFocus::kDown, 0, R::kLit, -1},      // Down: the rows again
      {FeHeadingFocus::kDown, 0, R::kRows, -1},     // whose next Down is their own
      {FeHeadingFocus::kUp, -1, R::kLit, 6},        // an empty list: Up reaches the headings
  };
  for (const Step& s : steps) {
    EXPECT_EQ(focus.Apply(s.move, s.chosen, 6), s.result) << s.move << " on row " << s.chosen;
    EXPECT_EQ(focus.heading, s.heading) << s.move << " on row " << s.chosen;
  }
  EXPECT_EQ(focus.LitValue(), 6u);
  // A start outside the headings lights the first.
  FeHeadingFocus other{3};
  EXPECT_EQ(other.Apply(FeHeadingFocus::kUp, 0, 9), R::kLit);
  EXPECT_EQ(other.heading, 0);
}

}  // namespace
}  // namespace frontend_test
