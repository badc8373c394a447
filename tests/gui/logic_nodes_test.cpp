// Variable bindings and logic nodes: built directly over the test variable table, with
// recording children, and driven on the engine clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_variables.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::RecordingNode;
using gui_test::TestVariableTable;
using Messages = std::vector<std::uint32_t>;

// Builds nodes by hand on screen 0 of the base fixture's context, so a case can send one message
// and compare exactly what the children recorded.
class LogicNodes : public gui_test::ScreenEngineTest {
 protected:
  template <typename T, typename... Args>
  T* Add(std::uint16_t id, Args... args) {
    // The id and screen given to the constructor must match those used for registration, because
    // lookups and RemoveScreen go by the registered pair. The tests never delete the node
    // themselves.
    auto* node = new T(id, 0, args...);
    context->nodes.Add(id, 0, node);
    return node;
  }
  // Recording children of a node, added in order.
  std::vector<RecordingNode*> Children(gui::ScreenNode* parent, int count, std::uint16_t first_id = 100) {
    std::vector<RecordingNode*> out;
    for (int i = 0; i < count; ++i) {
      // Ids run upward from first_id, so a case with several parents needs separate ranges, such
      // as 100, 110 and 120.
      out.push_back(AddNode(static_cast<std::uint16_t>(first_id + i), 0));
      parent->AddChild(out.back());
    }
    return out;
  }
};

