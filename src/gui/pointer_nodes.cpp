/*
 * Turns pointer and wheel input into messages for a screen's nodes. PointerInput and WheelInput
 * convert positions from display pixels to screen units and hand them to the input nodes of a
 * layer, which test them against their elements and then broadcast a message or move an element.
 * Nodes enter the context's input list on construction and, except for the item list, look up
 * their elements at that moment, so the elements must exist first. Pointer states are read as 0
 * idle, 1 held, 3 clicked, 5 dragging and 6 drag ended. Drags also confine the system cursor,
 * through a hook that the owner sets.
 */
#include "gui/pointer_nodes.h"

#include <algorithm>
#include <new>
#include <utility>

#include "gui/logic_nodes.h"
#include "gui/screen_app.h"
#include "gui/screen_container.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_format.h"
#include "gui/screen_frame.h"
#include "gui/visual_elements.h"
#include "platform/log.h"

namespace gui {

namespace {

// Counts input nodes leaving the list, so a dispatch notices when an event handler
// removed some (an owner's callback may unload a screen).
std::uint64_t g_input_removals = 0;

// A function-local static, built on first use, so it can be reached at any point of start-up. It
// holds an empty hook until SetCursorHook fills it.
ScreenCursorHook& CursorHook() {
  static ScreenCursorHook hook;
  return hook;
}

// Null for the "no object" id, an id the screen does not have, or a missing context. Callers treat
// that as "part absent", not as an error in itself.
ScreenElement* FindElement(std::uint16_t id, std::uint16_t screen) {
  if (!g_ScreenContext || id == kNoObjectId) return nullptr;
  return dynamic_cast<ScreenElement*>(g_ScreenContext->elements.Find(id, screen));
}

// The y axis points up, so bottom is the smaller number. The edges are left out: on an edge shared
// by two buttons, neither is hit.
bool InsideStrict(const ScreenElement* e, std::int32_t x, std::int32_t y) {
  return e->GetLeft() < x && x < e->GetRight() && e->GetBottom() < y && y < e->GetTop();
}

// The edges count as inside here, so a point on a shared edge lies in both neighbours; callers
// that need one answer must choose.
bool Inside(const ScreenElement* e, std::int32_t x, std::int32_t y) {
  return e->GetLeft() <= x && x <= e->GetRight() && e->GetBottom() <= y && y <= e->GetTop();
}

// Keeps [low, low + size) inside [min, max] by moving it; a span larger than the range
// keeps its place.
std::int32_t KeepInside(std::int32_t low, std::int32_t size, std::int32_t min, std::int32_t max, std::int32_t current) {
  // Also keeps the clamp below valid, as it needs min <= max - size. With size 200 in 0 to 1000, a
  // low of -50 becomes 0 and 900 becomes 800.
  if (size > max - min) return current;
  return std::clamp(low, min, max - size);
}

}  // namespace

// Moves an element to a position given in screen units. Negative coordinates travel as the two's
// complement bits of a 16-bit word.
void PlaceElement(ScreenElement* element, std::int32_t x, std::int32_t y) {
  if (!element) return;
  auto* container = dynamic_cast<ScreenContainer*>(element);
  // A grouped container keeps its position relative to the group: for x 500 in a group at 300, 200
  // is stored.
  if (container && container->group()) {
    x -= container->group()->GetX();
    y -= container->group()->GetY();
  }
  const std::uint16_t words[] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 0, 0};
  element->SetProperty(kPropPosition, words, 1);
  // Hit tests read the cached position: take the new one at once.
  if (container) container->SyncProperties();
}

// The property says "hidden", so the flag is inverted: 0 shows the element and 1 hides it.
// Containers are synced at once, as in PlaceElement.
void ShowElement(ScreenElement* element, bool shown) {
  if (!element) return;
  const std::uint16_t words[] = {static_cast<std::uint16_t>(shown ? 0 : 1), 0, 0};
  element->SetProperty(kPropHidden, words, 1);
  if (auto* container = dynamic_cast<ScreenContainer*>(element)) container->SyncProperties();
}

// Pushed to the front, so the newest node is visited first when input is dispatched.
InputNode::InputNode(std::uint16_t id, std::uint16_t screen) : ScreenNode(id, screen) {
  if (g_ScreenContext) g_ScreenContext->input_nodes.PushFront(this);
}

// The counter moves only when the node was really in the list. ForEachInputNode compares it to
// learn that its copied pointers may be stale, so any other way of unlisting a node must bump it
// too.
InputNode::~InputNode() {
  if (g_ScreenContext && g_ScreenContext->input_nodes.Remove(this)) ++g_input_removals;
}

// The node stays listed but inert. Handlers test usable_ before they touch their element pointers,
// which may be null after this.
void InputNode::Unusable(const char* what) {
  usable_ = false;
  platform::LogF("Screen engine: pointer node %u of screen %u: %s is missing or of the wrong kind; it ignores input",
                 GetId(), GetScreen(), what);
}

// Measures the engine time since this node's previous event; the first event has nothing to
// measure from and gives 0. Delays and repeats count this time down, so an override that uses them
// must call this once per event.
void InputNode::PointerEvent(std::uint8_t, std::uint8_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  const std::uint32_t now = g_ScreenContext ? g_ScreenContext->timers.now() : 0;
  frame_time_ = last_clock_ == 0 ? 0 : static_cast<std::uint16_t>(now - last_clock_);
  last_clock_ = now;
}

