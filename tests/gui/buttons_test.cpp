// Button bindings, list selectors, the button-driven nodes and the scroll window, built
// directly and driven by ScreenEngine::ButtonEvent on the engine clock.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/button_nodes.h"
#include "gui/logic_nodes.h"
#include "gui/pointer_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_variables.h"
#include "platform/log.h"
#include "support/screen_fixture.h"

namespace {

using gui_test::RecordingNode;
using gui_test::TestVariableTable;
using Messages = std::vector<std::uint32_t>;

// Edge values for the second argument of ButtonEvent; a binding answers to these two and ignores
// 0, 1 and 4.
constexpr std::uint32_t kPress = 2, kRelease = 3;

class Buttons : public gui_test::ScreenEngineTest {
 protected:
  // Builds a node and enters it on layer 0 under id. The id is not passed on to the constructor,
  // so callers give it twice: once as the key and once as the first constructor argument.
  template <typename T, typename... Args>
  T* Add(std::uint16_t id, Args... args) {
    auto* node = new T(args...);
    context->nodes.Add(id, 0, node);
    return node;
  }
  // Bit 1 of flags selects the wrapping end mode; index is the starting entry, counted from 0.
  gui::ListIndexNode* Selector(std::uint16_t id, std::uint16_t flags, std::uint16_t count, std::uint16_t index) {
    return Add<gui::ListIndexNode>(id, flags, count, index, id, std::uint16_t{0});
  }
  // The child must be both entered in the context and linked under the parent; its received list
  // then shows what the parent sends, in order.
  RecordingNode* Child(gui::ScreenNode* parent, std::uint16_t id) {
    RecordingNode* child = AddNode(id, 0);
    parent->AddChild(child);
    return child;
  }
  // Steps the clock from `from` to `to` in 10 ms steps.
  void Run(std::uint32_t from, std::uint32_t to) {
    // Small steps let a repeat timer fire at its own due time, so recorded times are exact when
    // they are multiples of 10 from the start. The end time is included if the steps land on it.
    for (std::uint32_t now = from; now <= to; now += 10) gui::ScreenEngine::SetTime(now);
  }
};

// The selector's and the input base's edge cases, one row each.
TEST_F(Buttons, SelectorAndRepeatEdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  // The rows run on one context and reuse ids such as 1 and 10, so the loop below has to clear the
  // context after each row.
  const Row rows[] = {
      {"next at the end wraps in end mode 1 and stays without sending otherwise",
       [this] {
         // Both selectors start on 4, the last of 5 entries, and differ just in the end mode.
         auto* wrap = Selector(1, 1, 5, 4);
         auto* stop = Selector(2, 0, 5, 4);
         auto* a = Child(wrap, 10);
         auto* b = Child(stop, 11);
         wrap->Message(gui::kMsgNext);
         stop->Message(gui::kMsgNext);
         EXPECT_EQ(a->received, (Messages{0}));
         EXPECT_EQ(wrap->GetIndex(), 0);
         EXPECT_TRUE(b->received.empty());
         EXPECT_EQ(stop->GetIndex(), 4);
         // Stepping back from entry 0 wraps the other way, to 4.
         wrap->Message(gui::kMsgPrev);
         EXPECT_EQ(a->received, (Messages{0, 4}));
       }},
      {"selecting the published index sends nothing",
       [this] {
         auto* s = Selector(1, 0, 5, 0);
         auto* a = Child(s, 10);
         s->Message(2);
         // The second 2 is already the published index and 7 is outside 0 to 4, so one message is
         // expected from three.
         s->Message(2);
         s->Message(7);  // past the count
         EXPECT_EQ(a->received, (Messages{2}));
       }},
      {"its own broadcast coming back through a loop does not select again",
       [this] {
         auto* s = Selector(1, 0, 5, 0);
         auto* loop = Child(s, 10);
         // Makes a cycle: the selector sends to loop, which passes the message straight back to
         // the selector.
         loop->forward = true;
         loop->AddChild(s);
         auto* watch = Child(s, 11);
         s->Message(3);
         // The returning 3 equals the published index and is dropped; without that check the
         // watcher would see 3 more than once, or the cycle would not end.
         EXPECT_EQ(watch->received, (Messages{3}));
         EXPECT_EQ(s->published(), 3);
       }},
      {"the second channel sets the count, 0 as 1, and pulls the index below it",
       [this] {
         auto* s = Selector(1, 0, 5, 4);
         // Count 0 is taken as 1, so the sole valid index is 0 and the old index 4 is pulled down
         // to it. The later count of 3 leaves the index valid.
         s->Message(gui::MsgSecond(0));
         EXPECT_EQ(s->GetCount(), 1);
         EXPECT_EQ(s->GetIndex(), 0);
         s->Message(gui::MsgSecond(3));
         EXPECT_EQ(s->GetCount(), 3);
       }},
      {"a selector with count 0 does not step",
       [this] {
         // Both end modes are tried, as neither has an entry to stop at or wrap to. The ids are
         // offset by flags so that the two selectors and their children do not clash.
         for (std::uint16_t flags : {0, 1}) {
           auto* s = Selector(static_cast<std::uint16_t>(1 + flags), flags, 0, 0);
           auto* a = Child(s, static_cast<std::uint16_t>(10 + flags));
           s->Message(gui::kMsgNext);
           s->Message(gui::kMsgPrev);
           EXPECT_EQ(s->GetIndex(), 0);
           EXPECT_TRUE(a->received.empty());
         }
       }},
      {"a held button repeats faster after every third repeat",
       [this] {
         auto* node = new gui::InputNode(1, 0);
         context->nodes.Add(1, 0, node);
         std::vector<std::uint32_t> due;
         gui::ScreenEngine::SetTime(1000);
         node->PointerEvent(0, 1, 0, 0, 0, 0);  // the first event counts no time
         node->StartRepeat(300);
         // Steps of 2 ms hit every expected due time exactly, and the last step, 2812, is the
         // seventh repeat at 1000 + 1812.
         for (std::uint32_t now = 1010; now <= 2812; now += 2) {
           gui::ScreenEngine::SetTime(now);
           node->PointerEvent(0, 1, 0, 0, 0, 0);
           if (node->RepeatDue()) due.push_back(now - 1000);
         }
         // Three repeats come 300 ms apart, the next three 240 ms apart, and the seventh 192 ms
         // later: after every third repeat the interval shrinks to four fifths, 300 to 240 to 192.
         EXPECT_EQ(due, (std::vector<std::uint32_t>{300, 600, 900, 1140, 1380, 1620, 1812}));
       }},
      {"only edges 2 and 3 reach the bindings",
       [this] {
         // The node is bound to source 8 and button 5; both must match for an event to reach it.
         auto* s = Add<gui::ButtonStateNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{8}, std::uint8_t{5},
                                             std::uint16_t{0});
         auto* a = Child(s, 10);
         for (std::uint32_t edge : {0u, 1u, 4u}) gui::ScreenEngine::ButtonEvent(8, edge, 5, 0);
         gui::ScreenEngine::ButtonEvent(7, kPress, 5, 0);  // another source
         gui::ScreenEngine::ButtonEvent(8, kPress, 4, 0);  // another button
         EXPECT_TRUE(a->received.empty());
         gui::ScreenEngine::ButtonEvent(8, kPress, 5, 0);
         gui::ScreenEngine::ButtonEvent(8, kRelease, 5, 0);
         EXPECT_EQ(a->received, (Messages{1, 0}));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
    // Deletes the row's nodes, so pointers held by the row are dead from here on. The bindings
    // must go with the nodes, or a later event would reach a deleted one.
    context->RemoveScreen(gui::ScreenTimerList::kAllScreens);
    EXPECT_TRUE(context->button_groups.empty());
  }
}

// The button nodes' edge cases.
TEST_F(Buttons, ButtonNodeEdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"a step node held for a second steps at 0, 400, 500 ... 1000 ms",
       [this] {
         // 100 entries starting at 0, a first repeat after 400 ms and further ones 100 ms apart.
         // The count is large enough that eight steps never reach the end.
         auto* step = Add<gui::ButtonStepNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{8}, std::uint8_t{1},
                                               std::uint16_t{100}, std::uint16_t{0}, std::uint16_t{400},
                                               std::uint16_t{100}, std::uint16_t{0});
         auto* a = Child(step, 10);
         std::vector<std::uint32_t> at;
         // Notes the engine clock at each step, which the message alone does not show.
         a->on_message = [&, this](std::uint32_t) { at.push_back(context->timers.now()); };
         gui::ScreenEngine::SetTime(5000);
         gui::ScreenEngine::ButtonEvent(8, kPress, 1, 0);
         Run(5010, 6000);
         gui::ScreenEngine::ButtonEvent(8, kRelease, 1, 0);
         // A full second passes after the release, so a repeat timer left running would add
         // entries to the list.
         Run(6010, 7000);
         EXPECT_EQ(at, (std::vector<std::uint32_t>{5000, 5400, 5500, 5600, 5700, 5800, 5900, 6000}));
         EXPECT_EQ(step->GetIndex(), 8);
       }},
      {"with flag 0x1000 a second press within delay + 100 ms is ignored",
       [this] {
         // The delay is 200 ms, so a press at 1000 blocks others until 1300. The press at 1100 is
         // ignored although the button was released in between, and the one at 1350 counts.
         auto* step = Add<gui::ButtonStepNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{8}, std::uint8_t{1},
                                               std::uint16_t{100}, std::uint16_t{0}, std::uint16_t{200},
                                               std::uint16_t{100}, std::uint16_t{0x1000});
         gui::ScreenEngine::SetTime(1000);
         gui::ScreenEngine::ButtonEvent(8, kPress, 1, 0);
         gui::ScreenEngine::ButtonEvent(8, kRelease, 1, 0);
         Run(1010, 1100);
         gui::ScreenEngine::ButtonEvent(8, kPress, 1, 0);
         gui::ScreenEngine::ButtonEvent(8, kRelease, 1, 0);
         EXPECT_EQ(step->GetIndex(), 1);
         Run(1110, 1350);
         gui::ScreenEngine::ButtonEvent(8, kPress, 1, 0);
         EXPECT_EQ(step->GetIndex(), 2);
       }},
      {"flags 0x20 step backwards",
       [this] {
         // The node starts at 2 of 4 entries, so one backward step gives 1.
         auto* step = Add<gui::ButtonStepNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{3}, std::uint8_t{1},
                                               std::uint16_t{4}, std::uint16_t{2}, std::uint16_t{0}, std::uint16_t{0},
                                               std::uint16_t{0x20});
         gui::ScreenEngine::ButtonEvent(3, kPress, 1, 0);
         EXPECT_EQ(step->GetIndex(), 1);
       }},
      {"a wrapping pair steps from the last entry to 0 and back",
       [this] {
         // Button 2 steps forward and button 1 back. From entry 2 of 3 the first press wraps to 0
         // and the second wraps back to 2; the releases send nothing.
         auto* pair = Add<gui::ButtonPairStepNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{8},
                                                   std::uint8_t{2}, std::uint8_t{1}, std::uint16_t{3}, std::uint16_t{2},
                                                   std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{1});
         auto* a = Child(pair, 10);
         gui::ScreenEngine::ButtonEvent(8, kPress, 2, 0);
         gui::ScreenEngine::ButtonEvent(8, kRelease, 2, 0);
         gui::ScreenEngine::ButtonEvent(8, kPress, 1, 0);
         gui::ScreenEngine::ButtonEvent(8, kRelease, 1, 0);
         EXPECT_EQ(a->received, (Messages{0, 2}));
       }},
      {"a virtual button presses and releases like the real button",
       [this] {
         auto* state = Add<gui::ButtonStateNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{4},
                                                 std::uint8_t{6}, std::uint16_t{0});
         auto* a = Child(state, 10);
         // Its source and button are the same 4 and 6 as the state node's, which is the sole
         // connection between the two: there is no parent link.
         auto* virtual_button =
             Add<gui::VirtualButtonNode>(2, std::uint16_t{2}, std::uint16_t{0}, std::uint8_t{4}, std::uint8_t{6});
         auto* b = Child(virtual_button, 11);
         virtual_button->Message(1);
         virtual_button->Message(0);
         virtual_button->Message(gui::kMsgRefresh);
         EXPECT_EQ(a->received, (Messages{1, 0}));
         // Output goes through the button bindings, so the virtual button's own children hear
         // nothing, and a refresh does not count as a press.
         EXPECT_TRUE(b->received.empty());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
    context->RemoveScreen(gui::ScreenTimerList::kAllScreens);
    EXPECT_TRUE(context->button_groups.empty());
  }
}

