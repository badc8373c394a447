// Pointer input nodes over box elements (centre-anchored, in design units), driven by
// pointer events on the engine clock; the cursor hook is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "gui/pointer_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_container.h"
#include "platform/log.h"
#include "support/property_builder.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::PropertyListBuilder;
using gui_test::RecordingNode;
using Messages = std::vector<std::uint32_t>;

enum : std::uint8_t { kIdle = 0, kPressed = 1, kClicked = 3, kDragging = 5, kDragEnded = 6 };

// A list the scroll bar reads: a selection kept visible in a window of rows.
class FakeList : public RecordingNode, public gui::ScreenListView {
 public:
  FakeList(std::int32_t count, std::int32_t rows) : count(count), rows(rows) {}
  std::int32_t ListCount() const override { return count; }
  std::int32_t ListRows() const override { return rows; }
  std::int32_t ListTop() const override { return top; }
  std::int32_t ListSelection() const override { return selection; }
  void ListMessage(std::uint32_t m) override {
    ++messages;
    if (m == gui::kMsgNext) selection += 1;
    if (m == gui::kMsgPrev) selection -= 1;
    if (m == gui::kMsgPageFwd) selection += rows;
    if (m == gui::kMsgPageBack) selection -= rows;
    selection = std::clamp(selection, 0, reach - 1);
    if (selection < top) top = selection;
    if (selection >= top + rows) top = selection - rows + 1;
  }
  std::int32_t count, rows, top = 0, selection = 0;
  std::int32_t reach = 1 << 30;  // entries past this cannot be reached
  int messages = 0;
};

class PointerNodes : public gui_test::ScreenEngineTest {
 protected:
  void SetUp() override {
    ScreenEngineTest::SetUp();
    app = std::make_unique<gui::ScreenApp>(0, 0, 640, 480, &table);
    gui::g_ScreenApp = app.get();
    previous_hook = gui::ScreenEngine::SetCursorHook([this](const gui::ScreenCursorClip& c) { clips.push_back(c); });
  }
  void TearDown() override {
    gui::ScreenEngine::SetCursorHook(std::move(previous_hook));
    gui::g_ScreenApp = nullptr;
    ScreenEngineTest::TearDown();
  }

  // A centre-anchored box in design units.
  gui::BoxElement* Box(std::uint16_t id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       std::uint16_t screen = 0) {
    images.Make(PropertyListBuilder()
                    .Add(gui::kPropPosition, {x, y})
                    .Add(gui::kPropHidden, {0})
                    .Add(111, {w})
                    .Add(112, {h})
                    .End());
    return dynamic_cast<gui::BoxElement*>(context->elements.Create(id, screen, 5, std::span(images.last())));
  }
  template <typename T, typename... Args>
  T* Add(std::uint16_t id, Args... args) {
    auto* node = new T(id, std::uint16_t{0}, args...);
    context->nodes.Add(id, 0, node);
    return node;
  }
  RecordingNode* Child(gui::ScreenNode* parent, std::uint16_t id) {
    RecordingNode* child = AddNode(id, 0);
    parent->AddChild(child);
    return child;
  }
  static void Event(gui::InputNode* node, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t px = 0x7FFF,
                    std::int32_t py = 0x7FFF) {
    node->PointerEvent(0, state, x, y, px == 0x7FFF ? x : px, py == 0x7FFF ? y : py);
  }
  void Step(std::uint32_t ms) { gui::ScreenEngine::SetTime(context->timers.now() + ms); }

  std::unique_ptr<gui::ScreenApp> app;
  gui_test::PropertyImages images;
  std::vector<gui::ScreenCursorClip> clips;
  gui::ScreenCursorHook previous_hook;
};