void InputNode::StartRepeat(std::int16_t interval) {
  repeat_count_ = 0;
  repeat_countdown_ = interval;
  repeat_interval_ = interval;
}

void InputNode::StartDelay(std::int16_t delay) {
  delay_done_ = false;
  delay_countdown_ = delay;
}

// Returns true exactly once per StartDelay, on the event that uses up the delay. Time passes only
// when events arrive, so the answer may come late by up to one event gap.
bool InputNode::DelayElapsed() {
  delay_countdown_ = static_cast<std::int16_t>(delay_countdown_ - frame_time_);
  if (delay_done_ || delay_countdown_ > 0) return false;
  delay_done_ = true;
  return true;
}

// Returns true each time the interval runs out, and gets faster: every third repeat cuts the
// interval to 80 percent. From 100 it goes to 80 at the third repeat and 64 at the sixth. Time
// past the due moment is not carried over.
bool InputNode::RepeatDue() {
  repeat_countdown_ = static_cast<std::int16_t>(repeat_countdown_ - frame_time_);
  if (repeat_countdown_ > 0) return false;
  ++repeat_count_;
  if (repeat_count_ % 3 == 0) repeat_interval_ = static_cast<std::int16_t>(repeat_interval_ * 8 / 10);
  repeat_countdown_ = repeat_interval_;
  return true;
}

// Turns a long hold into a series of clicks: state 1 comes back as 3 once the delay has passed and
// then at every due repeat. With delay 500 and interval 100, the first click comes after 500 ms of
// holding and the next 100 ms later. A delay or interval of 0 turns this off.
std::uint8_t InputNode::HeldAsClicks(std::uint8_t state, std::uint16_t delay, std::uint16_t interval) {
  const bool repeats = delay != 0 && interval != 0;
  // Any state but held arms the delay and interval afresh, so each new press waits the full delay
  // again.
  if (repeats && state != 1) {
    StartDelay(static_cast<std::int16_t>(delay));
    StartRepeat(static_cast<std::int16_t>(interval));
    repeating_ = false;
  }
  // The class name is spelled out to run only the clock update. A virtual call would land in the
  // override that called this method and recurse without end.
  InputNode::PointerEvent(0, state, 0, 0, 0, 0);
  if (!repeats || state != 1) return state;
  if (!repeating_) {
    if (!DelayElapsed()) return state;
    repeating_ = true;
    // Restarted here so that the first repeat comes a full interval after this click; the interval
    // has not been counted down while the delay ran.
    StartRepeat(static_cast<std::int16_t>(interval));
    return 3;
  }
  return RepeatDue() ? 3 : state;
}

ButtonNode::ButtonNode(std::uint16_t id, std::uint16_t screen, std::uint16_t mask, std::uint16_t element,
                       std::uint16_t delay, std::uint16_t interval)
    : InputNode(id, screen), element_(FindElement(element, screen)), mask_(mask), delay_(delay), interval_(interval) {
  if (!element_) Unusable("its element");
}

// Reports a change of state over the element, filtered by mask_. The code is button * 8 + state,
// and the mask has one bit per state, with button 1 in the high byte. A click of button 0 gives
// code 3 and bit 0x0008; a click of button 1 gives code 11 and bit 0x0800. Outside the element the
// code is 0 and the bit that of state 0.
void ButtonNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t,
                              std::int32_t) {
  if (!usable_) return;
  state = HeldAsClicks(state, delay_, interval_);
  std::uint32_t code = 0;
  std::uint16_t bit = 1;
  if (InsideStrict(element_, x, y)) {
    if (state == 0) state = 2;  // hovering
    code = button * 8u + state;
    bit = static_cast<std::uint16_t>(1u << state);
  }
  if (button == 1) bit = static_cast<std::uint16_t>(bit << 8);
  // A state the mask leaves out is still remembered. This lets a repeated click through: the held
  // event between two clicks changes last_bit_, so the second click counts as new.
  if (!(mask_ & bit)) {
    last_bit_ = bit;
    last_code_ = code;
    return;
  }
  // The same state again is not sent twice, however often the pointer moves within the element.
  if (bit == last_bit_) return;
  last_bit_ = bit;
  last_code_ = code;
  if (active_) Broadcast(code);
}

void ButtonNode::Message(std::uint32_t m) {
  if (m == kMsgRefresh) {
    if (last_code_ != 999) Broadcast(last_code_);
  } else if (m == kMsgActivate && !active_) {
    // 999 means "nothing seen yet". It is no single bit, so the next event always differs from it,
    // and a refresh before that event sends nothing. An activate while already active keeps the
    // memory.
    last_bit_ = 999;
    last_code_ = 999;
    active_ = true;
  } else if (m == kMsgDeactivate) {
    active_ = false;
  }
}

GridNode::GridNode(std::uint16_t id, std::uint16_t screen, std::uint16_t element, std::uint32_t rows,
                   std::uint32_t columns)
    : InputNode(id, screen), element_(FindElement(element, screen)), rows_(rows), columns_(columns) {
  if (!element_) Unusable("its element");
}

