/*
 * Routes button presses and releases from numbered sources to screen nodes that step through
 * lists, and registers the functions that build these nodes from screen records. ButtonEvent finds
 * the source's group in g_ScreenContext, and matching bindings call ButtonState on their owner,
 * which steps its index or broadcasts the button state. A selector sends its new index to its
 * children through Select, while publishing_ and published_ keep an index held in another node
 * from being sent twice. The scroll window works apart from buttons, turning entry numbers into a
 * top and a row held in two other nodes.
 */
#include "gui/button_nodes.h"

#include <algorithm>
#include <new>

#include "gui/logic_nodes.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_format.h"
#include "gui/screen_variables.h"
#include "platform/log.h"

namespace gui {

namespace {

// Returns null both without a context and when no binding listens to the source. Look the group up
// again rather than keeping the pointer, since deleting its last binding deletes the group.
ButtonGroup* FindGroup(std::uint8_t source) {
  if (!g_ScreenContext) return nullptr;
  for (ScreenListItem* i = g_ScreenContext->button_groups.head(); i; i = i->GetNext()) {
    auto* group = static_cast<ButtonGroup*>(i);
    if (group->source() == source) return group;
  }
  return nullptr;
}

// Whether the node holds a value NodeValue can read (an index, count or source holder).
bool HoldsValue(const ScreenNode* node) {
  // A dynamic_cast of null gives null, so a null node yields false and FindValueNode needs no test
  // of its own.
  return dynamic_cast<const IntVariableNode*>(node) || dynamic_cast<const TriggerNode*>(node) ||
         dynamic_cast<const ListSelector*>(node) || dynamic_cast<const ConstantNode*>(node);
}

ScreenNode* FindValueNode(std::uint16_t id, std::uint16_t screen) {
  ScreenNode* node = ScreenEngine::FindObject(id, screen);
  return HoldsValue(node) ? node : nullptr;
}

}  // namespace

ButtonBinding::ButtonBinding(ListSelector* owner, std::uint8_t source, std::uint8_t button)
    : owner_(owner), source_(source), button_(button) {
  // Without a context, or without memory for the group, the binding still exists but is in no
  // group and gets no events.
  if (!g_ScreenContext) return;
  ButtonGroup* group = FindGroup(source);
  if (!group) {
    group = new (std::nothrow) ButtonGroup(source);
    if (!group) return;
    g_ScreenContext->button_groups.Append(group);
  }
  group->bindings().push_back(this);
}

ButtonBinding::~ButtonBinding() {
  ButtonGroup* group = FindGroup(source_);
  if (!group) return;
  auto& list = group->bindings();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (list.empty()) {
    // FindGroup returned a group, so g_ScreenContext is set here. The group leaves the list before
    // it is deleted, or the list would keep a dangling item.
    g_ScreenContext->button_groups.Remove(group);
    delete group;
  }
}

void ButtonBinding::Notify(bool pressed) {
  if (owner_) owner_->ButtonState(button_, pressed ? 1 : 0);
}

void RepeatSettings::Init(std::uint16_t flags, std::uint16_t d, std::uint16_t i) {
  delay = d;
  interval = i;
  mode = 0;
  held = 0;
  // With the flag, a delay of 300 becomes 400, and a delay of 0 becomes 100, so the timer that
  // ends mode 2 still starts. The interval is left as given.
  if (flags & 0x1000) {
    mode = 1;
    delay = static_cast<std::uint16_t>(delay + 100);
  }
}

RepeatButtonBinding::Clock::Clock(RepeatButtonBinding* binding)
    : ScreenObject(binding->owner() ? binding->owner()->GetId() : 0,
                   binding->owner() ? binding->owner()->GetScreen() : 0),
      binding_(binding) {}

void RepeatButtonBinding::Clock::OnTimer(std::uint32_t now, std::uint32_t, std::uint32_t end, std::uint32_t,
                                         ScreenTimerData*, ScreenTimer* timer) {
  binding_->TimerDue(now, end, timer);
}

// The base is built before clock_, which matters because the Clock constructor already calls
// owner() on this binding.
RepeatButtonBinding::RepeatButtonBinding(ListSelector* owner, std::uint8_t source, std::uint8_t button,
                                         RepeatSettings* settings)
    : ButtonBinding(owner, source, button), settings_(settings), clock_(this) {}

// In mode 1 a press steps the owner and moves to mode 2, where further presses are dropped until
// the timer runs out. With a delay of 400, a press at 0 steps, a release at 50 clears held, a
// press at 200 is ignored, and the timer at 400 restores mode 1.
void RepeatButtonBinding::Notify(bool pressed) {
  RepeatSettings& s = *settings_;
  if (pressed) {
    if (s.mode > 1) return;  // a press too soon after the last one
    if (s.delay != 0) {
      clock_.StopMyTimers();
      clock_.StartTimer(s.delay, 0);
    }
    if (owner()) owner()->ButtonState(button(), 2);
    if (s.mode == 1) s.mode = 2;
    s.held = 1;
    return;
  }
  // Only mode 0 may stop the timer on release. In mode 2 that timer is what brings the mode back
  // to 1, and without it later presses would stay ignored.
  if (s.mode == 0) clock_.StopMyTimers();
  s.held = 0;
}

void RepeatButtonBinding::TimerDue(std::uint32_t now, std::uint32_t end, ScreenTimer* timer) {
  if (now < end) return;
  RepeatSettings& s = *settings_;
  if (s.held) {
    clock_.RestartTimer(s.interval != 0 ? s.interval : s.delay, timer);
    if (owner()) owner()->ButtonState(button(), 2);
    return;
  }
  // The button was released before the timer ran out, so the quiet time is over and the next press
  // counts again.
  if (s.mode == 2) s.mode = 1;
  clock_.StopTimer(timer);
}

ListSelector::ListSelector(std::uint16_t flags, std::uint16_t count, std::uint16_t index, std::uint16_t id,
                           std::uint16_t screen)
    : ScreenNode(id, screen), flags_(flags), count_(count), index_(index) {
  // With kIndexHeld or kCountHeld the constructor's index or count argument is the id of a value
  // node on the same screen, not the value itself.
  if (flags_ & kIndexHeld) {
    index_node_ = FindValueNode(index, screen);
    if (!index_node_ || !index_node_->AddChild(this)) {
      Unusable("the node holding its index");
      return;
    }
  }
  if (flags_ & kCountHeld) {
    count_node_ = FindValueNode(count, screen);
    if (!count_node_) {
      Unusable("the node holding its count");
      return;
    }
    // The count node's value arrives as a set-count message through a route index node.
    auto* route = new (std::nothrow) RouteIndexNode(0, screen);
    // The route gets its id before it is linked to anything, so on failure no node points at it
    // and it can simply be deleted.
    if (route && g_ScreenContext && g_ScreenContext->nodes.AddWithNewId(screen, route) != kNoObjectId) {
      count_node_->AddChild(route);
      route->AddChild(this);
    } else {
      delete route;
      platform::LogF("Screen engine: list selector %u of screen %u: no id free for its count route; its count stays %u",
                     id, screen, count);
      flags_ &= static_cast<std::uint16_t>(~kCountHeld);
      count_node_ = nullptr;
    }
  }
  published_ = GetIndex();  // the starting index counts as sent
}

void ListSelector::Unusable(const char* what) {
  usable_ = false;
  platform::LogF("Screen engine: object %u of screen %u: %s is missing or of the wrong kind; it ignores input", GetId(),
                 GetScreen(), what);
}

// With the flag set, field is the id of the value node. The 0 returned on failure is also a
// possible source number, so callers test usable_ before binding.
std::uint8_t ListSelector::SourceFrom(std::uint8_t field) {
  if (!(flags_ & kSourceHeld)) return field;
  source_node_ = FindValueNode(field, GetScreen());
  if (!source_node_) {
    Unusable("the node holding its source");
    return 0;
  }
  source_node_->AddChild(this);
  return static_cast<std::uint8_t>(NodeValue(source_node_));
}

std::uint16_t ListSelector::GetIndex() const {
  return index_node_ ? static_cast<std::uint16_t>(NodeValue(index_node_)) : index_;
}

std::uint16_t ListSelector::GetCount() const {
  return count_node_ ? static_cast<std::uint16_t>(NodeValue(count_node_)) : count_;
}

void ListSelector::SetIndex(std::uint16_t v) {
  if (!index_node_) {
    index_ = v;
    published_ = GetIndex();
    return;
  }
  // The old index is recorded before the holder is told, because this selector is the holder's
  // child and may get the value back inside Message. Outside Select, such an echo is published if
  // it differs from the old index and dropped if it is the same.
  published_ = GetIndex();
  index_node_->Message(v);
}

void ListSelector::SetCount(std::uint16_t v) {
  if (count_node_)
    count_node_->Message(v);
  else
    count_ = v;
}

// With a count of 5 and 2 last published, 5 and 2 are dropped, while 4 is stored and sent once.
// publishing_ has to be set before SetIndex, since an echo from the index holder arrives during
// that call and would otherwise start a second Select.
void ListSelector::Select(std::uint32_t v) {
  if (v >= GetCount() || v == published_) return;
  publishing_ = true;
  SetIndex(static_cast<std::uint16_t>(v));
  Broadcast(v);
  publishing_ = false;
}

void ListSelector::Next() {
  const std::uint16_t count = GetCount();
  // Without this test, count - 1 below would narrow to 65535 and be stored as the index.
  if (count == 0) return;  // nothing to step through
  const std::uint32_t index = GetIndex();
  // With a count of 3 and index 2, end mode 1 selects 0, and other end modes keep 2 without a
  // broadcast from here. An index left beyond the count is pulled back to the last entry the same
  // way.
  if (index + 1 < count)
    Select(index + 1);
  else if ((flags_ & 0xF) == 1)
    Select(0);
  else
    SetIndex(static_cast<std::uint16_t>(count - 1));
}

void ListSelector::Previous() {
  const std::uint16_t count = GetCount();
  if (count == 0) return;
  const std::uint16_t index = GetIndex();
  if (index > 0)
    Select(index - 1u);
  else if ((flags_ & 0xF) == 1)
    Select(count - 1u);
  else
    SetIndex(0);
}

void ListSelector::Message(std::uint32_t m) {
  // The base sees the message before the active_ and usable_ tests, so activation reaches a node
  // that is inactive.
  ScreenNode::Message(m);
  if (!active_ || !usable_) return;
  if (IsDataMessage(m)) {
    if (publishing_)
      published_ = GetIndex();  // the echo of its own send
    else
      Select(m);
  } else if (m == kMsgNext) {
    Next();
  } else if (m == kMsgPrev) {
    Previous();
  } else if (m == kMsgRefresh) {
    // The source is read again first, so a changed source node rebinds the buttons. The index is
    // then broadcast even if it equals published_.
    if (source_node_) SetSource(static_cast<std::uint8_t>(NodeValue(source_node_)));
    Broadcast(GetIndex());
  } else if (m >= kMsgSecondChannel) {
    // The low 16 bits are the new count, and 0 is taken as 1 so that n - 1 stays a valid index.
    // With a count of 3, an index of 4 moves to 2.
    std::uint16_t n = static_cast<std::uint16_t>(m & 0xFFFF);
    if (n == 0) n = 1;
    // When the count node itself sent the message it already holds n, so this test avoids writing
    // the value back and starting another round.
    if (n != GetCount()) SetCount(n);
    if (GetIndex() >= n) SetIndex(static_cast<std::uint16_t>(n - 1));
  }
}

ButtonStateNode::ButtonStateNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source, std::uint8_t button,
                                 std::uint16_t flags)
    : ListSelector(flags, 2, 0, id, screen), button_(button) {
  const std::uint8_t s = SourceFrom(source);
  if (usable_) SetSource(s);
}

