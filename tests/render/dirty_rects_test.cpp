// The dirty-rectangle list: how rectangles merge into a buffer, the order they come out
// and how a change reaches both pages of a flipped display.
#include "render/dirty_rect_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace render {
namespace {

// Empties the list's current buffer by calling Next until it returns false, keeping the rectangles
// in the order they come out. The width and height go to Next on each call, so clipping to the
// display shows in the result.
std::vector<DirtyRect> Drain(DirtyRectList& list, int width = 640, int height = 480) {
  std::vector<DirtyRect> out;
  DirtyRect r;
  while (list.Next(width, height, &r)) out.push_back(r);
  return out;
}

// A list whose two starting full buffers have been drawn.
DirtyRectList Drawn() {
  DirtyRectList list;
  // Each pass empties one buffer and swaps to the other, so two passes are needed before neither
  // holds its starting full-screen rectangle.
  for (int present = 0; present < 2; ++present) {
    Drain(list);
    list.Swap();
  }
  return list;
}

struct AddCase {
  const char* name;
  std::vector<DirtyRect> added;
  std::vector<DirtyRect> drawn;  // what the next present gets, in order
};

TEST(DirtyRects, AddNextAndSwap) {
  const DirtyRect kScreen{0, 0, 639, 479};
  std::vector<DirtyRect> seventeen;
  // Edges are inclusive, so these are 3-pixel squares with 27 clear pixels between them. The last
  // one ends at x = 482, still on the display, so clipping plays no part in the result.
  for (int i = 0; i < 17; ++i) seventeen.push_back({i * 30, 0, i * 30 + 2, 2});
  // In the near case each rectangle covers 10 x 10 = 100 pixels and their box 22 x 10 = 220, which
  // wastes 20, far below 200. The first two far rectangles would need a 110 x 110 box.
  const AddCase cases[] = {
      {"the whole display, one pixel wider, is clipped to it", {{-1, -1, 641, 481}}, {kScreen}},
      {"seventeen disjoint rectangles make the buffer full", seventeen, {kScreen}},
      {"a rectangle inside a dirty one adds nothing", {{10, 10, 50, 50}, {20, 20, 30, 30}}, {{10, 10, 50, 50}}},
      {"a rectangle around a dirty one replaces it", {{20, 20, 30, 30}, {10, 10, 50, 50}}, {{10, 10, 50, 50}}},
      {"an overlapping rectangle grows the first it overlaps",
       {{10, 10, 50, 50}, {40, 40, 80, 60}},
       {{10, 10, 80, 60}}},
      {"near rectangles merge when the box wastes less than the two areas again",
       {{0, 0, 9, 9}, {12, 0, 21, 9}},
       {{0, 0, 21, 9}}},
      {"far rectangles stay apart and come out last first",
       {{0, 0, 9, 9}, {100, 100, 109, 109}, {300, 0, 309, 9}},
       {{300, 0, 309, 9}, {100, 100, 109, 109}, {0, 0, 9, 9}}},
      {"a rectangle reaching off the display is clipped", {{600, 470, 700, 500}}, {{600, 470, 639, 479}}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    DirtyRectList list = Drawn();
    for (const DirtyRect& r : c.added) list.AddRect(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(Drain(list), c.drawn);
  }
}

TEST(DirtyRects, NewListRepaintsTwiceAndAChangeReachesBothPages) {
  DirtyRectList list;
  const std::vector<DirtyRect> whole{{0, 0, 639, 479}};
  EXPECT_EQ(Drain(list), whole);
  list.Swap();
  EXPECT_EQ(Drain(list), whole);
  list.Swap();
  EXPECT_TRUE(Drain(list).empty());
  list.Swap();

  list.AddRect(5, 5, 9, 9);
  const std::vector<DirtyRect> change{{5, 5, 9, 9}};
  for (int present = 0; present < 3; ++present) {
    SCOPED_TRACE(present);
    // The change comes out on presents 0 and 1, once for each page, and present 2 must find
    // nothing left.
    EXPECT_EQ(Drain(list), present < 2 ? change : std::vector<DirtyRect>{});
    list.Swap();
  }
}

TEST(DirtyRects, MarkAllFillsBothBuffersAndAFullBufferTakesNoMore) {
  DirtyRectList list = Drawn();
  list.MarkAll();
  list.AddRect(1, 1, 2, 2);
  EXPECT_TRUE(list.current().full);
  // The count stays at 1 because the later AddRect leaves the full buffer as it was.
  EXPECT_EQ(list.current().count, 1u);
  EXPECT_TRUE(list.other().full);
}

}  // namespace
}  // namespace render