// Broadcasts the cell under the pointer when it changes, and a click on the second channel as
// well. Cells are numbered row by row from the top left, starting at 0.
void GridNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                            std::int32_t press_x, std::int32_t press_y) {
  if (!usable_ || rows_ == 0 || columns_ == 0) return;
  // 64-bit, so that the products in the cell calculation below cannot overflow.
  const std::int64_t left = element_->GetLeft(), right = element_->GetRight();
  const std::int64_t top = element_->GetTop(), bottom = element_->GetBottom();
  if (right <= left || top <= bottom) return;  // no cell to be in
  InputNode::PointerEvent(button, state, x, y, press_x, press_y);
  // A pointer that merely rests on the grid when the screen appears must not choose a cell. The
  // grid takes part only after the pointer has moved between two events or a button state has
  // arrived.
  if (state != 0 || (seen_ && (x != seen_x_ || y != seen_y_))) claimed_ = true;
  seen_ = true;
  seen_x_ = x;
  seen_y_ = y;
  // When a hold turns into a drag, the pointer may already have left the pressed cell. This one
  // event is judged by the press point, so the cell that was pressed is the one chosen.
  if (last_state_ == 1 && state == 5) {
    x = press_x;
    y = press_y;
  }
  if (left <= x && x <= right && bottom <= y && y <= top) {
    // The exact cell, without a rounded cell size to divide by.
    auto column = static_cast<std::uint32_t>((x - left) * columns_ / (right - left));
    auto row = static_cast<std::uint32_t>((top - y) * rows_ / (top - bottom));
    // The right and bottom edges count as inside and would give one cell too many. With 4 columns
    // over 0 to 100, x 30 gives 1, but x 100 gives 4 and is brought back to 3.
    if (column == columns_) --column;
    if (row == rows_) --row;
    const std::uint32_t cell = row * columns_ + column;
    if (claimed_ && cell != last_cell_) {
      last_cell_ = cell;
      if (active_) Broadcast(cell);
    }
    // Sent even when the cell is unchanged, since a second click on the same cell is a new event.
    if (state == 3 && active_) Broadcast(kMsgSecondChannel + cell);
  } else {
    if (active_) {
      // Sent once on leaving, as last_cell_ then holds kMsgNotOver; a release outside is reported
      // each time.
      if (last_cell_ != kMsgNotOver) Broadcast(kMsgNotOver);
      if (state == 3 || state == 6) Broadcast(kMsgReleasedOutside);
    }
    last_cell_ = kMsgNotOver;
  }
  last_state_ = state;
}

// Turning up (positive notches) sends previous and turning down sends next, one message per notch
// up to the cap.
void GridNode::WheelEvent(std::int32_t notches, std::int32_t x, std::int32_t y) {
  if (!usable_ || !active_ || !Inside(element_, x, y)) return;
  // A long spin steps no further than a few pages would.
  const std::int32_t steps = std::min<std::int32_t>(notches < 0 ? -notches : notches, kMaxWheelSteps);
  for (std::int32_t i = 0; i < steps; ++i) Broadcast(notches > 0 ? kMsgPrev : kMsgNext);
}

void GridNode::Message(std::uint32_t m) {
  if (m == kMsgRefresh)
    Broadcast(last_cell_);
  else
    ScreenNode::Message(m);
}

// An index equal to the item count stands for "no item", here and in last_item_ later on.
ItemHitNode::ItemHitNode(std::uint16_t id, std::uint16_t screen, std::vector<std::uint16_t> items)
    : InputNode(id, screen), items_(std::move(items)), last_item_(static_cast<std::uint16_t>(items_.size())) {}

// Broadcasts the index of the first listed item under the pointer, so where items overlap the
// earlier one wins. Unlike the grid, it sends the index on every event over an item, not only when
// it changes.
void ItemHitNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                               std::int32_t press_x, std::int32_t press_y) {
  InputNode::PointerEvent(button, state, x, y, press_x, press_y);
  if (last_state_ == 1 && state == 5) {
    x = press_x;
    y = press_y;
  }
  const auto n = static_cast<std::uint16_t>(items_.size());
  std::uint16_t hit = n;
  for (std::uint16_t i = 0; i < n; ++i) {
    // Looked up by id at each event, so an item that does not exist is passed over and the others
    // keep their index.
    const ScreenElement* item = FindElement(items_[i], GetScreen());
    if (item && Inside(item, x, y)) {
      hit = i;
      break;
    }
  }
  if (hit < n) {
    last_item_ = hit;
    if (active_) Broadcast(hit);
  } else {
    if (active_) {
      if (last_item_ < n) Broadcast(kMsgNotOver);
      if (state == 3 || state == 6) Broadcast(kMsgReleasedOutside);
    }
    last_item_ = n;
  }
  last_state_ = state;
}

void ItemHitNode::Message(std::uint32_t m) {
  if (m == kMsgRefresh)
    Broadcast(last_item_);
  else
    ScreenNode::Message(m);
}

DragNode::DragNode(std::uint16_t id, std::uint16_t screen, std::uint16_t bounds, std::uint16_t dragged)
    : InputNode(id, screen), bounds_(FindElement(bounds, screen)), dragged_(FindElement(dragged, screen)) {
  if (!bounds_ || !dragged_) Unusable(bounds_ ? "its dragged element" : "its bounds element");
}