ButtonStateNode::~ButtonStateNode() { delete binding_; }

void ButtonStateNode::SetSource(std::uint8_t source) {
  // source_ starts at 0, so the test of binding_ is what lets a first call with source 0 create
  // the binding.
  if (binding_ && source == source_) return;
  delete binding_;
  source_ = source;
  binding_ = new (std::nothrow) ButtonBinding(this, source, button_);
}

void ButtonStateNode::ButtonState(std::uint8_t, std::uint8_t state) {
  // Broadcasts directly instead of through Select, so the index and published_ do not follow the
  // button.
  if (active_ && usable_) Broadcast(state);
}

ButtonStepNode::ButtonStepNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source, std::uint8_t button,
                               std::uint16_t count, std::uint16_t index, std::uint16_t delay, std::uint16_t interval,
                               std::uint16_t flags)
    : ListSelector(flags, count, index, id, screen) {
  // The binding keeps a pointer to repeat_, so the settings are filled first, and the destructor
  // deletes the binding while repeat_ still exists.
  repeat_.Init(flags, delay, interval);
  binding_ = new (std::nothrow) RepeatButtonBinding(this, source, button, &repeat_);
}

ButtonStepNode::~ButtonStepNode() { delete binding_; }

// The arguments are not needed: the binding serves one button and reports presses and repeats but
// no releases, so each call is one step.
void ButtonStepNode::ButtonState(std::uint8_t, std::uint8_t) {
  if (!active_ || !usable_) return;
  if ((flags_ & 0xF0) == 0x20)
    Previous();
  else
    Next();
}