TEST_F(PointerNodes, EdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a button node with mask 0x000C sends hover and click only",
       [this] {
         Box(1, 0, 0, 1000, 1000);
         auto* button =
             Add<gui::ButtonNode>(2, std::uint16_t{0x000C}, std::uint16_t{1}, std::uint16_t{0}, std::uint16_t{0});
         auto* a = Child(button, 10);
         Event(button, kIdle, 0, 0);
         Event(button, kPressed, 0, 0);
         Event(button, kClicked, 0, 0);
         Event(button, kIdle, 2000, 0);
         Event(button, kIdle, 500, 0);  // on the edge: outside (strict)
         EXPECT_EQ(a->received, (Messages{2, 3}));
       }},
      {"a held button node clicks after its delay and then faster and faster",
       [this] {
         Box(1, 0, 0, 1000, 1000);
         auto* button =
             Add<gui::ButtonNode>(2, std::uint16_t{0x0008}, std::uint16_t{1}, std::uint16_t{500}, std::uint16_t{200});
         auto* a = Child(button, 10);
         std::vector<std::uint32_t> at;
         gui::ScreenEngine::SetTime(1000);
         a->on_message = [&, this](std::uint32_t) { at.push_back(context->timers.now() - 1000); };
         Event(button, kIdle, 0, 0);
         for (int i = 0; i < 180; ++i) {
           Step(10);
           Event(button, kPressed, 0, 0);
         }
         EXPECT_EQ(at, (std::vector<std::uint32_t>{500, 700, 900, 1100, 1260, 1420, 1580, 1710}));
       }},
      {"a 3 x 4 grid clicked at its right edge reports the last column",
       [this] {
         Box(1, 0, 0, 1200, 900);
         auto* grid = Add<gui::GridNode>(2, std::uint16_t{1}, 3u, 4u);
         auto* a = Child(grid, 10);
         Event(grid, kClicked, 600, 0);
         Event(grid, kIdle, -600, 450);  // the top-left corner: inclusive
         EXPECT_EQ(a->received, (Messages{7, gui::MsgSecond(7), 0}));
       }},
      {"a pointer resting where it was as the screen came selects nothing until it moves",
       [this] {
         Box(1, 0, 0, 1200, 900);
         auto* grid = Add<gui::GridNode>(2, std::uint16_t{1}, 3u, 1u);
         auto* a = Child(grid, 10);
         Event(grid, kIdle, 0, 0);
         Event(grid, kIdle, 0, 0);
         grid->Message(gui::kMsgRefresh);
         EXPECT_EQ(a->received, (Messages{gui::kMsgNotOver})) << "the keyboard's row stands";
         Event(grid, kIdle, 0, 10);
         EXPECT_EQ(a->received.back(), 1u) << "moved: the row under it";
       }},
      {"a grid of 0 rows or 0 columns ignores every event",
       [this] {
         Box(1, 0, 0, 1200, 900);
         auto* rows0 = Add<gui::GridNode>(2, std::uint16_t{1}, 0u, 4u);
         auto* cols0 = Add<gui::GridNode>(3, std::uint16_t{1}, 3u, 0u);
         auto* a = Child(rows0, 10);
         auto* b = Child(cols0, 11);
         for (auto* grid : {rows0, cols0}) {
           Event(grid, kClicked, 0, 0);
           Event(grid, kClicked, 5000, 0);
         }
         EXPECT_TRUE(a->received.empty());
         EXPECT_TRUE(b->received.empty());
       }},
      {"overlapping items report the first in table order",
       [this] {
         Box(1, 0, 0, 200, 200);
         Box(2, 50, 0, 200, 200);
         auto* hit = Add<gui::ItemHitNode>(3, std::vector<std::uint16_t>{2, 99, 1});
         auto* a = Child(hit, 10);
         Event(hit, kIdle, 60, 0);
         Event(hit, kIdle, -90, 0);
         Event(hit, kIdle, 3000, 0);
         Event(hit, kClicked, 3000, 0);
         EXPECT_EQ(a->received, (Messages{0, 2, gui::kMsgNotOver, gui::kMsgReleasedOutside}));
       }},
      {"a tooltip near the bottom-right corner shows above and left of the pointer",
       [this] {
         Box(1, 3800, -3800, 600, 600);
         auto* tip = Box(2, 0, 0, 1000, 400);
         auto* tooltip = Add<gui::TooltipNode>(3, std::uint16_t{1}, std::uint16_t{2});
         EXPECT_EQ(tip->hidden(), 1);
         gui::ScreenEngine::SetTime(1000);
         for (int i = 0; i < 80; ++i) {
           Event(tooltip, kIdle, 4000, -4000);
           Step(10);
         }
         EXPECT_EQ(tip->hidden(), 0);
         EXPECT_EQ(tip->GetRight(), 4000);
         EXPECT_EQ(tip->GetBottom(), -4000);
         for (int i = 0; i < 600; ++i) {
           Event(tooltip, kIdle, 4000, -4000);
           Step(10);
         }
         EXPECT_EQ(tip->hidden(), 1);  // shown for six seconds
       }},
      {"a scroll bar of one entry keeps its thumb at the start and value 0",
       [this] {
         Box(1, 0, -600, 100, 100);
         Box(2, 0, 600, 100, 100);
         auto* thumb = Box(3, 0, 0, 100, 200);
         Box(4, 0, 0, 100, 1000);
         const gui::ScrollBarNode::Layout layout{1, 2, 3, 4, gui::kNoObjectId, gui::kNoObjectId, 1, 3, 1, 0, 0, 0};
         auto* bar = Add<gui::ScrollBarNode>(5, layout);
         bar->Message(gui::kMsgNext);
         bar->Message(7);
         EXPECT_EQ(bar->value(), 0);
         EXPECT_EQ(thumb->GetTop(), 500);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
    context->RemoveScreen(gui::ScreenTimerList::kAllScreens);
    EXPECT_TRUE(context->input_nodes.empty());
  }
}

