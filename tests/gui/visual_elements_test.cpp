// Text, image, pointer, rectangle and colour elements drawing into a RecordingCanvas:
// the draw protocol, the construction sources, data messages and the colour words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "gui/language_text.h"
#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_data.h"
#include "gui/screen_frame.h"
#include "gui/string_lists.h"
#include "gui/visual_elements.h"
#include "support/data_root.h"
#include "support/language_file.h"
#include "support/property_builder.h"
#include "support/recording_canvas.h"
#include "support/scratch_dir.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::PropertyListBuilder;
using gui_test::TestVariableTable;
using Calls = std::vector<std::string>;

class VisualElements : public gui_test::ScreenEngineTest {
 protected:
  void SetUp() override {
    ScreenEngineTest::SetUp();
    previous_canvas = gui::g_ScreenCanvas;
    gui::g_ScreenCanvas = &canvas;
  }
  void TearDown() override {
    ScreenEngineTest::TearDown();  // elements remove their entries while the canvas is still set
    gui::g_ScreenCanvas = previous_canvas;
  }
  template <typename T>
  T* Make(std::uint16_t id, std::uint16_t type, const PropertyListBuilder& props) {
    images.Make(props);
    return dynamic_cast<T*>(context->elements.Create(id, 0, type, std::span(images.last())));
  }
  // The canvas calls of one draw pass over the element (sizes queries left out).
  Calls Draw(gui::ScreenContainer* element) {
    canvas.calls.clear();
    element->Refresh(0);
    Calls out;
    for (const std::string& c : canvas.calls)
      if (c.rfind("Get", 0) != 0) out.push_back(c);
    return out;
  }

  gui_test::RecordingCanvas canvas;
  render::Canvas2D* previous_canvas = nullptr;
  gui_test::PropertyImages images;
};

// Hidden removes the entry, showing draws it anew under the same key, a move only moves.
TEST_F(VisualElements, TheDrawProtocol) {
  auto* rect = Make<gui::RectElement>(
      1, 16,
      PropertyListBuilder().Add(13, {0, 0}).Add(12, {0}).Add(111, {4096}).Add(112, {2048}).Add(19, {127, 0, 0}).End());
  ASSERT_NE(rect, nullptr);
  const std::uint32_t key = rect->MakeKey(0);
  char k[16];
  std::snprintf(k, sizeof k, "%08X", key);
  Calls first = Draw(rect);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], std::string("DrawQuad 0.2500 0.3750 0.5000 0.2500 FFFE0000 FFFE0000 FFFE0000 FFFE0000 ") + k);
  EXPECT_EQ(first[1].rfind(std::string("SetDepth ") + k, 0), 0u);
  EXPECT_TRUE(Draw(rect).empty());  // nothing changed
  const std::uint16_t moved[] = {100, 0, 0, 0};
  rect->SetProperty(13, moved, 1);
  Calls move = Draw(rect);
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].rfind(std::string("Move ") + k, 0), 0u);
  const std::uint16_t hide[] = {1, 0, 0};
  rect->SetProperty(12, hide, 1);
  EXPECT_EQ(Draw(rect), (Calls{std::string("Remove ") + k}));
  const std::uint16_t show[] = {0, 0, 0};
  rect->SetProperty(12, show, 1);
  rect->MarkChanged();
  EXPECT_EQ(Draw(rect).size(), 2u);
  canvas.calls.clear();
  context->RemoveScreen(0);  // destruction removes the entry
  EXPECT_EQ(canvas.calls, (Calls{std::string("Remove ") + k}));
}