// With flag 0x400 the source comes from a node; a refresh after it changes moves the
// binding to the new source.
TEST_F(Buttons, ASourceNodeChangeMovesTheBinding) {
  table.u8 = 1;
  auto* source = Add<gui::IntVariableNode>(1, std::uint16_t{1}, std::uint16_t{0}, TestVariableTable::kU8);
  // With flag 0x400 the argument 1 is the id of the node above, not a source number; that node
  // reads u8, which also happens to be 1 at the start.
  auto* state = Add<gui::ButtonStateNode>(2, std::uint16_t{2}, std::uint16_t{0}, std::uint8_t{1}, std::uint8_t{5},
                                          std::uint16_t{0x400});
  auto* a = Child(state, 10);
  gui::ScreenEngine::ButtonEvent(1, kPress, 5, 0);
  EXPECT_EQ(a->received, (Messages{1}));
  gui::ScreenEngine::SetInt(TestVariableTable::kU8, 2);
  // Focusing the layer brings the refresh that makes the state node read its source again.
  gui::ScreenEngine::FocusScreen(0);
  EXPECT_EQ(state->source(), 2);
  a->received.clear();
  // The old source must be dropped, not kept beside the new one.
  gui::ScreenEngine::ButtonEvent(1, kPress, 5, 0);
  EXPECT_TRUE(a->received.empty());
  gui::ScreenEngine::ButtonEvent(2, kRelease, 5, 0);
  EXPECT_EQ(a->received, (Messages{0}));
  (void)source;
}