// Moves the dragged element with the pointer and keeps it inside the bounds. Children get activate
// when the drag starts and deactivate when it ends.
void DragNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                            std::int32_t press_x, std::int32_t press_y) {
  if (!active_ || !usable_) return;
  InputNode::PointerEvent(button, state, x, y, press_x, press_y);
  // A fast pointer can leave the element between two events. A drag under way goes on regardless;
  // otherwise the pointer must be over the element.
  if (!Inside(dragged_, x, y) && last_state_ != 5) return;
  last_state_ = state;
  if (state == 6) {
    start_pending_ = true;
    last_state_ = 0;
    ScreenEngine::ReleaseCursorClip();
    Broadcast(kMsgDeactivate);
    return;
  }
  if (state != 5) return;
  // The element's extent around its position.
  const std::int32_t ex = dragged_->GetX(), ey = dragged_->GetY();
  // An element's position need not be a corner or its centre, so the distance to each of its four
  // edges is taken from the current values.
  const std::int32_t to_left = ex - dragged_->GetLeft(), to_right = dragged_->GetRight() - ex;
  const std::int32_t to_top = dragged_->GetTop() - ey, to_bottom = ey - dragged_->GetBottom();
  const std::int32_t bl = bounds_->GetLeft(), br = bounds_->GetRight();
  const std::int32_t bt = bounds_->GetTop(), bb = bounds_->GetBottom();
  if (start_pending_) {
    Broadcast(kMsgActivate);
    // The grip is the offset from the element's position to the pointer. Keeping it constant stops
    // the element from jumping to the pointer when the drag starts.
    grip_x_ = x - ex;
    grip_y_ = y - ey;
    // Where the pointer may go so that the whole element stays inside the bounds (an
    // axis on which the element is larger than the bounds spans the bounds).
    std::int32_t cl = bl + to_left + grip_x_, cr = br - to_right + grip_x_;
    std::int32_t ct = bt - to_top + grip_y_, cb = bb + to_bottom + grip_y_;
    if (cl > cr) {
      cl = bl;
      cr = br;
    }
    if (cb > ct) {
      ct = bt;
      cb = bb;
    }
    ScreenEngine::ClipCursorTo(cl, ct, cr, cb);
    start_pending_ = false;
  }
  // Limited here as well, because the cursor clip is only a request and does nothing without a
  // hook. KeepInside works on the low edge, left or bottom, and the offset is then added back to
  // give the position.
  const std::int32_t nx = KeepInside(x - grip_x_ - to_left, to_left + to_right, bl, br, ex - to_left) + to_left;
  const std::int32_t ny_bottom = KeepInside(y - grip_y_ - to_bottom, to_top + to_bottom, bb, bt, ey - to_bottom);
  PlaceElement(dragged_, nx, ny_bottom + to_bottom);
}

TooltipNode::TooltipNode(std::uint16_t id, std::uint16_t screen, std::uint16_t hot, std::uint16_t tip)
    : InputNode(id, screen), hot_(FindElement(hot, screen)), tip_(FindElement(tip, screen)) {
  if (!hot_ || !tip_) {
    Unusable(hot_ ? "its tip element" : "its hot element");
    return;
  }
  // Hidden from the start, whatever the screen file says, until the pointer has rested on the hot
  // element.
  ShowElement(tip_, false);
}

// The first placement comes before the test because the tip's edges are read where it would lie. A
// tip reaching 300 units to the right, placed at x 4000, would end at 4300, past 4096, and so
// moves to 3700.
void TooltipNode::Show(std::int32_t x, std::int32_t y) {
  // Placed at the pointer, then above it when it would leave the bottom edge and to its
  // left when it would leave the right edge.
  PlaceElement(tip_, x, y);
  std::int32_t px = x, py = y;
  if (tip_->GetBottom() < -4096) py = y + (tip_->GetY() - tip_->GetBottom());
  if (tip_->GetRight() > 4096) px = x - (tip_->GetRight() - tip_->GetX());
  if (px != x || py != y) PlaceElement(tip_, px, py);
  ShowElement(tip_, true);
}

void TooltipNode::Hide() { ShowElement(tip_, false); }

// Two countdowns in ms of engine time: delay_ while the pointer rests, then show_ while the tip is
// visible. A show_ of 6000 means not yet shown, a value between 0 and 6000 visible, and 0 or less
// expired.
void TooltipNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                               std::int32_t press_x, std::int32_t press_y) {
  if (!active_ || !usable_) return;
  InputNode::PointerEvent(button, state, x, y, press_x, press_y);
  // Leaving the hot element or using a button hides the tip and rearms both countdowns. Without
  // this, an expired tip would not come back.
  if (state != 0 || !Inside(hot_, x, y)) {
    if (show_ > 0 && show_ < 6000) Hide();
    delay_ = 750;
    show_ = 6000;
    return;
  }
  if (delay_ > 0) {
    // The pointer must be still for the whole 750 ms, as any move starts the wait again. Once the
    // delay has run out, moves within the hot element no longer matter and the tip stays where it
    // was.
    if (x == last_x_ && y == last_y_) {
      delay_ -= frame_time();
    } else {
      delay_ = 750;
      last_x_ = x;
      last_y_ = y;
    }
  }
  if (delay_ > 0) return;
  if (show_ == 6000) {
    Show(x, y);
    show_ -= frame_time();
  } else if (show_ > 0) {
    show_ -= frame_time();
    if (show_ <= 0) Hide();
  }
}

void TooltipNode::Message(std::uint32_t m) {
  if (m == kMsgActivate) {
    active_ = true;
  } else if (m == kMsgDeactivate) {
    active_ = false;
    // An unusable node still gets messages and may have no tip.
    if (tip_) Hide();
  }
}