// Texts: the sources in their order of precedence, data modulo the count, the buffer's
// size, and a table longer than 100 strings kept whole.
TEST_F(VisualElements, TextSourcesDataAndBuffers) {
  // A block (106) wins over a literal text id (10).
  std::vector<std::uint8_t> block = {'B', 'l', 'o', 'c', 'k', 0};
  ASSERT_TRUE(gui::AddBlock(50, 0, block));
  auto* from_block = Make<gui::TextElement>(1, 1, PropertyListBuilder().Add(106, {50}).Add(10, {0, 0}).End());
  EXPECT_EQ(from_block->strings(), (std::vector<std::string>{"Block"}));
  // A table of 150 text ids: every one kept, data 149 picks the last.
  std::vector<std::uint8_t> ids;
  for (std::uint32_t i = 0; i < 150; ++i) {
    core::ByteWriter w;
    w.U32(0);
    for (std::uint8_t b : w.bytes()) ids.push_back(b);
  }
  ASSERT_TRUE(gui::AddDataTable(51, 0, ids.data(), 150, 4));
  auto* list = Make<gui::TextElement>(2, 1, PropertyListBuilder().Add(108, {51}).End());
  EXPECT_EQ(list->strings().size(), 150u);
  list->Message(149 + 150);
  EXPECT_EQ(list->current(), 149);
  // An empty table: no strings, data ignored.
  ASSERT_TRUE(gui::AddDataTable(52, 0, ids.data(), 0, 4));
  auto* empty = Make<gui::TextElement>(3, 1, PropertyListBuilder().Add(108, {52}).End());
  EXPECT_TRUE(empty->strings().empty());
  empty->Message(4);
  EXPECT_EQ(empty->current(), 0);
  // A bound text node: the buffer is 60 by default, or property 103, and the text is cut.
  auto* text_node = new gui::TextVariableNode(60, 0, TestVariableTable::kOwnedText, 200);
  context->nodes.Add(60, 0, text_node);
  gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, std::string(80, 'x').c_str());
  auto* bound = Make<gui::TextElement>(4, 1, PropertyListBuilder().Add(116, {60}).End());
  auto* small = Make<gui::TextElement>(5, 1, PropertyListBuilder().Add(116, {60}).Add(103, {5}).End());
  EXPECT_EQ(bound->strings()[0], std::string(60, 'x'));
  EXPECT_EQ(small->strings()[0], "xxxxx");
  // The bound text redraws on the first draw after it changes, not otherwise.
  Draw(small);
  EXPECT_TRUE(Draw(small).empty());
  gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, "ab");
  Calls redraw = Draw(small);
  ASSERT_FALSE(redraw.empty());
  EXPECT_NE(redraw.back().find("SetDepth"), std::string::npos);
  EXPECT_EQ(small->strings()[0], "ab");
}

// The alpha of each fade level, in the text colour word.
TEST_F(VisualElements, FadeLevelsGiveTheTextAlpha) {
  const std::pair<std::int32_t, const char*> rows[] = {
      {0, "FFFEFEFE"}, {1, "80FEFEFE"}, {2, "40FEFEFE"}, {3, "40FEFEFE"}};
  std::uint16_t id = 1;
  for (const auto& [fade, colour] : rows) {
    auto* text = Make<gui::TextElement>(
        id++, 1, PropertyListBuilder().Add(19, {127, 127, 127}).Add(121, {fade}).Add(12, {0}).End());
    Calls calls = Draw(text);
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls[0].find(colour), std::string::npos) << calls[0];
  }
}

// Images: frames from a table and data modulo the count; a bound node's new value
// redraws once; the width is the image's × scale / 4096.
TEST_F(VisualElements, ImageFramesBoundNodesAndSizes) {
  std::vector<std::uint8_t> frames;
  for (std::uint32_t image : {0x11u, 0x22u, 0x33u}) {
    core::ByteWriter w;
    w.U32(image);
    for (std::uint8_t b : w.bytes()) frames.push_back(b);
  }
  ASSERT_TRUE(gui::AddDataTable(50, 0, frames.data(), 3, 4));
  canvas.image_sizes[0x22] = {0.25f, 0.125f};
  auto* image = Make<gui::ImageElement>(1, 4, PropertyListBuilder().Add(108, {50}).Add(20, {2048}).End());
  image->Message(4);
  EXPECT_FLOAT_EQ(image->GetWidthF(), 0.125f);
  EXPECT_EQ(image->GetWidth(), 1024);
  Calls calls = Draw(image);
  ASSERT_FALSE(calls.empty());
  EXPECT_NE(calls[0].find(" 00000022 "), std::string::npos) << calls[0];

  table.u16 = 0x44;
  auto* node = new gui::IntVariableNode(60, 0, TestVariableTable::kU16);
  context->nodes.Add(60, 0, node);
  auto* bound = Make<gui::ImageElement>(2, 3, PropertyListBuilder().Add(117, {60}).End());
  EXPECT_NE(Draw(bound)[0].find(" 00000044 "), std::string::npos);
  EXPECT_TRUE(Draw(bound).empty());
  gui::ScreenEngine::SetInt(TestVariableTable::kU16, 0x45);
  Calls again = Draw(bound);
  ASSERT_EQ(again.size(), 3u);  // the old entry goes, the new one comes at its depth
  EXPECT_EQ(again[0].rfind("Remove", 0), 0u);
  EXPECT_NE(again[1].find(" 00000045 "), std::string::npos);
  EXPECT_TRUE(Draw(bound).empty());
  // No image source at all draws nothing.
  auto* none = Make<gui::ImageElement>(3, 3, PropertyListBuilder().End());
  EXPECT_TRUE(Draw(none).empty());
}

