// The compiled screen file reader over fixtures compiled by scrc at build time: the
// format's edge cases, the ids every record type uses, malformed files, mutations,
// and a screen loaded end to end into a context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gui/element_types.h"
#include "gui/property_table_node.h"
#include "gui/screen_data.h"
#include "gui/screen_element.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_frame.h"
#include "gui/screen_variables.h"
#include "platform/log.h"
#include "support/recording_container.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::TestVariableTable;

std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(GLACIER_SCREEN_FIXTURES) + "/" + name + ".bin", std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Element factories for types whose classes are not built yet: a container that
// records the messages it gets.
class RecordedElement : public gui_test::RecordingContainer {
 public:
  using RecordingContainer::RecordingContainer;
  void ElementMessage(std::uint32_t m) override { received.push_back(m); }
  std::vector<std::uint32_t> received;
};
gui::ScreenKeyedItem* MakeRecordingElement(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> payload) {
  return new RecordedElement(id, screen, gui::PropertyList(payload.data(), payload.data() + payload.size()), nullptr);
}

class ScreenFileTest : public gui_test::ScreenEngineTest {
 protected:
  void SetUp() override {
    ScreenEngineTest::SetUp();
    // Image (3) and rectangle (16) elements are recorded until their classes exist.
    context->elements.RegisterFactory(3, MakeRecordingElement);
    context->elements.RegisterFactory(16, MakeRecordingElement);
  }

  std::unique_ptr<gui::ScreenFileReader> Read(const std::string& name, std::uint16_t screen = 0) {
    image = Fixture(name);
    return std::make_unique<gui::ScreenFileReader>(image.data(), image.size(), screen);
  }
  gui::ScreenElement* Element(std::uint16_t id, std::uint16_t screen = 0) {
    return dynamic_cast<gui::ScreenElement*>(context->elements.Find(id, screen));
  }
  bool Empty() const {
    return context->elements.empty() && context->resources.empty() && context->nodes.empty() &&
           context->frames.Count() == 0 && context->blocks.empty() && context->data_tables.empty() &&
           context->data_blocks.empty() && context->timers.Count() == 0 && context->button_groups.empty() &&
           context->input_nodes.empty() && context->keyboard_nodes.empty();
  }

  std::vector<std::uint8_t> image;
};