CursorNode::CursorNode(std::uint16_t id, std::uint16_t screen, std::uint16_t picture)
    : InputNode(id, screen), picture_(FindElement(picture, screen)) {
  if (!picture_) {
    Unusable("its picture");
    return;
  }
  ShowElement(picture_, false);
}

void CursorNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                              std::int32_t press_x, std::int32_t press_y) {
  if (!active_ || !usable_) return;
  InputNode::PointerEvent(button, state, x, y, press_x, press_y);
  PlaceElement(picture_, x, y);
}

// The picture is visible exactly while the node is active. Other messages, refresh included, have
// no effect.
void CursorNode::Message(std::uint32_t m) {
  if (m != kMsgActivate && m != kMsgDeactivate) return;
  active_ = m == kMsgActivate;
  if (picture_) ShowElement(picture_, active_);
}

// The thumb and track are required; arrows, list and count node are optional. With a list the bar
// follows the list's selection, otherwise it keeps its own value.
ScrollBarNode::ScrollBarNode(std::uint16_t id, std::uint16_t screen, const Layout& l)
    : InputNode(id, screen),
      page_(l.page),
      count_(l.count),
      vertical_(l.vertical != 0),
      live_(l.live != 0),
      delay_(l.delay),
      interval_(l.interval) {
  forward_ = FindElement(l.forward, screen);
  back_ = FindElement(l.back, screen);
  thumb_ = FindElement(l.thumb, screen);
  track_ = FindElement(l.track, screen);
  if (l.list != kNoObjectId) list_ = dynamic_cast<ScreenListView*>(ScreenEngine::FindObject(l.list, screen));
  if (l.count_node != kNoObjectId) {
    ScreenNode* node = ScreenEngine::FindObject(l.count_node, screen);
    // Only a node that is not a visual element is accepted as the source of the count.
    if (dynamic_cast<ScreenElement*>(node) == nullptr) count_node_ = node;
  }
  if (!thumb_ || !track_) {
    Unusable(thumb_ ? "its track" : "its thumb");
    return;
  }
  // Taken before the first sync so that the starting value is not reported as a change. The sync
  // in turn must come before PlaceThumb, which needs the final count.
  if (count_node_) count_node_value_ = NodeValue(count_node_);
  SyncFromList();
  PlaceThumb();
}

// Pulls in the row count, page size and top row. The count node is read last, so its value
// overrides the list's own length.
bool ScrollBarNode::SyncFromList() {
  bool changed = false;
  if (list_) {
    count_ = list_->ListCount();
    changed |= page_ != list_->ListRows() || top_ != list_->ListTop();
    page_ = list_->ListRows();
    top_ = list_->ListTop();
  }
  if (count_node_) {
    const std::int32_t v = NodeValue(count_node_);
    changed |= v != count_node_value_;
    count_node_value_ = v;
    count_ = v;
  }
  return changed;
}

// Limits the value to 0 to count - 1 (0 when empty) and moves the top row by whole pages until the
// value is on the page. With pages of 5 and top 0, value 12 moves the top to 5 and then 10; value
// 3 brings it back to 0. The result tells only whether the value changed.
bool ScrollBarNode::SetValue(std::int32_t v) {
  v = std::clamp(v, 0, std::max(0, count_ - 1));
  // A page of 0 rows counts as one, so the walk below always ends.
  const std::int32_t page = std::max(1, page_);
  while (v >= top_ + page) top_ += page;
  while (v < top_) top_ = std::max(0, top_ - page);
  const bool changed = v != value_;
  value_ = v;
  return changed;
}

// Sends the value, then its row within the page on the second channel: value 12 with top 10 gives
// 12 and row 2.
void ScrollBarNode::Publish() {
  Broadcast(static_cast<std::uint32_t>(value_));
  Broadcast(kMsgSecondChannel + static_cast<std::uint32_t>(value_ - top_));
}

std::int32_t ScrollBarNode::ThumbEdge() const { return vertical_ ? thumb_->GetTop() : thumb_->GetLeft(); }

// Spreads the values over the free length of the track so that the last one puts the thumb flush
// with the end. With a track of 1000, a thumb of 200 and 5 rows, value 2 lies 2 * 800 / 4 = 400
// from the start. A single row, or a thumb that fills the track, stays at the start.
void ScrollBarNode::PlaceThumb() {
  if (!usable_) return;
  const std::int64_t track_length =
      vertical_ ? track_->GetTop() - track_->GetBottom() : track_->GetRight() - track_->GetLeft();
  const std::int64_t thumb_length =
      vertical_ ? thumb_->GetTop() - thumb_->GetBottom() : thumb_->GetRight() - thumb_->GetLeft();
  std::int64_t along = 0;
  if (count_ > 1 && track_length > thumb_length)
    along = static_cast<std::int64_t>(value_) * (track_length - thumb_length) / (count_ - 1);
  if (vertical_) {
    const auto edge = static_cast<std::int32_t>(track_->GetTop() - along);
    // The calculated place is that of the thumb's edge, while PlaceElement takes its position, so
    // the distance between the two is applied. A vertical bar starts at the top and runs towards
    // smaller y.
    PlaceElement(thumb_, track_->GetX(), edge - (thumb_->GetTop() - thumb_->GetY()));
  } else {
    const auto edge = static_cast<std::int32_t>(track_->GetLeft() + along);
    PlaceElement(thumb_, edge + (thumb_->GetX() - thumb_->GetLeft()), track_->GetY());
  }
}