ButtonPairStepNode::ButtonPairStepNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source,
                                       std::uint8_t forward, std::uint8_t backward, std::uint16_t count,
                                       std::uint16_t index, std::uint16_t delay, std::uint16_t interval,
                                       std::uint16_t flags)
    : ListSelector(flags, count, index, id, screen), forward_button_(forward), backward_button_(backward) {
  repeat_.Init(flags, delay, interval);
  const std::uint8_t s = SourceFrom(source);
  if (usable_) Bind(s);
}

ButtonPairStepNode::~ButtonPairStepNode() {
  delete forward_;
  delete backward_;
}

void ButtonPairStepNode::Bind(std::uint8_t source) {
  delete forward_;
  delete backward_;
  // Both bindings share repeat_. In mode 2 a press of one button also holds off the other, and
  // releasing either one clears held for both.
  forward_ = new (std::nothrow) RepeatButtonBinding(this, source, forward_button_, &repeat_);
  backward_ = new (std::nothrow) RepeatButtonBinding(this, source, backward_button_, &repeat_);
}

void ButtonPairStepNode::SetSource(std::uint8_t source) {
  // Bind gives both bindings the same source, so checking the forward one is enough.
  if (forward_ && forward_->source() == source) return;
  Bind(source);
}

void ButtonPairStepNode::ButtonState(std::uint8_t button, std::uint8_t) {
  if (!active_ || !usable_) return;
  // A number other than the forward one counts as backward. If both buttons have the same number,
  // it steps forwards.
  if (button == forward_button_)
    Next();
  else
    Previous();
}

