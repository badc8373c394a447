#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "support/records.h"
#include "support/screen_fixture.h"

namespace {

using gui::IntVariableNode;
using gui_test::RecordingNode;
using gui_test::TestVariableTable;
using Call = TestVariableTable::Call;

class Variables : public gui_test::ScreenEngineTest {
 protected:
  // An int node bound to the widget on the screen, with a recording child.
  RecordingNode* BindInt(std::uint16_t id, std::uint16_t screen, std::uint16_t widget,
                         IntVariableNode** out = nullptr) {
    auto* node = IntVariableNode::FromRecord(id, screen, gui_test::Record10Payload(widget));
    context->nodes.Add(id, screen, node);
    RecordingNode* child = AddNode(static_cast<std::uint16_t>(id + 1), screen);
    node->AddChild(child);
    if (out) *out = node;
    return child;
  }
};

TEST_F(Variables, IntegerWritesAndReadsFollowTheRowType) {
  struct Case {
    std::uint16_t id;
    std::uint32_t written;
    std::int32_t read;
    bool calls_back;
  };
  const Case cases[] = {
      {TestVariableTable::kU8, 300, 44, true},  // low 8 bits stored; the callback sees 300
      {TestVariableTable::kU8, 0xFF, 255, true},
      {TestVariableTable::kS8, 0xFF, -1, true},  // sign-extended
      {TestVariableTable::kU16, 0x12345, 0x2345, true},
      {TestVariableTable::kU32, 0xFFFFFFFF, -1, true},
      {TestVariableTable::kOwnedText, 5, 0, true},  // stores nothing, still calls back
      {TestVariableTable::kTextRef, 5, 0, true},
      {TestVariableTable::kValue, 1234, 1234, true},
      {TestVariableTable::kUnknownType, 5, 0, true},
      {TestVariableTable::kAbsent, 5, 0, false},  // no row: nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.written);
    table.calls.clear();
    table.SetInt(c.id, c.written);
    EXPECT_EQ(table.GetInt(c.id), c.read);
    EXPECT_EQ(gui::ScreenEngine::GetInt(c.id), c.read);
    const std::vector<Call> expected = c.calls_back ? std::vector<Call>{{c.id, c.written}} : std::vector<Call>{};
    EXPECT_EQ(table.calls, expected);
  }
}

TEST_F(Variables, TextWritesFollowTheRowTypeAndIntegerRowsKeepTheirAddress) {
  struct Case {
    std::uint16_t id;
    const char* read;  // after writing "abc"
    bool calls_back;
  };
  const Case cases[] = {
      {TestVariableTable::kTextRef, "abc", true}, {TestVariableTable::kValue, "abc", true},
      {TestVariableTable::kOwnedText, "", true},  // no buffer: ignored, still calls back
      {TestVariableTable::kU8, "", true},         {TestVariableTable::kS8, "", true},
      {TestVariableTable::kU32, "", true},        {TestVariableTable::kUnknownType, "", true},
      {TestVariableTable::kAbsent, "", false},
  };
  table.SetInt(TestVariableTable::kValue, 77);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id);
    table.calls.clear();
    table.SetText(c.id, "abc");
    ASSERT_NE(table.GetText(c.id), nullptr);
    EXPECT_STREQ(table.GetText(c.id), c.read);
    EXPECT_STREQ(gui::ScreenEngine::GetText(c.id), c.read);
    const std::vector<Call> expected = c.calls_back ? std::vector<Call>{{c.id, 0}} : std::vector<Call>{};
    EXPECT_EQ(table.calls, expected);
  }
  // The value row keeps its integer beside the text.
  EXPECT_EQ(table.GetInt(TestVariableTable::kValue), 77);
  // Integer rows still write their own storage after a text write.
  table.SetInt(TestVariableTable::kU8, 12);
  table.SetInt(TestVariableTable::kU32, 0xABCDEF);
  EXPECT_EQ(table.u8, 12);
  EXPECT_EQ(table.u32, 0xABCDEFu);
}

TEST_F(Variables, OwnedTextIsCutToItsCapacityAndReadsEmptyWithoutABuffer) {
  const std::uint16_t id = TestVariableTable::kOwnedText;
  EXPECT_STREQ(table.GetText(id), "");
  // Capacities outside 0 to 32767 allocate nothing; the row then ignores text writes.
  for (std::int32_t capacity : {-1, 32768, 65535}) {
    EXPECT_FALSE(table.AllocText(id, capacity)) << capacity;
    table.SetText(id, "ignored");
    EXPECT_STREQ(table.GetText(id), "");
  }
  ASSERT_TRUE(table.AllocText(id, 4));
  EXPECT_STREQ(table.GetText(id), "");
  table.SetText(id, "abcdefgh");
  EXPECT_STREQ(table.GetText(id), "abcd");
  table.SetText(id, "xy");
  EXPECT_STREQ(table.GetText(id), "xy");
  table.SetText(id, nullptr);
  EXPECT_STREQ(table.GetText(id), "");
  // A second allocation keeps the buffer.
  table.SetText(id, "kept");
  EXPECT_TRUE(table.AllocText(id, 100));
  EXPECT_STREQ(table.GetText(id), "kept");
  // After the buffer is freed (a screen unloaded its text node) the read is "", not null.
  table.FreeText(table.Find(id));
  ASSERT_NE(table.GetText(id), nullptr);
  EXPECT_STREQ(table.GetText(id), "");
  EXPECT_STREQ(gui::ScreenEngine::GetText(id), "");
  // Only owned-text rows take buffers.
  EXPECT_FALSE(table.AllocText(TestVariableTable::kTextRef, 10));
  EXPECT_STREQ(table.GetText(TestVariableTable::kTextRef), "referenced");
  EXPECT_TRUE(table.AllocText(id, 0));
  table.SetText(id, "abc");
  EXPECT_STREQ(table.GetText(id), "");
  EXPECT_EQ(core::g_CoreHeap->Check(), "");
}