// Divides the thumb's free path into count equal stretches. With a path of 800 and 5 rows, 400
// gives 2, and the very end gives 5, one past the last row, which SelectValue limits to 4.
std::int32_t ScrollBarNode::ValueAt(std::int32_t position) const {
  if (count_ < 2 || !usable_) return 0;
  const std::int64_t span = vertical_
                                ? (track_->GetTop() - track_->GetBottom()) - (thumb_->GetTop() - thumb_->GetBottom())
                                : (track_->GetRight() - track_->GetLeft()) - (thumb_->GetRight() - thumb_->GetLeft());
  if (span <= 0) return 0;  // no room for the thumb to move
  const std::int64_t along = vertical_ ? track_->GetTop() - position : position - track_->GetLeft();
  return static_cast<std::int32_t>(along * count_ / span);
}

// Large data is capped before the cast, as it would otherwise turn negative and select the first
// row.
void ScrollBarNode::SelectValue(std::uint32_t m) {
  const std::int32_t target =
      std::clamp(static_cast<std::int32_t>(std::min<std::uint32_t>(m, 0x7FFFFFFF)), 0, std::max(0, count_ - 1));
  if (!list_) {
    SetValue(target);
    return;
  }
  // Step the list by pages and rows towards the value; stop when it arrives, when a
  // step moves nothing, or after count + 1 steps (a list that cannot reach it).
  const std::int32_t page = std::max(1, page_);
  for (std::int32_t steps = 0; steps <= count_; ++steps) {
    const std::int32_t at = list_->ListSelection();
    if (at == target) break;
    const std::int32_t gap = target - at;
    std::uint32_t step = gap > 0 ? kMsgNext : kMsgPrev;
    // Pages are used only while the gap is at least one page, so they do not overshoot. With pages
    // of 5, going from 2 to 13 steps through 7 and 12 to 13.
    if (gap >= page) step = kMsgPageFwd;
    if (-gap >= page) step = kMsgPageBack;
    list_->ListMessage(step);
    if (list_->ListSelection() == at) break;
  }
  // The bar takes what the list reached, which need not be the target.
  top_ = list_->ListTop();
  value_ = std::clamp(list_->ListSelection(), 0, std::max(0, count_ - 1));
}

void ScrollBarNode::Message(std::uint32_t m) {
  // An inactive bar answers only to activate.
  if (!usable_ || (!active_ && m != kMsgActivate)) return;
  const std::int32_t before = value_;
  switch (m) {
    case kMsgDeactivate: {
      const bool changed = SyncFromList();
      // Cleared before publishing, so that a message coming back through a link is already
      // ignored.
      active_ = false;
      if (changed) Publish();
      return;
    }
    // Activate and refresh publish even when nothing changed, so that the children can catch up
    // with the bar.
    case kMsgActivate:
      active_ = true;
      PlaceThumb();
      Publish();
      return;
    case kMsgRefresh:
      PlaceThumb();
      Publish();
      return;
    case kMsgNext:
    case kMsgPrev:
    case kMsgPageFwd:
    case kMsgPageBack: {
      if (list_) {
        // The list moves itself, and may already have told the bar through a link:
        // the bar takes the list's selection rather than adding the step a second time.
        list_->ListMessage(m);
        top_ = list_->ListTop();
        value_ = std::clamp(list_->ListSelection(), 0, std::max(0, count_ - 1));
        if (value_ != before) {
          // During a drag the thumb belongs to the pointer; placing it by value would pull it back
          // to the nearest row.
          if (!dragging_) PlaceThumb();
          Publish();
        }
        return;
      }
      const std::int32_t page = std::max(1, page_);
      const std::int32_t delta = m == kMsgNext ? 1 : m == kMsgPrev ? -1 : m == kMsgPageFwd ? page : -page;
      if (SetValue(value_ + delta)) {
        if (!dragging_) PlaceThumb();
        Publish();
      }
      return;
    }
    default:
      break;
  }
  if (m >= kMsgSecondChannel) {
    // The reverse of the second message in Publish: the low 16 bits are a row within the page, so
    // row 2 with top 10 selects 12.
    SetValue(top_ + static_cast<std::int32_t>(m & 0xFFFF));
  } else if (IsDataMessage(m)) {
    SelectValue(m);
  } else {
    return;
  }
  // Only a change is passed on. This ends the exchange when linked nodes send the bar's own value
  // back to it.
  if (value_ != before) {
    if (!dragging_) PlaceThumb();
    Publish();
  }
}

// Tells an arrow 1 when pressed and 0 when released, only when that changes, since pointer events
// arrive far more often. A missing arrow is ignored.
void ScrollBarNode::Arrow(ScreenElement* arrow, std::uint8_t& arrow_state, bool pressed) {
  if (!arrow || arrow_state == static_cast<std::uint8_t>(pressed)) return;
  arrow_state = pressed ? 1 : 0;
  arrow->Message(arrow_state);
}