void VirtualButtonNode::Message(std::uint32_t m) {
  ScreenNode::Message(m);
  if (!active_ || !IsDataMessage(m)) return;
  // Edge 2 is a press and 3 a release. Each data message sends an event, so 5 followed by 7 gives
  // two presses without a release between them.
  ScreenEngine::ButtonEvent(source_, m != 0 ? 2 : 3, button_, 0);
}

namespace {

// The scroll window's private feed: what its row and top nodes publish reaches the
// scroll window's children (the top through a route index node, as 0x81000000 + top).
class ScrollWindowFeed : public ScreenNode {
 public:
  explicit ScrollWindowFeed(ScreenNode* owner) : owner_(owner) {}
  // Uses the owner's Broadcast, not its Message, which would take a published row for an entry to
  // move to.
  void Message(std::uint32_t m) override { owner_->Broadcast(m); }

 private:
  ScreenNode* owner_;
};

}  // namespace

ScrollWindowNode::ScrollWindowNode(std::uint16_t id, std::uint16_t screen, std::uint8_t mode, std::uint8_t step_kind,
                                   std::uint16_t total, std::uint16_t window, std::uint16_t row_id,
                                   std::uint16_t top_id)
    : ScreenNode(id, screen), mode_(mode), step_kind_(step_kind), total_(total), window_(window) {
  row_ = FindNodeOf<IntVariableNode>(row_id, screen);
  top_ = FindNodeOf<IntVariableNode>(top_id, screen);
  if (!row_ || !top_) {
    usable_ = false;
    platform::LogF(
        "Screen engine: scroll window %u of screen %u: its %s node is missing or no int node; it ignores "
        "input",
        id, screen, row_ ? "top" : "row");
    return;
  }
  if (!g_ScreenContext) return;
  auto* feed = new (std::nothrow) ScrollWindowFeed(this);
  auto* route = new (std::nothrow) RouteIndexNode(0, screen);
  if (feed && route && g_ScreenContext->nodes.AddWithNewId(screen, feed) != kNoObjectId) {
    if (g_ScreenContext->nodes.AddWithNewId(screen, route) != kNoObjectId) {
      route->AddChild(feed);
      top_->AddChild(route);
    } else {
      // The feed is already in the context's nodes and stays. The children then still get the row,
      // but not the top.
      delete route;
    }
    row_->AddChild(feed);
    return;
  }
  delete feed;
  delete route;
}

