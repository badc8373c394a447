/*
 * Checks how the context's node registry stores, finds, removes and messages nodes by id and
 * screen. Each test fills the context with recording nodes, acts through the registry or the
 * static engine calls, then reads what the nodes received or how many were deleted. Nodes bound to
 * a variable sit in a list of their own, so removal and lookup must cover both places while a send
 * by kind covers just the buckets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/screen_engine.h"
#include "gui/screen_variables.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::RecordingNode;
using gui_test::TestVariableTable;
using Messages = std::vector<std::uint32_t>;

class Registry : public gui_test::ScreenEngineTest {};

TEST_F(Registry, RemoveScreenTakesOnlyItsScreenBoundListAndTimersIncluded) {
  int deleted = 0;
  RecordingNode* kept = AddNode(1, 0, gui::kKindPlain, &deleted);
  AddNode(1, 1, gui::kKindPlain, &deleted);
  AddNode(9, 1, gui::kKindConstant, &deleted);
  // Both bound nodes watch the same variable on different screens, so the later write can show
  // which one is still attached.
  auto* bound_kept = new gui::IntVariableNode(2, 0, TestVariableTable::kU8);
  auto* bound_gone = new gui::IntVariableNode(2, 1, TestVariableTable::kU8);
  context->nodes.Add(2, 0, bound_kept);
  context->nodes.Add(2, 1, bound_gone);
  EXPECT_EQ(context->nodes.bound().head(), bound_gone);  // bound nodes are not in the buckets
  EXPECT_EQ(context->nodes.Find(2, 1), bound_gone);
  kept->StartTimer(10, 0);
  // This pointer dangles once screen 1's nodes are removed, so it is used only before that.
  RecordingNode* gone_timed = static_cast<RecordingNode*>(context->nodes.Find(1, 1));
  int data_deleted = 0;
  gone_timed->StartTimer(10, 0, new gui_test::CountedData(&data_deleted), true);

  context->timers.RemoveScreen(1);
  // Removing the timer deletes the data handed to it, while its node still exists.
  EXPECT_EQ(data_deleted, 1);
  context->nodes.RemoveScreen(1);
  // The two counted nodes on screen 1 are gone; the one on screen 0 brings the count to 3 when the
  // context is destroyed.
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(context->nodes.Find(1, 1), nullptr);
  EXPECT_EQ(context->nodes.Find(9, 1), nullptr);
  EXPECT_EQ(context->nodes.Find(2, 1), nullptr);
  EXPECT_EQ(context->nodes.Find(1, 0), kept);
  EXPECT_EQ(context->nodes.Find(2, 0), bound_kept);
  gui::ScreenEngine::SetTime(20);
  EXPECT_EQ(kept->timer_calls.size(), 1u);
  // A write now reaches only the remaining bound node.
  RecordingNode* child = AddNode(3, 0);
  bound_kept->AddChild(child);
  gui::ScreenEngine::SetInt(TestVariableTable::kU8, 4);
  EXPECT_EQ(child->received, Messages{4});
  // All remaining screens go with the context.
  gui::ScreenEngine::DestroyContext();
  EXPECT_EQ(deleted, 3);
  context = gui::ScreenEngine::CreateContext(&table);
  EXPECT_TRUE(context->nodes.empty());
  EXPECT_EQ(context->timers.Count(), 0);
}

TEST_F(Registry, SendToKindSkipsTheBoundList) {
  RecordingNode* constant0 = AddNode(1, 0, gui::kKindConstant);
  RecordingNode* constant1 = AddNode(2, 1, gui::kKindConstant);
  RecordingNode* plain = AddNode(3, 0);
  auto* bound = new gui::IntVariableNode(4, 0, TestVariableTable::kU8);
  context->nodes.Add(4, 0, bound);
  RecordingNode* child = AddNode(5, 0);
  bound->AddChild(child);
  // A node that reports kind 2 but takes no offers is kept in the buckets.
  RecordingNode* impostor = AddNode(6, 0, gui::kKindIntVariable);
  EXPECT_EQ(context->nodes.bucket(6).head(), impostor);

  context->nodes.SendToKind(8, gui::kKindConstant);
  context->nodes.SendToKind(9, gui::kKindIntVariable);
  EXPECT_EQ(constant0->received, Messages{8});
  EXPECT_EQ(constant1->received, Messages{8});
  EXPECT_TRUE(plain->received.empty());
  EXPECT_TRUE(child->received.empty());  // the bound int node was not visited
  EXPECT_EQ(impostor->received, Messages{9});

  // Message 10 is limited to screen 1, so the constant on screen 0 still holds only 8.
  context->nodes.SendToKindOnScreen(10, gui::kKindConstant, 1);
  EXPECT_EQ(constant0->received, Messages{8});
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(constant1->received, (Messages{8, 10}));
}

TEST_F(Registry, LinkObjectsWithAMissingEndLinksNothing) {
  RecordingNode* parent = AddNode(1, 0);
  AddNode(2, 1);
  EXPECT_FALSE(gui::ScreenEngine::LinkObjects(1, 2, 0));  // the child is on another screen
  // Here the parent end is missing: no object has id 7.
  EXPECT_FALSE(gui::ScreenEngine::LinkObjects(7, 1, 0));
  EXPECT_EQ(parent->ChildCount(), 0);
  EXPECT_EQ(gui::ScreenEngine::FindObject(2, 1), context->nodes.Find(2, 1));
  // Ids are looked up per screen, so id 2 on screen 1 does not answer for screen 0.
  EXPECT_EQ(gui::ScreenEngine::FindObject(2, 0), nullptr);
}

}  // namespace