TEST_F(Variables, DuplicateIdsResolveToTheFirstRow) {
  table.SetInt(TestVariableTable::kU8, 3);
  EXPECT_EQ(table.u8, 3);
  EXPECT_EQ(table.duplicate, 0);
  EXPECT_EQ(table.FindIndex(TestVariableTable::kU8), 0);
  EXPECT_EQ(table.Find(TestVariableTable::kAbsent), nullptr);
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_EQ(table.Find(65535), nullptr);
}

TEST_F(Variables, AProgramWriteReachesEveryBoundNodeAndCallsBackOnce) {
  RecordingNode* first = BindInt(10, 0, TestVariableTable::kU8);
  RecordingNode* second = BindInt(10, 1, TestVariableTable::kU8);
  RecordingNode* other = BindInt(20, 0, TestVariableTable::kU16);
  table.calls.clear();
  gui::ScreenEngine::SetInt(TestVariableTable::kU8, 300);
  EXPECT_EQ(table.calls, (std::vector<Call>{{TestVariableTable::kU8, 300}}));
  EXPECT_EQ(first->received, (std::vector<std::uint32_t>{44}));
  EXPECT_EQ(second->received, (std::vector<std::uint32_t>{44}));
  EXPECT_TRUE(other->received.empty());
  // Without a bound node the table is written directly, with its callback.
  table.calls.clear();
  gui::ScreenEngine::SetInt(TestVariableTable::kU32, 9);
  EXPECT_EQ(table.u32, 9u);
  EXPECT_EQ(table.calls, (std::vector<Call>{{TestVariableTable::kU32, 9}}));
  // Text and trigger writes with no nodes of kinds 3 and 4 go to the table.
  gui::ScreenEngine::SetText(TestVariableTable::kTextRef, "direct");
  EXPECT_STREQ(gui::ScreenEngine::GetText(TestVariableTable::kTextRef), "direct");
  gui::ScreenEngine::SetTrigger(TestVariableTable::kValue, 5);
  EXPECT_EQ(gui::ScreenEngine::GetInt(TestVariableTable::kValue), 5);
}

TEST_F(Variables, IntNodeMessagesWriteTheRowAndBroadcastTheValueReadBack) {
  IntVariableNode* node = nullptr;
  RecordingNode* child = BindInt(10, 0, TestVariableTable::kU8, &node);
  EXPECT_EQ(node->value(), 0);
  struct Case {
    std::uint32_t message;
    std::uint32_t sent;  // what the children get
    std::uint8_t stored;
  };
  const Case cases[] = {
      {gui::kMsgPrev, 255, 255},  // 0 - 1 in a u8 row
      {gui::kMsgNext, 0, 0},
      {300, 44, 44},
      {gui::kMsgActivate, 44, 44},
      {gui::kMsgRefresh, 44, 44},
      {gui::kMsgDeactivate, gui::kMsgDeactivate, 44},  // passed on as it is
      {gui::kMsgPageFwd, gui::kMsgPageFwd, 44},
      {7, 7, 7},  // taken while inactive too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message);
    child->received.clear();
    table.calls.clear();
    node->Message(c.message);
    EXPECT_EQ(child->received, std::vector<std::uint32_t>{c.sent});
    EXPECT_EQ(table.u8, c.stored);
    // Every message writes the row, control messages included.
    EXPECT_EQ(table.calls.size(), 1u);
  }
  // A change made by the program is seen before the step.
  table.u8 = 20;
  node->Message(gui::kMsgNext);
  EXPECT_EQ(table.u8, 21);
}

TEST_F(Variables, UnboundIntNodeKeepsItsOwnValue) {
  for (std::uint16_t widget : {std::uint16_t{65535}, TestVariableTable::kAbsent}) {
    auto* node = new IntVariableNode(30, 0, widget);
    context->nodes.Add(30, 0, node);
    EXPECT_EQ(node->row(), nullptr);
    EXPECT_EQ(node->value(), -1);
    RecordingNode* child = AddNode(31, 0);
    node->AddChild(child);
    table.calls.clear();
    node->Message(gui::kMsgNext);
    EXPECT_EQ(child->received, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(table.calls.empty());
    EXPECT_FALSE(node->OfferInt(widget, 1, false));
    context->nodes.RemoveScreen(0);
  }
  EXPECT_EQ(IntVariableNode::FromRecord(1, 0, std::vector<std::uint8_t>{0x64}), nullptr);
}

}  // namespace