// These four accessors use row_ and top_ unchecked, so call them only once usable_ is known to be
// true, as Message does.
std::int32_t ScrollWindowNode::Top() const { return top_->value(); }
std::int32_t ScrollWindowNode::Row() const { return row_->value(); }
void ScrollWindowNode::SetTop(std::int32_t v) { top_->Message(static_cast<std::uint32_t>(v)); }
void ScrollWindowNode::SetRow(std::int32_t v) { row_->Message(static_cast<std::uint32_t>(v)); }

std::int32_t ScrollWindowNode::Bounded(std::int32_t top) const {
  // With 20 entries and a window of 5 the top stays within 0 to 15. The inner max keeps the upper
  // limit at 0 when the list is shorter than the window.
  return std::clamp(top, 0, std::max(0, static_cast<std::int32_t>(total_) - window_));
}

// An entry already visible only moves the row. Otherwise the window moves by one step and, if that
// does not reach the entry, is placed around it. With 20 entries, a window of 5, top 0 and step
// kind 0, entry 5 gives top 1 and row 4, while entry 12 gives top 10 and row 2.
void ScrollWindowNode::MoveTo(std::int32_t t) {
  const std::int32_t top = Top();
  const std::int32_t r = t - top;
  if (r >= 0 && r < window_) {
    SetRow(r);
    return;
  }
  const std::int32_t step = step_kind_ == 0 ? 1 : step_kind_ == 1 ? window_ / 2 : window_;
  std::int32_t new_top = Bounded(t > top ? top + step : top - step);
  if (!(t >= new_top && t < new_top + window_)) new_top = Bounded(t - window_ / 2);
  SetTop(new_top);
  SetRow(t - new_top);
}

void ScrollWindowNode::Message(std::uint32_t m) {
  if (m == kMsgActivate || m == kMsgDeactivate) {
    ScreenNode::Message(m);
    return;
  }
  if (!active_ || !usable_) return;
  if (IsDataMessage(m)) {
    const auto t = static_cast<std::int32_t>(ScreenEngine::Modulo(m, total_));
    if (mode_ == 0) {
      // Goes straight to the row node's children, the feed among them, and leaves the stored row
      // and top as they are.
      row_->Broadcast(static_cast<std::uint32_t>(t));
    } else if (mode_ == 1) {
      MoveTo(t);
    } else {
      // Here the row node takes the entry number itself, and the top node a fixed middle row,
      // which is 2 for a window of 5 and also for 6.
      SetTop(window_ % 2 == 0 ? window_ / 2 - 1 : window_ / 2);
      SetRow(t);
    }
  } else if ((m == kMsgNext || m == kMsgPrev) && mode_ == 1) {
    // Steps stay on the list: next at the last entry and previous at the first stay.
    const std::int32_t t = Top() + Row() + (m == kMsgNext ? 1 : -1);
    if (t >= 0 && t < total_) MoveTo(t);
  } else if (m == kMsgPageFwd || m == kMsgPageBack) {
    // kMsgPageFwd lowers the top by a window and kMsgPageBack raises it. From top 3 with a window
    // of 5, the former gives -2, bounded to 0. In mode 1 the row is kept, so the chosen entry
    // moves along with the top.
    const std::int32_t p = Bounded(m == kMsgPageFwd ? Top() - window_ : Top() + window_);
    if (mode_ == 1)
      SetTop(p);
    else
      SetRow(p);
  }
}

namespace {

// The node's constructor has run by now and has looked up the nodes it refers to, so their records
// must come earlier. A failed allocation gives an empty result. The context is used unchecked and
// must exist.
ScreenRecordResult Added(const ScreenRecord& record, ScreenNode* node) {
  if (!node) return {};
  g_ScreenContext->nodes.Add(record.id, record.screen, node);
  return {node, true, false};
}

ScreenRecordResult MakeListIndex(const ScreenRecord& r) {
  // The record stores count, index and flags at offsets 4, 6 and 8, but the constructor takes the
  // flags first.
  return Added(r, new (std::nothrow)
                      ListIndexNode(LoadU16(r.bytes, 8), LoadU16(r.bytes, 4), LoadU16(r.bytes, 6), r.id, r.screen));
}

ScreenRecordResult MakeButtonState(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) ButtonStateNode(r.id, r.screen, r.bytes[4], r.bytes[5], LoadU16(r.bytes, 6)));
}