// The edge cases of the logic nodes, one row each.
TEST_F(LogicNodes, EdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a selector ignores a position past its children; deactivate selects the first",
       [this] {
         auto* selector = Add<gui::SelectorNode>(1);
         auto kids = Children(selector, 3);
         // Three children occupy positions 0 to 2, so 3 is the first position out of range.
         selector->Message(3);
         for (auto* kid : kids) EXPECT_TRUE(kid->received.empty());
         selector->Message(1);
         EXPECT_EQ(kids[0]->received, (Messages{gui::kMsgDeactivate}));
         EXPECT_EQ(kids[1]->received, (Messages{gui::kMsgActivate}));
         // Deactivate acts here like position 0 and does not switch the selector itself off, which
         // is why active() still holds at the end.
         selector->Message(gui::kMsgDeactivate);
         EXPECT_EQ(kids[0]->received.back(), gui::kMsgActivate);
         EXPECT_EQ(kids[1]->received.back(), gui::kMsgDeactivate);
         EXPECT_EQ(kids[2]->received.back(), gui::kMsgDeactivate);
         selector->Message(gui::kMsgActivate);  // ignored, like refresh
         EXPECT_EQ(kids[0]->received.size(), 2u);
         EXPECT_TRUE(selector->active());
       }},
      {"a router passes data to the child at its route only",
       [this] {
         auto* router = Add<gui::RouterNode>(1);
         auto kids = Children(router, 3);
         // The route message is consumed by the router and not passed on; only the 7 that follows
         // reaches child 2.
         router->Message(gui::MsgSecond(2));
         router->Message(7);
         EXPECT_TRUE(kids[0]->received.empty());
         EXPECT_TRUE(kids[1]->received.empty());
         EXPECT_EQ(kids[2]->received, (Messages{7}));
         // Route 5 does not leave the old route in force: the 8 is dropped instead of going to
         // child 2.
         router->Message(gui::MsgSecond(5));  // no such child: nothing
         router->Message(8);
         EXPECT_EQ(kids[2]->received, (Messages{7}));
       }},
      {"route index, increment and decrement convert data",
       [this] {
         auto* route = Add<gui::RouteIndexNode>(1);
         auto* inc = Add<gui::IncrementNode>(2);
         auto* dec = Add<gui::DecrementNode>(3);
         auto r = Children(route, 1, 100);
         auto i = Children(inc, 1, 110);
         auto d = Children(dec, 1, 120);
         // The casts give the braced list one element type; the three node classes differ. Each
         // node gets 0, 4 and a refresh, and the refresh yields no route message.
         for (gui::ScreenNode* n : {static_cast<gui::ScreenNode*>(route), static_cast<gui::ScreenNode*>(inc),
                                    static_cast<gui::ScreenNode*>(dec)}) {
           n->Message(0);
           n->Message(4);
           n->Message(gui::kMsgRefresh);
         }
         EXPECT_EQ(r[0]->received, (Messages{gui::MsgSecond(0), gui::MsgSecond(4)}));
         EXPECT_EQ(i[0]->received, (Messages{gui::kMsgNext}));
         EXPECT_EQ(d[0]->received, (Messages{gui::kMsgPrev}));
       }},
      {"a message map's no-message pair swallows activation despite a real default",
       [this] {
         // The first matching pair wins, so 3 gives 9 and never 10. An unlisted 5 takes the
         // default 42, but an incoming kMsgNone is dropped before the default applies.
         auto* map = Add<gui::MessageMapNode>(
             1, std::vector<gui::MessageMapNode::Pair>{{gui::kMsgActivate, gui::kMsgNone}, {3, 9}, {3, 10}}, 42u);
         auto kids = Children(map, 1);
         map->Message(gui::kMsgActivate);
         map->Message(3);
         map->Message(5);
         map->Message(gui::kMsgNone);
         EXPECT_EQ(kids[0]->received, (Messages{9, 42}));
       }},
      {"a timer of 500 ms and 3 repeats fires at the first step at or after each due time",
       [this] {
         // The clock is set before the timer is built, because the first interval counts from the
         // current time.
         gui::ScreenEngine::SetTime(1000);
         auto* timer = Add<gui::TimerNode>(1, gui::kMsgNext, std::uint16_t{500}, std::uint16_t{3});
         auto kids = Children(timer, 1);
         std::vector<std::uint32_t> fired_at;
         kids[0]->on_message = [&, this](std::uint32_t) { fired_at.push_back(context->timers.now()); };
         // Each interval counts from the step that fired, not from the ideal due time. From 1000
         // the timer is due at 1500 and fires at 1640; the next is due at 2140, past the step at
         // 2120, so it fires at 2280; the third is due at 2780 and fires at 2920.
         for (std::uint32_t now = 1000; now <= 4000; now += 160) gui::ScreenEngine::SetTime(now);
         EXPECT_EQ(fired_at, (std::vector<std::uint32_t>{1640, 2280, 2920}));
         EXPECT_EQ(context->timers.Count(), 0);
         // The last step left the clock at 3880, so the new count is due at 4380 and fires at the
         // step 4500. Activation also restores the three repeats, giving 5000 and 5500 as the
         // remaining two.
         timer->Message(gui::kMsgActivate);  // restarts the count from now
         for (std::uint32_t now = 4000; now <= 6000; now += 250) gui::ScreenEngine::SetTime(now);
         EXPECT_EQ(fired_at.size(), 6u);
         EXPECT_EQ(fired_at[3], 4500u);
       }},
      {"an owned text lives while a screen binds it",
       [this] {
         {
           // The limit of 8 characters cuts the text after "a longer", with the space counted. The
           // node sits on screen 3 so that removing that screen alone ends the binding.
           auto* text = new gui::TextVariableNode(1, 3, TestVariableTable::kOwnedText, 8);
           context->nodes.Add(1, 3, text);
           gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, "a longer text than eight");
           EXPECT_STREQ(gui::ScreenEngine::GetText(TestVariableTable::kOwnedText), "a longer");
         }
         context->RemoveScreen(3);
         EXPECT_STREQ(gui::ScreenEngine::GetText(TestVariableTable::kOwnedText), "");
       }},
      {"an unbound text node takes no screen write and sends nothing",
       [this] {
         auto* text = Add<gui::TextVariableNode>(1, gui::kNoObjectId, std::uint16_t{20});
         auto kids = Children(text, 1);
         EXPECT_FALSE(text->SetFromScreen("x"));
         EXPECT_STREQ(text->GetText(), "");
         EXPECT_TRUE(kids[0]->received.empty());
       }},
      {"a constant read from a widget keeps its load-time value",
       [this] {
         table.u16 = 77;
         // The value is read once, as a constructor argument, so the node holds 77 and the later
         // change of the row to 5 cannot reach it. Focusing the screen brings the refresh that
         // publishes it.
         auto* constant = Add<gui::ConstantNode>(1, static_cast<std::uint32_t>(gui::ScreenEngine::GetInt(101)));
         auto kids = Children(constant, 1);
         table.u16 = 5;
         gui::ScreenEngine::FocusScreen(0);
         constant->Message(4);  // only refresh publishes
         EXPECT_EQ(kids[0]->received, (Messages{77}));
         EXPECT_EQ(constant->Kind(), gui::kKindConstant);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
    // Rows reuse id 1 on screen 0 and child ids from 100, so leftover nodes or running timers
    // would disturb the next row.
    context->RemoveScreen(gui::ScreenTimerList::kAllScreens);
  }
}