TEST_F(ScreenFileTest, EdgeCasesOfTheReader) {
  {
    // N = 1: nothing is read, and the missing version is reported.
    platform::LogCapture log;
    auto reader = Read("edge_n1");
    EXPECT_EQ(reader->records(), 0);
    EXPECT_TRUE(Empty());
    EXPECT_EQ(log.CountContaining("Warning: .BIN file contains no version number"), 1);
  }
  {
    // Only record 137 = 6 with N = 2: no warning, nothing created.
    platform::LogCapture log;
    auto reader = Read("edge_version_only");
    EXPECT_EQ(reader->count_plus_one(), 2);
    EXPECT_EQ(reader->records(), 1);
    EXPECT_EQ(reader->version(), 6);
    EXPECT_TRUE(Empty());
    EXPECT_EQ(log.Text(), "");
  }
  {
    // Version 5: the warning word for word, and loading goes on.
    platform::LogCapture log;
    auto reader = Read("edge_version5");
    EXPECT_EQ(log.Text(), "Warning: version mismatch.  Lib - 6.  TXC2BIN - 5.\n");
    EXPECT_NE(context->frames.Find(1, 0), nullptr);
  }
  {
    // Type 0x8002 creates the element and sends it 0x80000000 at once (a container
    // passes it to its element message); a frame (record 1) and a rectangle (record
    // 171) are created active and get nothing.
    auto reader = Read("edge_inactive");
    ASSERT_NE(Element(1), nullptr);
    EXPECT_TRUE(Element(1)->active());
    EXPECT_EQ(Element(1)->GetProperty(gui::kPropHidden, 0), 0);
    auto* image_element = dynamic_cast<RecordedElement*>(Element(3));
    auto* rect = dynamic_cast<RecordedElement*>(Element(4));
    ASSERT_NE(image_element, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(image_element->received, std::vector<std::uint32_t>{gui::kMsgDeactivate});
    EXPECT_TRUE(rect->received.empty());
  }
  {
    // Type 200 between two elements is skipped; the next gets the next id.
    auto reader = Read("edge_skipped_type");
    EXPECT_EQ(reader->records(), 5);
    EXPECT_NE(Element(2), nullptr);
    EXPECT_NE(Element(3), nullptr);
    EXPECT_EQ(Element(4), nullptr);
  }
  {
    // A link to a later object links nothing; one to earlier objects does.
    auto reader = Read("edge_late_link");
    gui::ScreenNode* first = context->nodes.Find(2, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->ChildCount(), 1);
    gui::ScreenPtrList::Cursor cursor;
    EXPECT_EQ(static_cast<gui::ScreenNode*>(first->children()->First(cursor))->GetId(), 4);
  }
  EXPECT_TRUE(Empty());
}

TEST_F(ScreenFileTest, TextsAreReadInPlaceAndTheSameOnASecondRead) {
  auto first = Read("edge_texts");
  const auto texts = [&](std::uint16_t screen) {
    std::vector<std::string> out;
    for (std::uint16_t table : {3, 5}) {
      const gui::ScreenDataTable* t = gui::FindDataTable(table, screen);
      if (!t) return std::vector<std::string>{"no table"};
      for (std::size_t i = 0; i < t->Count(); ++i) out.push_back(t->TextAt(i) ? t->TextAt(i) : "(null)");
    }
    return out;
  };
  const std::vector<std::string> expected{"Play", "Options", "Quit", "Alpha", "Beta"};
  EXPECT_EQ(texts(0), expected);
  // The reader's own image now carries bit 15; a second reader of it converts nothing
  // and sees the same texts.
  EXPECT_FALSE(first->converted());
  const std::span<std::uint8_t> read = first->image();
  EXPECT_EQ(read[3] & 0x80, 0x80);
  gui::ScreenFileReader second(read.data(), read.size(), 1);
  EXPECT_TRUE(second.converted());
  EXPECT_EQ(texts(1), expected);
  // The caller's image is not written.
  EXPECT_EQ(image[3] & 0x80, 0);
}

TEST_F(ScreenFileTest, ScreenDataAndConstantsFromWidgets) {
  {
    auto reader = Read("edge_screen_data");
    const gui::ScreenDataBlock* block = gui::FindDataBlock(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->values(), (std::vector<std::uint32_t>{7, 0x12345678, 0xFFFFFFFF}));
  }
  EXPECT_EQ(gui::FindDataBlock(0), nullptr);
  // Record 120: the widget's value replaces the number in the image when it is read.
  table.u32 = 4242;
  auto reader = Read("edge_constant");
  const std::span<std::uint8_t> img = reader->image();
  EXPECT_EQ(gui::LoadU32(img, 4 + 6 + 4), 4242u);       // first constant, after the version
  EXPECT_EQ(gui::LoadU32(img, 4 + 6 + 10 + 4), 77u);    // the literal keeps its value
  EXPECT_EQ(gui::LoadU32(image, 4 + 6 + 4), 102u);      // the caller's image is untouched
}

// Object ids each record type uses, written out here (not taken from the schema), as
// seen by the marker element that follows each record in the fixture.
TEST_F(ScreenFileTest, EveryRecordTypeUsesItsIds) {
  const std::vector<std::pair<std::uint16_t, int>> ids = {
      {1, 1},   {2, 1},   {3, 2},   {4, 2},   {5, 1},   {6, 1},   {7, 2},   {8, 2},   {9, 1},   {10, 1},  {11, 1},
      {12, 1},  {13, 1},  {14, 1},  {15, 1},  {16, 1},  {17, 1},  {18, 1},  {19, 1},  {20, 1},  {21, 2},  {22, 1},
      {23, 1},  {24, 1},  {25, 1},  {26, 1},  {27, 1},  {28, 1},  {29, 2},  {30, 2},  {31, 1},  {32, 1},  {33, 1},
      {34, 1},  {35, 2},  {36, 1},  {37, 1},  {38, 1},  {120, 1}, {123, 1}, {127, 1}, {128, 1}, {129, 1}, {131, 1},
      {137, 1}, {142, 1}, {143, 1}, {144, 1}, {145, 1}, {146, 1}, {171, 1}, {173, 1}, {182, 2}};
  platform::LogCapture log;
  // A record whose class is not registered creates nothing (every class is built now;
  // the trigger's constructor is taken away to see it).
  context->record_constructors[gui::kRecTrigger] = nullptr;
  auto reader = Read("every_record");
  std::uint16_t next = 1;  // after the version record
  for (const auto& [type, count] : ids) {
    next = static_cast<std::uint16_t>(next + count);
    auto* marker = dynamic_cast<gui::PlainElement*>(context->elements.Find(next, 0));
    ASSERT_NE(marker, nullptr) << "the marker after record type " << type << " is not at id " << next;
    next = static_cast<std::uint16_t>(next + 1);
  }
  EXPECT_EQ(reader->count_plus_one(), next + 1);
  EXPECT_EQ(reader->refused(), 0) << log.Text();
  // It is logged once per type and screen.
  EXPECT_EQ(log.CountContaining("records of type 38 (trigger) create nothing yet"), 1);
  auto again = std::make_unique<gui::ScreenFileReader>(image.data(), image.size(), 1);
  EXPECT_EQ(log.CountContaining("records of type 38 (trigger) create nothing yet"), 2);
  again.reset();
  reader.reset();
  EXPECT_TRUE(Empty());
}

// Each malformed file keeps the objects before the fault; where the walk can go on, the
// box after it keeps its id (3 + the ids of the bad record).
TEST_F(ScreenFileTest, MalformedFilesKeepWhatCameBefore) {
  struct Row {
    const char* fixture;
    const char* warning;
    int after_id;  // 0: the walk stops at the fault
  };
  const Row rows[] = {
      {"bad_count", "the records end at byte", 0},
      {"bad_length0", "has length 0, below its header", 0},
      {"bad_length3", "has length 3, below its header", 0},
      {"bad_length_past_end", "past the end of the file", 0},
      {"bad_offset", "its table offset 200 lies outside it", 5},
      {"bad_text_offset", "does not end inside it", 5},
      {"bad_text_nul", "has no NUL inside it", 5},
      {"bad_rows", "run past its end", 5},
      {"bad_props", "its property list does not end inside it", 4},
      {"bad_curve", "its fixed fields need 262 bytes", 4},
      {"bad_screen_data", "runs past its end", 3},
      {"bad_table_count", "runs past its end", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fixture);
    platform::LogCapture log;
    {
      auto reader = Read(row.fixture);
      EXPECT_NE(context->frames.Find(1, 0), nullptr);
      EXPECT_NE(Element(2), nullptr);
      EXPECT_EQ(log.CountContaining(row.warning), 1) << log.Text();
      if (row.after_id) {
        EXPECT_NE(dynamic_cast<gui::BoxElement*>(context->elements.Find(static_cast<std::uint16_t>(row.after_id), 0)),
                  nullptr);
        EXPECT_EQ(reader->refused(), 1);
      }
      EXPECT_EQ(gui::FindDataBlock(0), nullptr);
    }
    EXPECT_TRUE(Empty());
  }
}

TEST_F(ScreenFileTest, SeededMutationsOfEveryFixtureNeverCrash) {
  std::vector<std::string> fixtures;
  for (const auto& entry : std::filesystem::directory_iterator(GLACIER_SCREEN_FIXTURES))
    if (entry.path().extension() == ".bin") fixtures.push_back(entry.path().stem().string());
  std::sort(fixtures.begin(), fixtures.end());
  ASSERT_GE(fixtures.size(), 20u);
  platform::LogCapture log;
  platform::SetLogQuiet(true);  // the warnings of 90 000 damaged files, off stderr
  std::mt19937 random(20261214);
  for (const std::string& name : fixtures) {
    const std::vector<std::uint8_t> original = Fixture(name);
    ASSERT_FALSE(original.empty());
    for (int i = 0; i < 10000; ++i) {
      std::vector<std::uint8_t> bytes = original;
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 4) {
          case 0:
            bytes[at] = static_cast<std::uint8_t>(random());
            break;
          case 1:
            bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            break;
          case 2:
            bytes.resize(at);
            break;
          default:
            bytes[at] = static_cast<std::uint8_t>(bytes[at] + (random() % 2 ? 1 : -1));
            break;
        }
        if (bytes.empty()) break;
      }
      {
        gui::ScreenFileReader reader(bytes.data(), bytes.size(), 2);
        // Whatever was built answers messages and a draw.
        gui::ScreenEngine::SetInt(TestVariableTable::kU32, static_cast<std::uint32_t>(i));
        gui::ScreenEngine::DrawScreen(2);
      }
      if (!Empty()) {
        platform::SetLogQuiet(false);
        FAIL() << name << " mutation " << i << " left objects behind";
      }
    }
  }
  platform::SetLogQuiet(false);
}