// The mended divisions and walks: a thumb as long as its track, a grid narrower than its
// columns, a page of 0 rows and a list that cannot reach the value.
TEST_F(PointerNodes, DivisionsAndWalksThatCouldNotEnd) {
  Box(1, 0, -600, 100, 100);
  Box(2, 0, 600, 100, 100);
  Box(3, 0, 0, 100, 1000);  // thumb as long as the track
  Box(4, 0, 0, 100, 1000);
  const gui::ScrollBarNode::Layout full{1, 2, 3, 4, gui::kNoObjectId, gui::kNoObjectId, 10, 0, 1, 0, 0, 0};
  auto* bar = Add<gui::ScrollBarNode>(5, full);
  EXPECT_EQ(bar->ValueAt(0), 0);
  EXPECT_TRUE(bar->SetValue(7));  // page 0 counts as one row
  EXPECT_EQ(bar->top(), 7);

  Box(6, 0, 0, 2, 100);  // 2 units wide, 4 columns: cells by exact arithmetic
  auto* grid = Add<gui::GridNode>(7, std::uint16_t{6}, 1u, 4u);
  auto* a = Child(grid, 20);
  Event(grid, kIdle, 500, 0);  // outside: the pointer has come in from elsewhere
  for (std::int32_t x : {-1, 0, 1}) Event(grid, kIdle, x, 0);
  EXPECT_EQ(a->received, (Messages{0, 2, 3}));
  Box(8, 0, 0, 0, 100);  // no width at all
  auto* flat = Add<gui::GridNode>(9, std::uint16_t{8}, 1u, 4u);
  auto* b = Child(flat, 21);
  Event(flat, kClicked, 0, 0);
  EXPECT_TRUE(b->received.empty());

  auto* list = new FakeList(50, 5);
  list->reach = 10;  // the list stops at entry 9
  context->nodes.Add(30, 0, list);
  Box(31, 0, 0, 100, 200);
  const gui::ScrollBarNode::Layout listed{1, 2, 31, 4, 30, gui::kNoObjectId, 0, 0, 1, 0, 0, 0};
  auto* listed_bar = Add<gui::ScrollBarNode>(32, listed);
  listed_bar->Message(40);
  EXPECT_EQ(list->selection, 9);
  EXPECT_EQ(listed_bar->value(), 9);
  EXPECT_LE(list->messages, 51);
}