// Rectangles: mode 1 with fade 0 is opaque whatever 127 says; four corners from colour
// swatches, raw values, an alpha carried on to the following corners; a missing swatch
// takes the rectangle's own colour.
TEST_F(VisualElements, RectangleCorners) {
  auto* solid = Make<gui::RectElement>(1, 16, PropertyListBuilder().Add(127, {0x20}).Add(19, {0, 0, 127}).End());
  EXPECT_NE(Draw(solid)[0].find("FF0000FE FF0000FE FF0000FE FF0000FE"), std::string::npos);
  Make<gui::ColourElement>(10, 17, PropertyListBuilder().Add(19, {255, 0, 0}).Add(127, {0x80}).End());
  Make<gui::ColourElement>(11, 17, PropertyListBuilder().Add(19, {0, 200, 0}).End());
  Make<gui::ColourElement>(12, 17, PropertyListBuilder().Add(19, {0, 0, 255}).Add(127, {0x40}).End());
  auto* shaded = Make<gui::RectElement>(
      2, 16, PropertyListBuilder().Add(128, {2}).Add(121, {1}).Add(129, {10, 11, 12, 99}).Add(19, {10, 20, 30}).End());
  Calls calls = Draw(shaded);
  ASSERT_FALSE(calls.empty());
  EXPECT_NE(calls[0].find("80FF0000 8000C800 400000FF 4014283C"), std::string::npos) << calls[0];
}

// Pointer elements follow PointerInput; refreshing one takes the others' pictures away.
TEST_F(VisualElements, PointerElements) {
  gui::ScreenApp app(0, 0, 640, 480, &table);
  gui::g_ScreenApp = &app;
  auto* first = Make<gui::PointerElement>(1, 9, PropertyListBuilder().Add(10, {7, 0}).Add(12, {0}).End());
  auto* second = Make<gui::PointerElement>(2, 9, PropertyListBuilder().Add(10, {8, 0}).Add(12, {0}).End());
  first->Refresh(0);  // draws both: the first, and the second hidden for the moment
  canvas.calls.clear();
  gui::ScreenEngine::PointerInput(0, 0, 320, 240, 320, 240, 0);
  EXPECT_EQ(first->GetX(), 0);
  EXPECT_TRUE(first->moved());
  Calls calls = Draw(second);
  // The second's refresh removes the first's picture (drawn hidden) and draws its own.
  std::string text;
  for (const std::string& c : calls) text += c + "\n";
  char first_key[16];
  std::snprintf(first_key, sizeof first_key, "%08X", first->MakeKey(0));
  EXPECT_NE(text.find(std::string("Remove ") + first_key), std::string::npos) << text;
  EXPECT_NE(text.find("00000008"), std::string::npos) << text;
  gui::g_ScreenApp = nullptr;
}

// After a language change the texts by id follow, in text elements and type-6 lists of
// ids alike; a text from a block stays as it is.
TEST_F(VisualElements, TextsByIdFollowALanguageChange) {
  support::ScratchDir scratch;
  support::ScopedDataRoot root{scratch.str()};
  gui_test::WriteFile(scratch.path() / "Langh/masterWE.lan", gui_test::LanguageFile({{7, "Play"}, {8, "Quit"}}));
  gui_test::WriteFile(scratch.path() / "Langh/masterWF.lan", gui_test::LanguageFile({{7, "Jouer"}, {8, "Quitter"}}));
  ASSERT_NE(gui::g_LanguageText, nullptr);
  gui::g_LanguageText->SetLanguage("Langh", 0);

  std::vector<std::uint8_t> ids;
  for (std::uint32_t id : {8u, 7u}) {
    core::ByteWriter w;
    w.U32(id);
    ids.insert(ids.end(), w.bytes().begin(), w.bytes().end());
  }
  ASSERT_TRUE(gui::AddDataTable(51, 0, ids.data(), 2, 4));
  std::vector<std::uint8_t> block = {'G', 'o', 'a', 'l', 0};
  ASSERT_TRUE(gui::AddBlock(50, 0, block));
  auto* by_id = Make<gui::TextElement>(1, 1, PropertyListBuilder().Add(10, {7}).End());
  auto* by_table = Make<gui::TextElement>(2, 1, PropertyListBuilder().Add(108, {51}).End());
  auto* literal = Make<gui::TextElement>(3, 1, PropertyListBuilder().Add(106, {50}).End());
  auto* list = Make<gui::TextListElement>(4, 6, PropertyListBuilder().Add(108, {51}).Add(109, {2}).End());
  ASSERT_TRUE(by_id && by_table && literal && list);
  EXPECT_EQ(by_id->strings(), (std::vector<std::string>{"Play"}));
  EXPECT_EQ(list->texts(), (std::vector<std::string>{"Quit", "Play"}));
  list->Message(gui::kMsgNext);

  gui::g_LanguageText->SetLanguage("Langh", 1);  // frees the English master
  gui::ScreenEngine::ReloadTexts();
  EXPECT_EQ(by_id->strings(), (std::vector<std::string>{"Jouer"}));
  EXPECT_EQ(by_table->strings(), (std::vector<std::string>{"Quitter", "Jouer"}));
  EXPECT_EQ(literal->strings(), (std::vector<std::string>{"Goal"}));
  EXPECT_EQ(list->texts(), (std::vector<std::string>{"Quitter", "Jouer"}));
  EXPECT_TRUE(by_id->changed());
  EXPECT_TRUE(list->changed());
}