ScreenRecordResult MakeButtonStep(const ScreenRecord& r) {
  return Added(r, new (std::nothrow)
                      ButtonStepNode(r.id, r.screen, r.bytes[4], r.bytes[5], LoadU16(r.bytes, 6), LoadU16(r.bytes, 8),
                                     LoadU16(r.bytes, 10), LoadU16(r.bytes, 12), LoadU16(r.bytes, 14)));
}

ScreenRecordResult MakeVirtualButton(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) VirtualButtonNode(r.id, r.screen, r.bytes[4], r.bytes[5]));
}

ScreenRecordResult MakeButtonPair(const ScreenRecord& r) {
  // Three single bytes come first, byte 7 is not read, and the 16-bit fields start at offset 8.
  return Added(r, new (std::nothrow) ButtonPairStepNode(r.id, r.screen, r.bytes[4], r.bytes[5], r.bytes[6],
                                                        LoadU16(r.bytes, 8), LoadU16(r.bytes, 10), LoadU16(r.bytes, 12),
                                                        LoadU16(r.bytes, 14), LoadU16(r.bytes, 16)));
}

ScreenRecordResult MakeScrollWindow(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) ScrollWindowNode(r.id, r.screen, r.bytes[4], r.bytes[5], LoadU16(r.bytes, 6),
                                                      LoadU16(r.bytes, 8), LoadU16(r.bytes, 10), LoadU16(r.bytes, 12)));
}

}  // namespace

// The table is indexed by record number, so a new kind of node needs both a Make function and a
// slot here.
void RegisterButtonRecords(ScreenEngineContext& context) {
  auto& c = context.record_constructors;
  c[kRecListIndex] = MakeListIndex;
  c[kRecButtonState] = MakeButtonState;
  c[kRecButtonStep] = MakeButtonStep;
  c[kRecVirtualButton] = MakeVirtualButton;
  c[kRecButtonPair] = MakeButtonPair;
  c[34] = MakeScrollWindow;
}

namespace ScreenEngine {

namespace {

// Every binding of the source's group listening to the button (of one layer's screen, or
// any with layer -1).
void Deliver(std::uint32_t source, std::uint32_t edge, std::uint32_t button, std::int32_t layer) {
  // Sources above 255 are rejected before the narrowing cast, which would turn 256 into source 0.
  if (!g_ScreenContext || (edge != 2 && edge != 3) || source > 0xFF) return;
  ButtonGroup* group = FindGroup(static_cast<std::uint8_t>(source));
  if (!group) return;
  // A binding's owner may replace bindings (a new source) or press buttons (a virtual
  // button) while it is told: walk a copy and skip bindings no longer in the group.
  const std::vector<ButtonBinding*> snapshot = group->bindings();
  for (ButtonBinding* binding : snapshot) {
    // Notify may have deleted the group along with its last binding, so the earlier pointer cannot
    // be reused. The search below compares addresses only and does not read through a binding that
    // has gone.
    ButtonGroup* now = FindGroup(static_cast<std::uint8_t>(source));
    if (!now) break;
    const auto& live = now->bindings();
    if (std::find(live.begin(), live.end(), binding) == live.end()) continue;
    // A binding without an owner has no screen to compare and is told whatever the layer.
    if (layer >= 0 && binding->owner() && binding->owner()->GetScreen() != static_cast<std::uint32_t>(layer)) continue;
    if (binding->button() == button) binding->Notify(edge == 2);
  }
}

}  // namespace

// Returns true even if no binding listened, as does ButtonEventOnLayer, so the result does not
// show whether the event was used.
bool ButtonEvent(std::uint32_t source, std::uint32_t edge, std::uint32_t button, std::uint32_t) {
  Deliver(source, edge, button, -1);
  return true;
}

bool ButtonEventOnLayer(std::uint32_t source, std::uint32_t edge, std::uint32_t button, std::int32_t layer) {
  Deliver(source, edge, button, layer);
  return true;
}

}  // namespace ScreenEngine
}  // namespace gui