// A drag confines the cursor to where the element stays inside its bounds, in display
// pixels, moves the element within them, and frees the cursor on release.
TEST_F(PointerNodes, ADragConfinesTheCursorAndReleaseFreesIt) {
  app->SetDisplaySize(1280, 960);
  Box(1, 0, 0, 4096, 4096);  // bounds: -2048 .. 2048
  auto* dragged = Box(2, 0, 0, 1024, 1024);
  auto* drag = Add<gui::DragNode>(3, std::uint16_t{1}, std::uint16_t{2});
  auto* a = Child(drag, 10);
  Event(drag, kPressed, 100, 100);
  Event(drag, kDragging, 100, 100);  // the grip: 100 units right of and above the centre
  Event(drag, kDragging, 200, 100, 100, 100);
  ASSERT_EQ(clips.size(), 1u);
  // Pointer range: x from -2048 + 512 + 100 to 2048 - 512 + 100, y likewise; in display
  // pixels of a 1280 x 960 display over the 640 x 480 design.
  EXPECT_FALSE(clips[0].release);
  EXPECT_EQ(clips[0].left, app->DesignToDisplayX(app->UnitsToPixelX(-1436)));
  EXPECT_EQ(clips[0].right, app->DesignToDisplayX(app->UnitsToPixelX(1636)));
  EXPECT_EQ(clips[0].top, app->DesignToDisplayY(app->UnitsToPixelY(1636)));
  EXPECT_EQ(clips[0].bottom, app->DesignToDisplayY(app->UnitsToPixelY(-1436)));
  EXPECT_EQ(clips[0].left, 2 * 320 - 2 * 112);
  EXPECT_EQ(dragged->GetX(), 100);
  Event(drag, kDragging, 5000, 100, 100, 100);  // held at the bounds
  EXPECT_EQ(dragged->GetRight(), 2048);
  Event(drag, kDragEnded, 5000, 100, 100, 100);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_TRUE(clips[1].release);
  EXPECT_EQ(a->received, (Messages{gui::kMsgActivate, gui::kMsgDeactivate}));
}

// PointerInput converts display pixels to units and reaches only the layer's nodes
// (-1: all), newest first.
TEST_F(PointerNodes, PointerInputReachesTheLayersNodes) {
  app->SetDisplaySize(1280, 960);
  std::vector<int> order;
  for (std::uint16_t screen : {0, 1}) {
    Box(1, 0, 0, 1000, 1000, screen);
    auto* button = new gui::ButtonNode(2, screen, 0xFFFF, 1, 0, 0);
    context->nodes.Add(2, screen, button);
    auto* a = new RecordingNode;
    context->nodes.Add(10, screen, a);
    button->AddChild(a);
    a->on_message = [&order, screen](std::uint32_t m) { order.push_back(screen * 100 + static_cast<int>(m)); };
  }
  // Display (640, 480) is design (320, 240), the centre: inside both boxes.
  gui::ScreenEngine::PointerInput(0, kIdle, 640, 480, 640, 480, 0);
  EXPECT_EQ(order, (std::vector<int>{2}));
  gui::ScreenEngine::PointerInput(0, kPressed, 640, 480, 640, 480, -1);
  EXPECT_EQ(order, (std::vector<int>{2, 101, 1}));
  // Display (1270, 480) is units 4032 across: outside.
  gui::ScreenEngine::PointerInput(0, kIdle, 1270, 480, 1270, 480, 1);
  EXPECT_EQ(order, (std::vector<int>{2, 101, 1, 100}));
}