TEST_F(ScreenFileTest, AScreenLoadsRunsAndUnloads) {
  context->sounds_enabled = 1;
  gui::ScreenEngine::SetTime(1000);
  auto reader = Read("hello", 1);
  // Ids: version 0, main 1, side 2, start 3, quit 4, marker 5, level 6, level_copy 7,
  // fader 8 (rows 9), curve 10 (made before the table that first uses it: the table is
  // 9 then) ...
  auto* main = context->frames.Find(1, 1);
  ASSERT_NE(main, nullptr);
  auto* side = dynamic_cast<gui::ScreenFrame*>(context->frames.Find(2, 1));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->TypeId(), 11);
  auto* start = dynamic_cast<gui::BoxElement*>(context->elements.Find(3, 1));
  auto* quit = dynamic_cast<gui::BoxElement*>(context->elements.Find(4, 1));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(start->GetWidthUnits(), 1536);  // 120 design pixels
  auto* marker = dynamic_cast<gui::PlainElement*>(context->elements.Find(5, 1));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetProperty(gui::kPropPosition, 1), 20);
  auto* level = dynamic_cast<gui::IntVariableNode*>(context->nodes.Find(6, 1));
  auto* copy = dynamic_cast<gui::IntVariableNode*>(context->nodes.Find(7, 1));
  ASSERT_NE(level, nullptr);
  ASSERT_NE(copy, nullptr);
  gui::PropertyTableNode* fader = nullptr;
  for (std::uint16_t id = 8; id < 12 && !fader; ++id)
    fader = dynamic_cast<gui::PropertyTableNode*>(context->nodes.Find(id, 1));
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->TargetCount(), 2);
  EXPECT_EQ(fader->row_count(), 2);

  // A widget write reaches both bound nodes; the first writes the row once; level
  // passes the value to the table, which fades both boxes to row 1 (fade 2) in 300 ms.
  table.calls.clear();
  gui::ScreenEngine::SetInt(TestVariableTable::kU32, 1);
  EXPECT_EQ(table.u32, 1u);
  EXPECT_EQ(table.calls.size(), 1u);
  EXPECT_EQ(level->value(), 1);
  EXPECT_EQ(copy->value(), 1);
  gui::ScreenEngine::SetTime(1150);
  const int halfway = start->GetProperty(gui::kPropFade, 0);
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 2);
  EXPECT_TRUE(sounds.empty());
  gui::ScreenEngine::SetTime(1300);
  EXPECT_EQ(start->GetProperty(gui::kPropFade, 0), 2);
  EXPECT_EQ(quit->GetProperty(gui::kPropFade, 0), 2);
  // When the fade ends the row reaches the sound node.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0], (Sound{12, 3}));

  reader.reset();
  EXPECT_TRUE(Empty());
  EXPECT_TRUE(context->code_nodes.empty());
}

}  // namespace