void ScrollBarNode::PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                                 std::int32_t press_x, std::int32_t press_y) {
  if (!active_ || !usable_ || button != 0) return;
  // A button held on an arrow or on the track arrives below as repeated clicks, so scrolling
  // continues.
  state = HeldAsClicks(state, delay_, interval_);
  const bool changed = SyncFromList();
  // The press point decides whether a drag belongs to the thumb. Once started, dragging_ keeps it
  // going, because the thumb moves away from that point.
  if (dragging_ || ((state == 5 || state == 6) && Inside(thumb_, press_x, press_y))) {
    if (state == 5) {
      if (drag_start_pending_) {
        dragging_ = true;
        drag_start_pending_ = false;
        grip_x_ = x - thumb_->GetX();
        grip_y_ = y - thumb_->GetY();
        ScreenEngine::ClipCursorTo(track_->GetLeft(), track_->GetTop(), track_->GetRight(), track_->GetBottom());
      }
      // The thumb follows the pointer along the track.
      if (vertical_) {
        const std::int32_t to_top = thumb_->GetTop() - thumb_->GetY();
        const std::int32_t height = thumb_->GetTop() - thumb_->GetBottom();
        // The top edge is limited so that the whole thumb stays on the track: a thumb 200 high on
        // a track from 0 to 1000 has its top between 200 and 1000.
        const std::int32_t top = std::clamp(y - grip_y_ + to_top, track_->GetBottom() + height, track_->GetTop());
        PlaceElement(thumb_, thumb_->GetX(), top - to_top);
      } else {
        const std::int32_t to_left = thumb_->GetX() - thumb_->GetLeft();
        const std::int32_t width = thumb_->GetRight() - thumb_->GetLeft();
        const std::int32_t left = std::clamp(x - grip_x_ - to_left, track_->GetLeft(), track_->GetRight() - width);
        PlaceElement(thumb_, left + to_left, thumb_->GetY());
      }
      // A live bar scrolls while the thumb moves; otherwise the value is set only at the release.
      if (live_) Message(static_cast<std::uint32_t>(ValueAt(ThumbEdge())));
      return;
    }
    // An idle state or a click ends the drag too, so the cursor does not stay confined if the
    // drag's own end never arrives.
    if (state == 6 || state == 0 || state == 3) {
      // Cleared before the message so that the thumb may be placed again. PlaceThumb is then
      // called in any case: when the value has not changed, Message leaves the thumb where the
      // pointer dropped it, between two rows.
      dragging_ = false;
      drag_start_pending_ = true;
      ScreenEngine::ReleaseCursorClip();
      Message(static_cast<std::uint32_t>(ValueAt(ThumbEdge())));
      PlaceThumb();
      return;
    }
  }
  const bool click = state == 3;
  const bool over_back = back_ && Inside(back_, x, y);
  const bool over_forward = forward_ && Inside(forward_, x, y);
  Arrow(back_, back_state_, over_back && state == 1);
  Arrow(forward_, forward_state_, over_forward && state == 1);
  // Arrows are tested before the track, so one that lies over the track gets the click.
  if (over_back) {
    if (click) Message(kMsgPrev);
  } else if (over_forward) {
    if (click) Message(kMsgNext);
  } else if (Inside(track_, x, y)) {
    if (click) {
      // Before means above on a vertical bar, where y grows upwards, and left on a horizontal one.
      // A click on the thumb itself is neither and does not page.
      const bool before_thumb = vertical_ ? y > thumb_->GetTop() : x < thumb_->GetLeft();
      const bool after_thumb = vertical_ ? y < thumb_->GetBottom() : x > thumb_->GetRight();
      if (before_thumb) Message(kMsgPageBack);
      if (after_thumb) Message(kMsgPageFwd);
    }
  } else if (changed) {
    // The sync has already stored the new figures; the refresh brings the thumb and the children
    // into line with them.
    Message(kMsgRefresh);
  }
}

namespace {

// A failed allocation arrives here as null and gives an empty result, with nothing registered.
ScreenRecordResult Added(const ScreenRecord& record, ScreenNode* node) {
  if (!node) return {};
  g_ScreenContext->nodes.Add(record.id, record.screen, node);
  return {node, true, false};
}

ScreenRecordResult MakeButton(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) ButtonNode(r.id, r.screen, LoadU16(r.bytes, 4), LoadU16(r.bytes, 6),
                                                LoadU16(r.bytes, 8), LoadU16(r.bytes, 10)));
}

ScreenRecordResult MakeGrid(const ScreenRecord& r) {
  // Rows and columns are single bytes. A 0 is accepted here, and GridNode then ignores pointer
  // events.
  return Added(r, new (std::nothrow) GridNode(r.id, r.screen, LoadU16(r.bytes, 4), r.bytes[6], r.bytes[8]));
}

ScreenRecordResult MakeDrag(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) DragNode(r.id, r.screen, LoadU16(r.bytes, 4), LoadU16(r.bytes, 6)));
}

ScreenRecordResult MakeItemHit(const ScreenRecord& r) {
  std::vector<std::uint16_t> items(r.parts.count);
  // The table holds two bytes per id, and its order fixes the index that ItemHitNode broadcasts.
  for (std::uint32_t i = 0; i < r.parts.count; ++i) items[i] = LoadU16(r.bytes, r.parts.table + 2 * i);
  return Added(r, new (std::nothrow) ItemHitNode(r.id, r.screen, std::move(items)));
}

ScreenRecordResult MakeTooltip(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) TooltipNode(r.id, r.screen, LoadU16(r.bytes, 4), LoadU16(r.bytes, 6)));
}

ScreenRecordResult MakeCursor(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) CursorNode(r.id, r.screen, LoadU16(r.bytes, 4)));
}

