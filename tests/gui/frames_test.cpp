/*
 * Exercises frames, the elements placed in them and the table nodes that change element properties
 * over time. Frames are made first, then members that name their frame in property 101, then
 * tables that look up those members as targets. DrawScreen goes through a layer's frames, and the
 * members append to a shared list that shows order, clip and moved marks. Fades follow the engine
 * clock, so SetTime is set just before and exactly at an end time to show when values and messages
 * arrive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/byte_io.h"
#include "gui/property_table_node.h"
#include "gui/screen_container.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "platform/log.h"
#include "support/property_builder.h"
#include "support/recording_container.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::PropertyListBuilder;
using gui_test::RecordingContainer;
using Messages = std::vector<std::uint32_t>;

class Frames : public gui_test::ScreenEngineTest {
 protected:
  gui::ScreenFrame* Frame(std::uint16_t id, const PropertyListBuilder& list, std::uint16_t screen = 0) {
    auto* frame = new gui::ScreenFrame(id, screen, images.Make(list));
    context->frames.Add(id, screen, frame);
    return frame;
  }
  // Property 12 starts at 0 and the position at 0, 0, so later values come from the frame or a
  // table.
  RecordingContainer* Member(std::uint16_t id, std::uint16_t frame, std::uint16_t screen = 0) {
    auto* element = new RecordingContainer(
        id, screen, images.Make(PropertyListBuilder().Add(101, {frame}).Add(12, {0}).Add(13, {0, 0}).End()), &draws);
    context->elements.Insert(element, id, screen);
    return element;
  }
  // A record 21 over property 12 with 300 ms fade rows, and its node on screen 0.
  gui::PropertyTableNode* Table(std::uint16_t id, std::vector<std::vector<std::uint16_t>> rows,
                                std::vector<std::uint16_t> targets, std::uint16_t row_size = 6) {
    core::ByteWriter out;
    out.U16(21);
    out.U16(0);  // length, not read by the node
    out.U16(12);
    out.U16(1);
    out.U16(static_cast<std::uint16_t>(rows.size()));
    // The row size is in bytes: 6 means three words, and the loop below pads shorter rows with 0
    // and cuts longer ones.
    out.U16(row_size);
    out.U16(static_cast<std::uint16_t>(targets.size()));
    for (const auto& row : rows)
      for (std::size_t i = 0; i < row_size / 2u; ++i) out.U16(i < row.size() ? row[i] : 0);
    for (std::uint16_t t : targets) out.U16(t);
    // The node is built on the kept copy, as the writer is gone when this function returns.
    images.Keep(out.bytes());
    auto* node = new gui::PropertyTableNode(id, 0, images.last());
    context->nodes.Add(id, 0, node);
    // Targets are looked up here, so the elements must exist before Table is called; ids without
    // an element are left out.
    node->AddRecordTargets();
    return node;
  }

  gui_test::PropertyImages images;
  std::vector<gui_test::DrawCall> draws;
};

TEST_F(Frames, AFrameWithoutSizeIs640By408) {
  gui::ScreenFrame* frame = Frame(1, PropertyListBuilder().End());
  EXPECT_EQ(frame->GetWidthUnits(), 640);
  EXPECT_EQ(frame->GetHeightUnits(), 408);
  EXPECT_EQ(frame->viewport().width, 640);
  EXPECT_EQ(frame->TypeId(), 10);
  gui::ScreenFrame* sized = Frame(2, PropertyListBuilder().Add(111, {100}).Add(112, {50}).End());
  EXPECT_EQ(sized->GetWidthUnits(), 100);
  EXPECT_EQ(sized->GetHeightUnits(), 50);
}

TEST_F(Frames, DrawingRefreshesFramesInOrderAndMembersInConstructionOrder) {
  Frame(1, PropertyListBuilder().End());
  Frame(2, PropertyListBuilder().End());
  Frame(3, PropertyListBuilder().End(), 1);
  // The members are made across the frames on purpose: frame 1 is drawn first with 11, then frame
  // 2 with 10 and 12 in the order they were made.
  Member(10, 2);
  Member(11, 1);
  Member(12, 2);
  Member(13, 3, 1);
  gui::ScreenEngine::DrawScreen(0);
  std::vector<int> order;
  for (const auto& d : draws) {
    order.push_back(d.id);
    // The clip is the whole area, not the frame's 640 by 408.
    EXPECT_EQ(d.clip.left, -4096);
    EXPECT_EQ(d.clip.top, 4096);
    EXPECT_EQ(d.clip.right, 4096);
    EXPECT_EQ(d.clip.bottom, -4096);
  }
  EXPECT_EQ(order, (std::vector<int>{11, 10, 12}));  // layer 1 untouched
  draws.clear();
  gui::ScreenEngine::DrawScreen(1);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].id, 13);
}

TEST_F(Frames, AMovedFrameMarksEveryMemberMoved) {
  gui::ScreenFrame* frame = Frame(1, PropertyListBuilder().Add(13, {0, 0}).End());
  RecordingContainer* a = Member(2, 1);
  RecordingContainer* b = Member(3, 1);
  gui::ScreenEngine::DrawScreen(0);
  EXPECT_FALSE(a->NeedsRedraw());
  // Moves the frame to 100, 50 over 200 ms. The members sit at 0, 0 in it, so their positions
  // become the frame's own.
  frame->SetProperty(13, std::vector<std::uint16_t>{100, 50, 200, 0}, 1);
  gui::ScreenEngine::SetTime(300);
  draws.clear();
  gui::ScreenEngine::DrawScreen(0);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_TRUE(draws[0].moved);
  EXPECT_TRUE(draws[1].moved);
  EXPECT_EQ(a->GetX(), 100);
  EXPECT_EQ(b->GetY(), 50);
  EXPECT_FALSE(b->NeedsRedraw());
}

TEST_F(Frames, TheViewRectangleIsClampedByTheParentFrame) {
  Frame(1, PropertyListBuilder().Add(104, {0}).Add(13, {-100, 0}).Add(111, {300}).Add(112, {200}).End());
  gui::ScreenFrame* child =
      Frame(2, PropertyListBuilder().Add(101, {1}).Add(13, {50, 20}).Add(111, {400}).Add(112, {100}).End());
  ASSERT_EQ(child->parent(), context->frames.Find(1, 0));
  gui::ScreenEngine::DrawScreen(0);  // leaves the origin of the last frame drawn
  // The child's origin: its position plus its parent's.
  EXPECT_EQ(context->frames.GetOriginX(), -50);
  // The x origin is -100 + 50 and the y origin 0 + 20.
  EXPECT_EQ(context->frames.GetOriginY(), 20);
  const gui::ScreenViewRect r = child->GetViewRect();
  EXPECT_EQ(r.left, -50);
  EXPECT_EQ(r.right, 200);  // the parent's right edge: -100 + 300
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.bottom, 0);  // the parent's bottom edge
  // The centre comes from the child's full 400 by 100, not from the clamped rectangle, so centre_y
  // is -30 although the bottom edge is cut to 0.
  EXPECT_EQ(r.centre_x, -50 + 200);
  EXPECT_EQ(r.centre_y, 20 - 50);
}

TEST_F(Frames, ATableNodeFadesItsTargetsAndPassesTheRowOnWhenTheFadeEnds) {
  Frame(1, PropertyListBuilder().End());
  RecordingContainer* a = Member(2, 1);
  RecordingContainer* b = Member(3, 1);
  gui::PropertyTableNode* table = Table(5, {{1, 300, 0}, {0, 300, 0}}, {2, 3, 99});
  EXPECT_EQ(table->TargetCount(), 2);  // 99 names no element
  gui_test::RecordingNode* child = AddNode(6, 0);
  table->AddChild(child);
  gui::ScreenEngine::SetTime(1000);
  // 2 is past the last of the two rows and selects row 0; the child is later told 0, not 2.
  table->Message(2);  // row 0: hide over 300 ms
  gui::ScreenEngine::SetTime(1299);
  EXPECT_TRUE(child->received.empty());
  gui::ScreenEngine::SetTime(1300);
  EXPECT_EQ(a->GetProperty(12, 0), 1);
  EXPECT_EQ(b->GetProperty(12, 0), 1);
  EXPECT_EQ(child->received, Messages{0});
  // A new row while the fade runs: the old one jumps to its end, the new one is applied,
  // and the children get the new row when it ends.
  child->received.clear();
  table->Message(1);
  gui::ScreenEngine::SetTime(1400);
  // Row 1 began at 1300 and would have ended at 1600. This message cuts it short, and row 0 runs
  // its own 300 ms from 1400 to 1700.
  table->Message(0);
  gui::ScreenEngine::SetTime(1401);
  EXPECT_EQ(a->GetProperty(12, 0), 0);      // row 1 reached its end
  EXPECT_EQ(child->received, Messages{1});  // and was passed on, its wait cut short
  gui::ScreenEngine::SetTime(1699);
  EXPECT_EQ(child->received, Messages{1});
  gui::ScreenEngine::SetTime(1700);
  EXPECT_EQ(a->GetProperty(12, 0), 1);
  EXPECT_EQ(child->received, (Messages{1, 0}));
  // Control messages other than activation are ignored; inactive, data is ignored too.
  table->Message(gui::kMsgNext);
  table->Message(gui::kMsgDeactivate);
  table->Message(1);
  // Long past any 300 ms fade, so a row that was wrongly accepted would have reached the child by
  // now.
  gui::ScreenEngine::SetTime(3000);
  EXPECT_EQ(a->GetProperty(12, 0), 1);
  EXPECT_EQ(child->received, (Messages{1, 0}));
}

TEST_F(Frames, ATableWithoutUsableRowsIgnoresData) {
  Frame(1, PropertyListBuilder().End());
  RecordingContainer* a = Member(2, 1);
  platform::LogCapture log;
  gui::PropertyTableNode* empty = Table(5, {}, {2});
  // The rows are 2 bytes long, so the node counts none of them as usable and row_count is 0
  // although the record holds one.
  gui::PropertyTableNode* shorter = Table(6, {{1, 0, 0}}, {2}, 2);  // property 12 needs 6 bytes
  // The log capture starts before the tables are made because the warning comes while they are
  // built, not when data arrives.
  EXPECT_EQ(log.CountContaining("shorter"), 1);
  empty->Message(3);
  shorter->Message(0);
  EXPECT_EQ(a->GetProperty(12, 0), 0);
  EXPECT_EQ(empty->row_count(), 0);
  EXPECT_EQ(shorter->row_count(), 0);
}

}  // namespace
