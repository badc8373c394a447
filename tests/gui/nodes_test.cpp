/*
 * Exercises how screen nodes pass messages to their children, how timers call nodes, and how ids
 * are handed out. Each test puts nodes into the fixture's context, drives them with calls such as
 * Message, Broadcast, SetTime or SendCode, and compares what the recording nodes and the sounds
 * list collected. Time moves only when a test calls SetTime, so one such call is one pass over the
 * timers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/screen_engine.h"
#include "gui/screen_node.h"
#include "platform/log.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::CountedData;
using gui_test::RecordingNode;
using Messages = std::vector<std::uint32_t>;

class Nodes : public gui_test::ScreenEngineTest {};

TEST_F(Nodes, ANodeCreatedInactiveIgnoresDataUntilActivated) {
  auto* sound = new gui::ScreenSoundNode(1, 0, 60, 2);
  context->nodes.Add(1, 0, sound);
  // Switched on by hand, because Publish, which leaves this at 1, is not called here. The silence
  // below then comes from the inactive flag alone.
  context->sounds_enabled = 1;
  sound->Message(gui::kMsgDeactivate);  // what the reader sends for the inactive bit
  EXPECT_FALSE(sound->active());
  // Messages to an inactive node are dropped, not queued: after activation only the second 5
  // plays.
  sound->Message(5);
  sound->Message(gui::kMsgNext);
  EXPECT_TRUE(sounds.empty());
  sound->Message(gui::kMsgActivate);
  EXPECT_TRUE(sounds.empty());  // activation alone plays nothing
  sound->Message(5);
  EXPECT_EQ(sounds, (std::vector<Sound>{{60, 2}}));
}

TEST_F(Nodes, BroadcastFollowsAddChildAndBucketsAreNewestFirst) {
  RecordingNode* parent = AddNode(1, 0);
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    RecordingNode* child = AddNode(static_cast<std::uint16_t>(10 + i), 0);
    child->on_message = [&order, i](std::uint32_t) { order.push_back(i); };
    parent->AddChild(child);
  }
  parent->Broadcast(42);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  // Ids 3 and 11 share bucket 3: the later one is at its head.
  RecordingNode* a = AddNode(3, 0);
  // Id 11 already belongs to the second child of the loop. A duplicate add goes to the head of the
  // bucket and replaces nothing, which is why the twin below still reaches that child.
  RecordingNode* b = AddNode(11, 0);
  EXPECT_EQ(context->nodes.bucket(3).head(), b);
  EXPECT_EQ(context->nodes.bucket(3).head()->GetNext(), a);
  EXPECT_EQ(context->nodes.Find(3, 0), a);
  EXPECT_EQ(context->nodes.Find(3, 1), nullptr);
  // A node sharing another's children reaches the same nodes.
  RecordingNode* twin = AddNode(2, 0);
  twin->ShareChildren(parent->children());
  order.clear();
  twin->Broadcast(1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(Nodes, ATimerStoppedByAnEarlierCallbackIsSkippedAndFreedAtTheEndOfThePass) {
  RecordingNode* first = AddNode(1, 0);
  RecordingNode* second = AddNode(2, 0);
  int data_deleted = 0;
  gui::ScreenTimer* doomed = second->StartTimer(100, 7, new CountedData(&data_deleted), true);
  ASSERT_NE(doomed, nullptr);
  first->StartTimer(100, 1);
  // This timer was started before first's, so it is stopped and started again to move it behind.
  // Only then can first's callback stop it before the pass gets there.
  context->timers.Stop(doomed);
  EXPECT_EQ(data_deleted, 1);                                                 // stopped outside a pass: gone at once
  doomed = second->StartTimer(100, 7, new CountedData(&data_deleted), true);  // listed after first's
  first->on_timer = [&](gui::ScreenTimer*, gui::ScreenTimerData*) {
    second->StopTimer(doomed);
    EXPECT_EQ(data_deleted, 1);  // still held by the pass
  };
  // Timers are called on each pass between start and end, not just at the end: 10 is far short of
  // 100, yet first is called and its timer stays listed.
  gui::ScreenEngine::SetTime(10);
  EXPECT_EQ(first->timer_calls.size(), 1u);
  EXPECT_TRUE(second->timer_calls.empty());
  EXPECT_EQ(data_deleted, 2);
  EXPECT_EQ(context->timers.Count(), 1);
}

TEST_F(Nodes, ATimerRestartedInItsOwnCallbackKeepsRunning) {
  gui::ScreenEngine::SetTime(1000);
  RecordingNode* node = AddNode(1, 0);
  node->StartTimer(50, 3);
  node->on_timer = [&](gui::ScreenTimer* timer, gui::ScreenTimerData*) {
    // At 1050 the timer has reached its end and would be dropped after this call. Restarting gives
    // it a new span from 1050 to 1050 + 200 = 1250.
    if (context->timers.now() >= 1050) node->RestartTimer(200, timer);
  };
  gui::ScreenEngine::SetTime(1020);
  gui::ScreenEngine::SetTime(1050);
  gui::ScreenEngine::SetTime(1100);
  using Call = RecordingNode::TimerCall;
  // Each entry holds the time, start, end and timer id as the callback found them, so the 1050
  // call still shows the old span and the new one first appears at 1100.
  EXPECT_EQ(node->timer_calls,
            (std::vector<Call>{{1020, 1000, 1050, 3}, {1050, 1000, 1050, 3}, {1100, 1050, 1250, 3}}));
  EXPECT_EQ(context->timers.Count(), 1);
  node->StopMyTimers();
  EXPECT_EQ(context->timers.Count(), 0);
}

TEST_F(Nodes, ATimerIsNotCalledBeforeItsStart) {
  RecordingNode* node = AddNode(1, 0);
  // Add takes absolute times, here 500 to 600, while StartTimer counts its duration from the
  // current time. The start is inclusive.
  context->timers.Add(500, 600, node, 9, nullptr, false);
  gui::ScreenEngine::SetTime(499);
  EXPECT_TRUE(node->timer_calls.empty());
  gui::ScreenEngine::SetTime(500);
  EXPECT_EQ(node->timer_calls.size(), 1u);
}

TEST_F(Nodes, PublishIsSilentAndSoundNodesThenFollowTheirActiveFlag) {
  auto* active = new gui::ScreenSoundNode(1, 0, 70, 1);
  auto* inactive = new gui::ScreenSoundNode(2, 0, 71, 2);
  context->nodes.Add(1, 0, active);
  context->nodes.Add(2, 0, inactive);
  inactive->Message(gui::kMsgDeactivate);
  // Constants and list selectors answer the refresh by sending to their children.
  RecordingNode* constant = AddNode(3, 0, gui::kKindConstant);
  RecordingNode* selector = AddNode(4, 1, gui::kKindListSelector);
  RecordingNode* plain = AddNode(5, 0);
  std::vector<int> order;
  constant->on_message = [&](std::uint32_t) { order.push_back(6); };
  selector->on_message = [&](std::uint32_t) { order.push_back(5); };
  // With forward set, both nodes pass the refresh on to the active sound node. It would play if
  // Publish did not keep sounds off until it is done.
  constant->forward = selector->forward = true;
  constant->AddChild(active);
  selector->AddChild(active);
  context->nodes.Publish(-1);
  EXPECT_EQ(order, (std::vector<int>{6, 5}));  // constants first
  EXPECT_TRUE(plain->received.empty());
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(context->sounds_enabled, 1);
  // One screen only.
  order.clear();
  context->nodes.Publish(0);
  EXPECT_EQ(order, (std::vector<int>{6}));
  // Afterwards: the active node plays on activation and on data; the inactive one only wakes.
  active->Message(gui::kMsgActivate);
  active->Message(12);
  inactive->Message(12);
  inactive->Message(gui::kMsgActivate);
  // Both entries are the active node's. The other one dropped the 12, and waking it made no sound.
  EXPECT_EQ(sounds, (std::vector<Sound>{{70, 1}, {70, 1}}));
  inactive->Message(gui::kMsgNext);
  EXPECT_EQ(sounds.back(), (Sound{71, 2}));
  // Without a hook nothing happens.
  gui::ScreenEngine::SetSoundHook(nullptr);
  active->Message(1);
  EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(Nodes, NextFreeIdWrapsAndSkipsIdsInUse) {
  context->next_id = 65533;
  AddNode(65534, 0);
  AddNode(gui::kFirstEngineId, 0);
  AddNode(gui::kFirstEngineId + 1, 1);  // another screen does not count
  // The search starts after next_id: 65534 is taken, it wraps to kFirstEngineId, also taken, and
  // stops at the id that only screen 1 uses.
  EXPECT_EQ(gui::ScreenEngine::NextFreeId(0), gui::kFirstEngineId + 1);
  auto* node = new RecordingNode;
  // The id returned above is not offered again although no node took it, so asking for an id
  // already moves the counter.
  EXPECT_EQ(context->nodes.AddWithNewId(0, node), gui::kFirstEngineId + 2);
  EXPECT_EQ(context->nodes.Find(gui::kFirstEngineId + 2, 0), node);
}

TEST_F(Nodes, NextFreeIdGivesNoneWhenTheWholeRangeIsTaken) {
  // An int counter can step past the last id; a 16-bit one would wrap to 0 after 65535.
  for (int id = gui::kFirstEngineId; id <= gui::kLastEngineId; ++id) AddNode(static_cast<std::uint16_t>(id), 2);
  EXPECT_EQ(gui::ScreenEngine::NextFreeId(2), gui::kNoObjectId);
  auto* node = new RecordingNode;
  EXPECT_EQ(context->nodes.AddWithNewId(2, node), gui::kNoObjectId);
  EXPECT_EQ(context->nodes.Find(gui::kNoObjectId, 2), nullptr);
  delete node;  // not added: still the caller's
  EXPECT_NE(gui::ScreenEngine::NextFreeId(3), gui::kNoObjectId);
}

TEST_F(Nodes, ALinkCycleStopsAtTheDepthLimitWithOneWarning) {
  RecordingNode* a = AddNode(1, 0);
  RecordingNode* b = AddNode(2, 0);
  a->forward = b->forward = true;
  ASSERT_TRUE(gui::ScreenEngine::LinkObjects(1, 2, 0));
  ASSERT_TRUE(gui::ScreenEngine::LinkObjects(2, 1, 0));
  platform::LogCapture log;
  a->Message(5);
  // The 1 is the outermost delivery to a; the depth limit counts only the nested ones that follow.
  EXPECT_EQ(a->received.size() + b->received.size(), 1u + gui::ScreenNode::kMaxDeliveryDepth);
  EXPECT_EQ(log.CountContaining("cycle"), 1);
  // The next outermost call delivers again and warns again.
  a->Message(6);
  EXPECT_EQ(log.CountContaining("cycle"), 2);
  // The depth must unwind fully, or the next outermost call would start part of the way to the
  // limit.
  EXPECT_EQ(context->delivery.depth, 0);
}

TEST_F(Nodes, ABranchingCycleEndsWithinTheDeliveryBudget) {
  RecordingNode* a = AddNode(1, 0);
  RecordingNode* b = AddNode(2, 0);
  RecordingNode* c = AddNode(3, 0);
  // Each visit to a starts two branches that both lead back to it, so deliveries double every two
  // levels. At depth 40 that is 2^20, over a million, so a depth limit alone is not enough and a
  // total budget is needed.
  a->forward = b->forward = c->forward = true;
  a->AddChild(b);
  a->AddChild(c);
  b->AddChild(a);
  c->AddChild(a);
  platform::LogCapture log;
  a->Message(1);
  EXPECT_EQ(a->received.size() + b->received.size() + c->received.size() - 1, gui::ScreenNode::kMaxDeliveriesPerCall);
  EXPECT_EQ(log.CountContaining("cycle"), 1);
}

TEST_F(Nodes, CodeNodesAnswerTheirCodeWhileTheyLive) {
  auto* code = new gui::ScreenCodeNode(1, 0, 77, 1234);
  context->nodes.Add(1, 0, code);
  RecordingNode* child = AddNode(2, 0);
  code->AddChild(child);
  gui::ScreenEngine::SendCode(76);
  EXPECT_TRUE(child->received.empty());
  gui::ScreenEngine::SendCode(77);
  EXPECT_EQ(child->received, Messages{1234});
  context->code_hook(77);  // the program's hook does nothing
  EXPECT_EQ(child->received, Messages{1234});
  // Removing the screen must also take the code node off code_nodes, or the last SendCode would
  // still find an entry for it.
  context->nodes.RemoveScreen(0);
  EXPECT_TRUE(context->code_nodes.empty());
  gui::ScreenEngine::SendCode(77);
}

}  // namespace
