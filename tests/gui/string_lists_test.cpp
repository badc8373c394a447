// String lists drawing into a RecordingCanvas: stepping, paging and scrolling with and
// without the cursor, the highlight, alignment, moves, and the node-fed fill.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_data.h"
#include "gui/screen_variables.h"
#include "gui/string_lists.h"
#include "gui/visual_elements.h"
#include "platform/log.h"
#include "support/property_builder.h"
#include "support/recording_canvas.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::PropertyListBuilder;
using gui_test::TestVariableTable;
using Calls = std::vector<std::string>;

// Puts a RecordingCanvas behind the global canvas pointer, so a test can read what a list draws as
// lines of text. The fixture owns the property images and text tables as members, and they are
// destroyed only after TearDown has taken the context down.
class StringLists : public gui_test::ScreenEngineTest {
 protected:
  void SetUp() override {
    // The base goes first because it creates the context that the font resource below is added to.
    ScreenEngineTest::SetUp();
    previous_canvas = gui::g_ScreenCanvas;
    gui::g_ScreenCanvas = &canvas;
    images.Make(PropertyListBuilder().Add(10, {3, 0}).End());
    context->resources.Create(90, 0, 1, std::span(images.last()));  // font 3
  }
  void TearDown() override {
    // The context goes while the recording canvas is still installed, so a canvas call made during
    // its destruction cannot reach the previous canvas.
    ScreenEngineTest::TearDown();
    gui::g_ScreenCanvas = previous_canvas;
  }
  // A type-6 list of `count` texts "t0", "t1" ... from a text table.
  gui::TextListElement* List(std::uint16_t id, int count, PropertyListBuilder props) {
    // A deque keeps references to its elements valid when it grows at the end, so `texts` survives
    // the next emplace_back and earlier lists keep their tables.
    std::vector<std::uint8_t>& texts = storage.emplace_back();
    std::vector<std::uint8_t>& offsets = storage.emplace_back();
    for (int i = 0; i < count; ++i) {
      const std::uint32_t at = static_cast<std::uint32_t>(texts.size());
      // Offsets are four bytes, low byte first. Each text takes three bytes with its terminator,
      // so "t1" starts at 3 and is stored as 3, 0, 0, 0.
      for (int b = 0; b < 4; ++b) offsets.push_back(static_cast<std::uint8_t>(at >> (8 * b)));
      const std::string t = "t" + std::to_string(i);
      texts.insert(texts.end(), t.begin(), t.end());
      texts.push_back(0);
    }
    texts.push_back(0);
    // The table id follows the list id (list 1 uses table 501), so lists with different ids never
    // share one. The pointers are taken only now because the appends above can move the buffers.
    EXPECT_TRUE(gui::AddTextTable(static_cast<std::uint16_t>(id + 500), 0, offsets.data(),
                                  static_cast<std::uint16_t>(count), texts.data(), texts.data() + texts.size()));
    // The caller's properties come first, then the text table (107) and the font resource (105),
    // then the end header.
    images.Make(props.Add(107, {id + 500}).Add(105, {90}).End());
    return dynamic_cast<gui::TextListElement*>(context->elements.Create(id, 0, 6, std::span(images.last())));
  }

  gui_test::RecordingCanvas canvas;
  render::Canvas2D* previous_canvas = nullptr;
  gui_test::PropertyImages images;
  std::deque<std::vector<std::uint8_t>> storage;
};

TEST_F(StringLists, StepsPagesAndScrolls) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"cursor mode 1: a page moves the selection, the window follows; a scroll limits it",
       [this] {
         auto* list = List(1, 10, PropertyListBuilder().Add(109, {4}).Add(110, {1}));
         const gui::ScreenElement& element = *list;
         const std::int32_t top_edge = element.GetTop();
         auto* child = AddNode(50, 0);
         list->AddChild(child);
         // With 4 visible rows a page takes the selection from 0 to 4, and the window moves just
         // far enough to show it: rows 1 to 4.
         list->Message(gui::kMsgPageFwd);
         EXPECT_EQ(list->GetSelection(), 4);
         EXPECT_EQ(list->GetTopRow(), 1);
         // Row 6 is the last possible top (10 - 4). Selection 4 would then lie above the window,
         // so it is pulled down to 6.
         list->Message(gui::MsgSecond(6));
         EXPECT_EQ(list->GetTopRow(), 6);
         EXPECT_EQ(list->GetSelection(), 6);
         // The child receives each new selection as its message value, once for the page and once
         // for the scroll.
         EXPECT_EQ(child->received, (std::vector<std::uint32_t>{4, 6}));
         // Scrolling moves the rows, never the element's edges that hit tests read.
         EXPECT_EQ(element.GetTop(), top_edge);
       }},
      {"cursor mode 0: the window moves with the selection and stops at count - rows",
       [this] {
         auto* list = List(1, 10, PropertyListBuilder().Add(109, {4}));
         // The top row follows the selection up to 10 - 4 = 6, so eight steps give selection 8 but
         // top row 6.
         for (int i = 0; i < 8; ++i) list->Message(gui::kMsgNext);
         EXPECT_EQ(list->GetSelection(), 8);
         EXPECT_EQ(list->GetTopRow(), 6);
         // The first step reaches the last row, 9; the second has nowhere to go and must not wrap.
         list->Message(gui::kMsgNext);
         list->Message(gui::kMsgNext);
         EXPECT_EQ(list->GetSelection(), 9);
         EXPECT_EQ(list->GetTopRow(), 6);
       }},
      {"the pointer leaving removes the highlight; the next step brings it back",
       [this] {
         auto* list = List(1, 5, PropertyListBuilder().Add(109, {3}).Add(110, {1}));
         list->Message(gui::kMsgNotOver);
         EXPECT_EQ(list->highlight(), 0);
         list->Message(gui::kMsgNext);
         EXPECT_EQ(list->highlight(), 1);
         EXPECT_TRUE(list->changed());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
    // Every row builds list 1 and table 501 on screen 0, so the screen is removed before the next
    // row uses those ids again.
    context->RemoveScreen(0);
  }
}