// The wheel through WheelInput reaches the grids of the layer whose element is under the
// pointer: a PREV for each notch up, a NEXT for each notch down, a long spin cut short;
// a grid elsewhere, an inactive grid and the other nodes send nothing, and no cell.
TEST_F(PointerNodes, TheWheelOverAGridStepsItsList) {
  app->SetDisplaySize(1280, 960);
  Box(1, 0, 0, 1000, 1000);
  Box(2, 3000, 0, 500, 500);
  auto* under = Add<gui::GridNode>(3, std::uint16_t{1}, 4u, 1u);
  auto* elsewhere = Add<gui::GridNode>(4, std::uint16_t{2}, 4u, 1u);
  auto* button = Add<gui::ButtonNode>(5, std::uint16_t{0xFFFF}, std::uint16_t{1}, std::uint16_t{0}, std::uint16_t{0});
  auto* a = Child(under, 10);
  auto* b = Child(elsewhere, 11);
  auto* c = Child(button, 12);
  // Display (640, 480) is the design's centre, inside box 1 alone.
  gui::ScreenEngine::WheelInput(2, 640, 480, 0);
  gui::ScreenEngine::WheelInput(-1, 640, 480, 0);
  gui::ScreenEngine::WheelInput(1, 640, 480, 1);  // another layer's
  EXPECT_EQ(a->received, (Messages{gui::kMsgPrev, gui::kMsgPrev, gui::kMsgNext}));
  a->received.clear();
  gui::ScreenEngine::WheelInput(-1000, 640, 480, -1);
  EXPECT_EQ(a->received, Messages(gui::GridNode::kMaxWheelSteps, gui::kMsgNext));
  a->received.clear();
  under->Message(gui::kMsgDeactivate);
  gui::ScreenEngine::WheelInput(1, 640, 480, 0);
  EXPECT_TRUE(a->received.empty());
  EXPECT_TRUE(b->received.empty());
  EXPECT_TRUE(c->received.empty());
}

// A vertical scroll bar over a list: arrows step, the track pages, and a dragged thumb
// sets the value live or on release.
TEST_F(PointerNodes, AScrollBarOverAListPagesStepsAndFollowsItsThumb) {
  for (bool live : {true, false}) {
    SCOPED_TRACE(live ? "live" : "on release");
    auto* list = new FakeList(21, 5);
    context->nodes.Add(30, 0, list);
    auto* forward = Box(1, 0, -600, 100, 100);
    Box(2, 0, 600, 100, 100);
    auto* thumb = Box(3, 0, 400, 100, 200);
    Box(4, 0, 0, 100, 1000);
    const gui::ScrollBarNode::Layout layout{
        1, 2, 3, 4, 30, gui::kNoObjectId, 0, 0, 1, live ? std::uint8_t{1} : std::uint8_t{0}, 0, 0};
    auto* bar = Add<gui::ScrollBarNode>(5, layout);
    auto* a = Child(bar, 10);
    EXPECT_EQ(bar->count(), 21);
    EXPECT_EQ(bar->page_size(), 5);
    // The forward arrow: pressed, then clicked.
    Event(bar, kPressed, 0, -600);
    Event(bar, kClicked, 0, -600);
    EXPECT_EQ(list->selection, 1);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(a->received, (Messages{1, gui::MsgSecond(1)}));
    // The track below the thumb: a page forward.
    Event(bar, kClicked, 0, -400);
    EXPECT_EQ(list->selection, 6);
    EXPECT_EQ(bar->value(), 6);
    EXPECT_EQ(thumb->GetTop(), 500 - 6 * 800 / 20);
    // Drag the thumb to the bottom of the track.
    const std::int32_t grab = thumb->GetY();
    Event(bar, kPressed, 0, grab);
    Event(bar, kDragging, 0, grab - 300, 0, grab);
    ASSERT_FALSE(clips.empty());
    EXPECT_FALSE(clips.back().release);
    Event(bar, kDragging, 0, -2000, 0, grab);
    EXPECT_EQ(thumb->GetBottom(), -500);
    EXPECT_EQ(bar->value(), live ? 20 : 6);
    Event(bar, kDragEnded, 0, -2000, 0, grab);
    EXPECT_TRUE(clips.back().release);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(list->selection, 20);
    EXPECT_EQ(thumb->GetBottom(), -500);
    (void)forward;
    context->RemoveScreen(gui::ScreenTimerList::kAllScreens);
    clips.clear();
  }
}

}  // namespace