// A virtual button fed by the state node of its own (source, button) loops through the
// button map; the delivery limit stops it with one warning.
TEST_F(Buttons, AVirtualButtonLoopStopsAtTheDeliveryLimit) {
  auto* state = Add<gui::ButtonStateNode>(1, std::uint16_t{1}, std::uint16_t{0}, std::uint8_t{8}, std::uint8_t{9},
                                          std::uint16_t{0});
  auto* virtual_button =
      Add<gui::VirtualButtonNode>(2, std::uint16_t{2}, std::uint16_t{0}, std::uint8_t{8}, std::uint8_t{9});
  // Closes the loop: a press on 8, 9 makes the state node send 1, and the virtual button turns
  // that into another press on 8, 9.
  state->AddChild(virtual_button);
  platform::LogCapture log;
  gui::ScreenEngine::ButtonEvent(8, kPress, 9, 0);
  EXPECT_EQ(log.CountContaining("Screen engine"), 1) << log.Text();
  EXPECT_EQ(log.CountContaining("dropped"), 1) << log.Text();
  // The engine still answers afterwards: a release goes through once more.
  auto* a = Child(state, 10);
  gui::ScreenEngine::ButtonEvent(8, kRelease, 9, 0);
  // The release loops in the same way and may deliver more than once, so just the first message is
  // checked.
  EXPECT_EQ(a->received.front(), 0u);
}

