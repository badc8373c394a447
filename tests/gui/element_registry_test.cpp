/*
 * Checks how elements are made from a type number and a property image, found by id and layer,
 * given new keys, walked and removed with their layer. Create keeps the image in the fixture and
 * hands the registry the kept copy, and the registry enters the element it makes under the id and
 * layer given. A frame added to the frame list is also found among the elements. Nodes are kept
 * apart and come second when an id is in both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "gui/screen_container.h"
#include "gui/screen_data.h"
#include "gui/screen_element_registry.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "support/property_builder.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::PropertyListBuilder;

class ElementRegistry : public gui_test::ScreenEngineTest {
 protected:
  // Returns null when the type has no factory. Without a list the element gets an empty one.
  gui::ScreenKeyedItem* Create(std::uint16_t id, std::uint16_t screen, std::uint16_t type,
                               const PropertyListBuilder& list = PropertyListBuilder().End()) {
    images.Keep(list.Bytes());
    return context->elements.Create(id, screen, type, images.last());
  }
  gui_test::PropertyImages images;
};

TEST_F(ElementRegistry, FactoriesByType) {
  struct Case {
    std::uint16_t type;
    bool made;
    std::uint16_t type_id;  // of the element made
  };
  // Types 12 to 15 report TypeId 0; the number they were made from is kept in element_type
  // instead, as the check on type 14 below shows.
  const Case cases[] = {{5, true, 5},  {10, true, 10}, {11, true, 11}, {12, true, 0}, {13, true, 0},
                        {14, true, 0}, {15, true, 0},  {7, false, 0},  {1, true, 1},  {999, false, 0}};
  std::uint16_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    gui::ScreenKeyedItem* made = Create(id, 0, c.type);
    ASSERT_EQ(made != nullptr, c.made);
    if (made) {
      EXPECT_EQ(dynamic_cast<gui::ScreenElement*>(made)->TypeId(), c.type_id);
      EXPECT_EQ(context->elements.Find(id, 0), made);
    }
    // Advances for types that make nothing too, so the id equals the row number: id 6 is the sixth
    // row, type 14.
    ++id;
  }
  auto* plain = dynamic_cast<gui::PlainElement*>(context->elements.Find(6, 0));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->element_type(), 14);
}

TEST_F(ElementRegistry, InsertDetachAndWalk) {
  std::set<int> made;
  for (std::uint16_t id : {1, 9, 2, 17}) {
    Create(id, 0, 12);
    made.insert(id);
  }
  // A set leaves the order of the walk open.
  std::set<int> walked;
  for (gui::ScreenKeyedItem* i = context->elements.First(); i; i = context->elements.Next(i)) walked.insert(i->GetId());
  EXPECT_EQ(walked, made);
  gui::ScreenKeyedItem* nine = context->elements.Detach(9, 0);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(context->elements.Find(9, 0), nullptr);
  // Detach hands the element back alive, and Insert writes the new id and layer into it.
  context->elements.Insert(nine, 30, 1);
  EXPECT_EQ(context->elements.Find(30, 1), nine);
  EXPECT_EQ(nine->GetId(), 30);
  EXPECT_EQ(nine->GetScreen(), 1);
}

TEST_F(ElementRegistry, RemoveScreenTakesOneScreensElementsFramesBlocksAndTables) {
  std::vector<std::uint8_t> data(16, 0);
  // Both layers use the same ids, so a removal that ignored the layer would show up in the checks
  // on layer 0.
  for (std::uint16_t screen : {0, 1}) {
    images.Keep(PropertyListBuilder().End().Bytes());
    context->frames.Add(1, screen, new gui::ScreenFrame(1, screen, images.Make(PropertyListBuilder().End())));
    Create(2, screen, 5, PropertyListBuilder().Add(101, {1}).End());
    gui::AddBlock(3, screen, data);
    gui::AddDataTable(4, screen, data.data(), 4, 4);
    context->nodes.Add(5, screen, new gui_test::RecordingNode);
  }
  context->RemoveScreen(1);
  EXPECT_EQ(context->frames.Find(1, 1), nullptr);
  EXPECT_EQ(context->elements.Find(1, 1), nullptr);
  EXPECT_EQ(context->elements.Find(2, 1), nullptr);
  EXPECT_EQ(gui::FindBlock(3, 1), nullptr);
  EXPECT_EQ(gui::FindDataTable(4, 1), nullptr);
  EXPECT_EQ(context->nodes.Find(5, 1), nullptr);
  ASSERT_NE(context->frames.Find(1, 0), nullptr);
  EXPECT_EQ(context->elements.Find(1, 0), context->frames.Find(1, 0));
  ASSERT_NE(gui::FindDataTable(4, 0), nullptr);
  // The table points into data and does not copy it, so data must outlive it. Entries are 4 bytes,
  // so entry 3 starts at byte 12 and entry 4 is past the end.
  EXPECT_EQ(gui::FindDataTable(4, 0)->Entry(3), data.data() + 12);
  EXPECT_EQ(gui::FindDataTable(4, 0)->Entry(4), nullptr);
  EXPECT_EQ(gui::FindBlock(3, 0)->bytes().size(), 16u);
  gui::ScreenEngine::DrawScreen(0);  // the remaining frame and its box still draw
  context->RemoveScreen(0);
  EXPECT_TRUE(context->elements.empty());
  EXPECT_EQ(context->frames.Count(), 0);
  EXPECT_TRUE(context->nodes.empty());
}

TEST_F(ElementRegistry, FindObjectPrefersElementsAndNextFreeIdSkipsThem) {
  auto* node = AddNode(40000, 0);
  gui::ScreenKeyedItem* element = Create(40000, 0, 12);
  EXPECT_EQ(gui::ScreenEngine::FindObject(40000, 0), element);
  EXPECT_NE(gui::ScreenEngine::FindObject(40000, 0), node);
  // The search starts after next_id: 40000 is taken, so 40001 is given out. That id is not given
  // again even though nothing was made under it, and with 40002 taken the next is 40003.
  context->next_id = 39999;
  EXPECT_EQ(gui::ScreenEngine::NextFreeId(0), 40001);
  Create(40002, 0, 13);
  EXPECT_EQ(gui::ScreenEngine::NextFreeId(0), 40003);
  // Links reach elements too.
  EXPECT_TRUE(gui::ScreenEngine::LinkObjects(40002, 40000, 0));
}

TEST_F(ElementRegistry, RefreshAllElementsMarksEveryContainerChanged) {
  auto* box = dynamic_cast<gui::BoxElement*>(Create(1, 0, 5));
  ASSERT_NE(box, nullptr);
  // Clears the mark first, so that the last check can show RefreshAllElements setting it.
  box->Refresh(0);
  EXPECT_FALSE(box->NeedsRedraw());
  gui::ScreenEngine::RefreshAllElements();
  EXPECT_TRUE(box->NeedsRedraw());
}

}  // namespace