ScreenRecordResult MakeScrollBar(const ScreenRecord& r) {
  // Filled by position, so the order here must match the fields of Layout.
  const ScrollBarNode::Layout l{LoadU16(r.bytes, 4),  LoadU16(r.bytes, 6),  LoadU16(r.bytes, 8),  LoadU16(r.bytes, 10),
                                LoadU16(r.bytes, 12), LoadU16(r.bytes, 14), LoadU16(r.bytes, 16), LoadU16(r.bytes, 18),
                                r.bytes[20],          r.bytes[21],          LoadU16(r.bytes, 22), LoadU16(r.bytes, 24)};
  return Added(r, new (std::nothrow) ScrollBarNode(r.id, r.screen, l));
}

}  // namespace

// The index is the record's type number in the screen file, so it must not change while files use
// it.
void RegisterPointerRecords(ScreenEngineContext& context) {
  auto& c = context.record_constructors;
  c[25] = MakeButton;
  c[26] = MakeGrid;
  c[27] = MakeDrag;
  c[29] = MakeItemHit;
  c[123] = MakeTooltip;
  c[127] = MakeCursor;
  c[131] = MakeScrollBar;
}

namespace {

// Calls `visit` for the input nodes of a layer (-1: every layer), newest first.
// Handlers may remove input nodes (a variable's callback can unload a screen): the walk
// is over a copy, and once anything was removed, nodes no longer listed are passed over.
template <class Visit>
void ForEachInputNode(std::int32_t layer, Visit visit) {
  std::vector<InputNode*> nodes;
  ScreenPtrList::Cursor cursor;
  for (void* n = g_ScreenContext->input_nodes.First(cursor); n; n = g_ScreenContext->input_nodes.Next(cursor)) {
    auto* node = static_cast<InputNode*>(n);
    // The copy is made before any handler runs, so nodes created by a handler first get the next
    // event.
    if (layer == -1 || node->GetScreen() == static_cast<std::uint32_t>(layer)) nodes.push_back(node);
  }
  const std::uint64_t removals = g_input_removals;
  for (InputNode* node : nodes) {
    // The count is compared with its value at the start, so after one removal every later node is
    // checked. Only addresses are compared, and a node that is gone is not touched.
    if (g_input_removals != removals) {
      // A handler may even have shut the engine down, and the list with it.
      if (!g_ScreenContext) break;
      bool listed = false;
      for (void* n = g_ScreenContext->input_nodes.First(cursor); n && !listed;
           n = g_ScreenContext->input_nodes.Next(cursor))
        listed = n == node;
      if (!listed) continue;
    }
    visit(node);
  }
}

}  // namespace

namespace ScreenEngine {

// Returns the former hook, so a caller can put it back later. An empty hook turns cursor
// confinement off.
ScreenCursorHook SetCursorHook(ScreenCursorHook hook) { return std::exchange(CursorHook(), std::move(hook)); }

// The press point goes through the same conversion as the position, because the nodes compare both
// with element edges. Without an app, the coordinates are taken as screen units already.
bool PointerInput(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                  std::int32_t press_y, std::int32_t layer) {
  if (!g_ScreenContext) return true;
  // Display pixels to design pixels to design units.
  if (const ScreenApp* app = g_ScreenApp) {
    x = app->PixelToUnitX(app->DisplayToDesignX(x));
    y = app->PixelToUnitY(app->DisplayToDesignY(y));
    press_x = app->PixelToUnitX(app->DisplayToDesignX(press_x));
    press_y = app->PixelToUnitY(app->DisplayToDesignY(press_y));
  }
  // The pointer pictures follow first.
  PlacePointerElements(x, y);
  ForEachInputNode(layer, [&](InputNode* node) { node->PointerEvent(button, state, x, y, press_x, press_y); });
  return true;
}

bool WheelInput(std::int32_t notches, std::int32_t x, std::int32_t y, std::int32_t layer) {
  if (!g_ScreenContext || notches == 0) return true;
  if (const ScreenApp* app = g_ScreenApp) {
    x = app->PixelToUnitX(app->DisplayToDesignX(x));
    y = app->PixelToUnitY(app->DisplayToDesignY(y));
  }
  ForEachInputNode(layer, [&](InputNode* node) { node->WheelEvent(notches, x, y); });
  return true;
}

// Takes screen units and converts them back to display pixels, the reverse of PointerInput.
// Without a hook nothing is confined, so callers must keep their elements in range themselves.
bool ClipCursorTo(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  ScreenCursorClip clip;
  clip.release = false;
  if (const ScreenApp* app = g_ScreenApp) {
    clip.left = app->DesignToDisplayX(app->UnitsToPixelX(left));
    clip.top = app->DesignToDisplayY(app->UnitsToPixelY(top));
    clip.right = app->DesignToDisplayX(app->UnitsToPixelX(right));
    clip.bottom = app->DesignToDisplayY(app->UnitsToPixelY(bottom));
  }
  // The engine's thread owns no window: the hook carries the request to the window's.
  if (CursorHook()) CursorHook()(clip);
  return true;
}

bool ReleaseCursorClip() {
  // A default-built request means release, which is why ClipCursorTo has to clear that flag.
  if (CursorHook()) CursorHook()(ScreenCursorClip{});
  return true;
}

}  // namespace ScreenEngine
}  // namespace gui