// One program write reaches every bound node of the widget on every screen; the row is
// written once and its callback runs once.
TEST_F(LogicNodes, ProgramWritesReachTextAndTriggerNodesOnEveryScreen) {
  std::vector<RecordingNode*> text_kids, trigger_kids;
  // Both screens use the same ids and bind the same widgets; only the screen number tells the
  // nodes apart.
  for (std::uint16_t screen : {0, 1}) {
    auto* text = new gui::TextVariableNode(1, screen, TestVariableTable::kOwnedText, 10);
    auto* trigger = new gui::TriggerNode(2, screen, TestVariableTable::kU16);
    context->nodes.Add(1, screen, text);
    context->nodes.Add(2, screen, trigger);
    auto* a = new RecordingNode;
    auto* b = new RecordingNode;
    context->nodes.Add(50, screen, a);
    context->nodes.Add(51, screen, b);
    text->AddChild(a);
    trigger->AddChild(b);
    text_kids.push_back(a);
    trigger_kids.push_back(b);
  }
  // Calls made while the nodes were being built must not count towards the exact list compared
  // below.
  table.calls.clear();
  gui::ScreenEngine::SetText(TestVariableTable::kOwnedText, "Skates");
  gui::ScreenEngine::SetTrigger(TestVariableTable::kU16, 9);
  EXPECT_STREQ(gui::ScreenEngine::GetText(TestVariableTable::kOwnedText), "Skates");
  EXPECT_EQ(table.u16, 9);
  // Two nodes are bound to each widget, yet each write appears once. The owned text is recorded
  // with the value 0 and the trigger with its new value 9.
  EXPECT_EQ(table.calls,
            (std::vector<TestVariableTable::Call>{{TestVariableTable::kOwnedText, 0}, {TestVariableTable::kU16, 9}}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(text_kids[i]->received, (Messages{gui::kMsgActivate}));
    EXPECT_EQ(trigger_kids[i]->received, (Messages{gui::kMsgActivate}));
  }
  auto* trigger = dynamic_cast<gui::TriggerNode*>(context->nodes.Find(2, 1));
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->GetValue(), 9);
  // NodeValue must reach the same 9 as the trigger's own getter, here for the node on screen 1.
  EXPECT_EQ(gui::NodeValue(trigger), 9);
}

// The interval is the record's unsigned 16 bits: 40 000 ms is not a negative interval.
TEST_F(LogicNodes, ALongTimerFiresOnceAtItsInterval) {
  // Read as signed 16 bits, 40000 would be -25536 and already due at the first step. The 7 is the
  // message the timer sends.
  auto* timer = Add<gui::TimerNode>(1, 7u, std::uint16_t{40000}, std::uint16_t{1});
  auto kids = Children(timer, 1);
  for (std::uint32_t now = 0; now < 40000; now += 1000) gui::ScreenEngine::SetTime(now);
  EXPECT_TRUE(kids[0]->received.empty());
  gui::ScreenEngine::SetTime(40000);
  // A further full interval has passed at 80000, but the single repeat is spent, so no second 7
  // arrives.
  gui::ScreenEngine::SetTime(80000);
  EXPECT_EQ(kids[0]->received, (Messages{7}));
}

}  // namespace