// The draw target's slots: a new entry takes the first free slot, and entries of one
// depth are painted in slot order, as the screen image store does.
class SlotCanvas : public gui_test::RecordingCanvas {
 public:
  std::vector<std::uint32_t> slots;  // 0: free
  void DrawText(float x, float y, const char* text, std::uint32_t font, std::uint32_t colour,
                std::uint32_t key) override {
    RecordingCanvas::DrawText(x, y, text, font, colour, key);
    Take(key);
  }
  void DrawQuad(float x, float y, float w, float h, const std::uint32_t* c, std::uint32_t key) override {
    RecordingCanvas::DrawQuad(x, y, w, h, c, key);
    Take(key);
  }
  void Remove(std::uint32_t key) override {
    RecordingCanvas::Remove(key);
    for (std::uint32_t& s : slots)
      if (s == key) s = 0;
  }
  // The painting order of the entries held.
  std::vector<std::uint32_t> Order() const {
    std::vector<std::uint32_t> order;
    for (std::uint32_t s : slots)
      if (s) order.push_back(s);
    return order;
  }

 private:
  void Take(std::uint32_t key) {
    for (std::uint32_t& s : slots)
      if (s == 0) {
        s = key;
        return;
      }
    slots.push_back(key);
  }
};

// A frame's members keep the frame's order in the draw target through partial redraws:
// a text that changes after a slot lower down was freed is still painted over the
// rectangle listed before it. A redraw that issues nothing new, and a first draw, issue
// each entry once.
TEST_F(VisualElements, PartialRedrawsKeepTheFramesOrder) {
  SlotCanvas slots;
  gui::g_ScreenCanvas = &slots;
  auto* frame = new gui::ScreenFrame(10, 0, images.Make(PropertyListBuilder().Add(13, {0, 0}).End()));
  context->frames.Add(10, 0, frame);
  std::vector<std::uint8_t> block = {'Z', 0};
  ASSERT_TRUE(gui::AddBlock(50, 0, block));
  auto* text_node = new gui::TextVariableNode(60, 0, TestVariableTable::kOwnedText, 40);
  context->nodes.Add(60, 0, text_node);
  gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, "1");
  auto* first = Make<gui::TextElement>(1, 1, PropertyListBuilder().Add(101, {10}).Add(106, {50}).Add(12, {0}).End());
  auto* face = Make<gui::RectElement>(
      2, 16,
      PropertyListBuilder().Add(101, {10}).Add(13, {0, 0}).Add(12, {0}).Add(111, {4096}).Add(112, {2048}).Add(19, {0, 0, 90}).End());
  auto* text = Make<gui::TextElement>(3, 1, PropertyListBuilder().Add(101, {10}).Add(116, {60}).End());
  ASSERT_TRUE(first && face && text);
  const std::uint32_t face_key = face->MakeKey(0), text_key = text->MakeKey(0);

  gui::ScreenEngine::DrawScreen(0);
  EXPECT_EQ(slots.Order(), (std::vector<std::uint32_t>{first->MakeKey(0), face_key, text_key}));
  EXPECT_EQ(slots.calls.size() - static_cast<std::size_t>(std::count_if(slots.calls.begin(), slots.calls.end(),
                                                                          [](const std::string& c) {
                                                                            return c.rfind("Get", 0) == 0;
                                                                          })),
            6u);  // three entries, three depths
  slots.calls.clear();
  gui::ScreenEngine::DrawScreen(0);
  EXPECT_TRUE(std::none_of(slots.calls.begin(), slots.calls.end(),
                           [](const std::string& c) { return c.rfind("Draw", 0) == 0; }));

  // The first text hides (its slot, the lowest, is freed), then the bound text changes.
  const std::uint16_t hide[] = {1, 0, 0};
  first->SetProperty(12, hide, 1);
  gui::ScreenEngine::DrawScreen(0);
  gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, "22");
  gui::ScreenEngine::DrawScreen(0);
  EXPECT_EQ(slots.Order(), (std::vector<std::uint32_t>{face_key, text_key}));
  context->RemoveScreen(0);
  gui::g_ScreenCanvas = &canvas;
}

}  // namespace