// The highlight colour comes from entry 1 of property 119's table; rows are placed by
// the alignment; a list moved without change issues only moves.
TEST_F(StringLists, HighlightAlignmentAndMoves) {
  std::vector<std::uint8_t> colours = {0, 0, 0, 0, 0, 0, 127, 0, 200, 0, 10, 0};  // entry 1: 127, 200, 10
  ASSERT_TRUE(gui::AddDataTable(80, 0, colours.data(), 2, 6));
  // The widths differ so that centring and right alignment give each row its own x.
  canvas.text_sizes[{"t0", 3}] = {0.1f, 0.05f};
  canvas.text_sizes[{"t1", 3}] = {0.2f, 0.05f};
  // The list spans x 0.25 to 0.75. Centred, "t0" starts at 0.5 - 0.1 / 2 = 0.45 and "t1" at 0.5 -
  // 0.2 / 2 = 0.40; right-aligned, they start at 0.75 - 0.1 = 0.65 and 0.75 - 0.2 = 0.55.
  const struct {
    std::int32_t align;
    float x0, x1;
  } aligns[] = {{0, 0.25f, 0.25f}, {1, 0.45f, 0.40f}, {2, 0.65f, 0.55f}};
  std::uint16_t id = 1;
  for (const auto& a : aligns) {
    auto* list = List(id++, 3,
                      PropertyListBuilder()
                          .Add(13, {-2048, 2048})
                          .Add(104, {8})
                          .Add(111, {4096})
                          .Add(112, {2048})
                          .Add(109, {2})
                          .Add(110, {1})
                          .Add(113, {a.align})
                          .Add(119, {80}));
    // Drops whatever creation logged, so only the calls of this Refresh are examined.
    canvas.calls.clear();
    list->Refresh(0);
    std::vector<std::string> texts;
    for (const std::string& c : canvas.calls)
      if (c.rfind("DrawText", 0) == 0) texts.push_back(c);
    // Two of the three texts fit the window. This is an ASSERT because the checks below index both
    // entries.
    ASSERT_EQ(texts.size(), 2u);
    char want[64];
    // Colour parts are doubled and capped at 255: 127 gives FE, 200 gives FF and 10 gives 14. Only
    // the start of the line is compared, which leaves the draw key open.
    std::snprintf(want, sizeof want, "DrawText %.4f 0.2500 \"t0\" 00000003 FFFEFF14", a.x0);
    EXPECT_EQ(texts[0].rfind(want, 0), 0u) << texts[0];
    std::snprintf(want, sizeof want, "DrawText %.4f 0.3000 \"t1\" 00000003 FFFFFFFF", a.x1);
    EXPECT_EQ(texts[1].rfind(want, 0), 0u) << texts[1];
    // Moved only: two moves and nothing else drawn.
    const std::uint16_t pos[] = {0, 2048, 0, 0};
    list->SetProperty(13, pos, 1);
    canvas.calls.clear();
    list->Refresh(0);
    int moves = 0, draws = 0;
    for (const std::string& c : canvas.calls) {
      // Matching at position 0 selects by call name. Size queries and other calls are counted in
      // neither total.
      moves += c.rfind("Move", 0) == 0;
      draws += c.rfind("Draw", 0) == 0 || c.rfind("Remove", 0) == 0;
    }
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(draws, 0);
  }
}

// A node list asks the program row by row until an empty text; a program that never
// answers empty is stopped at 4096 rows with one warning.
TEST_F(StringLists, ANodeListFillsThroughItsVariablesAndStops) {
  auto* index = new gui::IntVariableNode(1, 0, TestVariableTable::kU16);
  context->nodes.Add(1, 0, index);
  auto* text = new gui::TextVariableNode(2, 0, TestVariableTable::kOwnedText, 20);
  context->nodes.Add(2, 0, text);
  int limit = 3;
  // Plays the program: each write of the row index is answered by setting the text for that row.
  // Other rows are ignored, so the hook's own text write cannot start it again.
  table.on_write = [&](const gui::ScreenVariable& row) {
    if (row.id != TestVariableTable::kU16) return;
    const std::string t = table.u16 < limit ? "row" + std::to_string(table.u16) : "";
    gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, t.c_str());
  };
  images.Make(PropertyListBuilder().Add(118, {1}).Add(116, {2}).Add(109, {4}).End());
  // Creation alone fills the list, since the texts are checked before any message is sent. Index 3
  // gets the empty answer that ends the fill.
  auto* list = dynamic_cast<gui::NodeListElement*>(context->elements.Create(10, 0, 8, std::span(images.last())));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->texts(), (std::vector<std::string>{"row0", "row1", "row2"}));
  // Far above the row cap, so the hook never answers with an empty text.
  limit = 1 << 20;
  platform::LogCapture log;
  list->Message(gui::kMsgRefresh);
  EXPECT_EQ(list->GetCount(), gui::NodeListElement::kMaxRows);
  EXPECT_EQ(log.CountContaining("stopped filling at 4096 rows"), 1);
  // The very first answer is now empty, which shows that a refresh replaces the old rows instead
  // of adding to them.
  limit = 0;
  list->Message(gui::kMsgRefresh);
  EXPECT_EQ(list->GetCount(), 0);
  // The hook refers to the local `limit` but is stored in the fixture's table, so it is cleared
  // before that local goes out of scope.
  table.on_write = nullptr;
}

}  // namespace