// The scroll window keeps its window over the total and publishes row and top.
TEST_F(Buttons, AScrollWindowMovesByStepKind) {
  // Neither node has a variable behind it, so each holds its value itself. The window finds them
  // by the ids 1 and 2 passed as its last arguments.
  auto* row = Add<gui::IntVariableNode>(1, std::uint16_t{1}, std::uint16_t{0}, gui::kNoObjectId);
  auto* top = Add<gui::IntVariableNode>(2, std::uint16_t{2}, std::uint16_t{0}, gui::kNoObjectId);
  row->Message(0);
  top->Message(0);
  auto* window = Add<gui::ScrollWindowNode>(3, std::uint16_t{3}, std::uint16_t{0}, std::uint8_t{1}, std::uint8_t{0},
                                            std::uint16_t{20}, std::uint16_t{5}, std::uint16_t{1}, std::uint16_t{2});
  auto* a = Child(window, 10);
  // With top 0 the window shows 0 to 4, so 5 is one past it: top moves to 1 and the row within the
  // window is 5 - 1 = 4.
  window->Message(5);
  EXPECT_EQ(top->value(), 1);
  EXPECT_EQ(row->value(), 4);
  // 15 is the last possible top with 5 of 20 entries showing, and the row is 17 - 15 = 2.
  window->Message(17);
  EXPECT_EQ(top->value(), 15);
  EXPECT_EQ(row->value(), 2);
  // For each move the children get the top on the second channel before the row on the first.
  EXPECT_EQ(a->received, (Messages{gui::MsgSecond(1), 4, gui::MsgSecond(15), 2}));
  window->Message(gui::kMsgNext);  // 18: inside the window
  EXPECT_EQ(row->value(), 3);
  window->Message(gui::kMsgPageFwd);  // the window one page back
  // One page is the window height: 15 - 5 = 10.
  EXPECT_EQ(top->value(), 10);
  window->Message(gui::kMsgDeactivate);
  // 3 lies outside the window 10 to 14 and would move it if the node were still active.
  window->Message(3);
  EXPECT_EQ(top->value(), 10);
}

}  // namespace
