#pragma once
// Pointer input nodes. ScreenEngine::PointerInput hands every pointer event (button,
// state, position and press point in design units) to the input nodes of a layer; each
// watches element rectangles and turns the pointer into messages for its children: a
// button code, a grid cell, an item index, a drag, a scroll position. The tooltip and
// cursor nodes act on elements directly.
//
// Pointer states: 0 idle or moving, 1 pressed, 3 clicked, 4 double-clicked, 5 dragging,
// 6 released after dragging.
#include <cstdint>
#include <vector>

#include "gui/screen_node.h"

namespace gui {

class ScreenElement;
struct ScreenEngineContext;

// What the scroll bar needs of a list element: the string list implements it.
class ScreenListView {
 public:
  virtual ~ScreenListView() = default;
  virtual std::int32_t ListCount() const = 0;
  virtual std::int32_t ListRows() const = 0;
  virtual std::int32_t ListTop() const = 0;
  virtual std::int32_t ListSelection() const = 0;
  // Next, previous and page messages, as the list's own Message takes them.
  virtual void ListMessage(std::uint32_t m) = 0;
};

// Base of the pointer nodes: the time since the previous event on the engine clock, and
// the delay and repeat counters of a held button. Listed in the context's input node
// list (newest first) while it lives.
class InputNode : public ScreenNode {
 public:
  InputNode(std::uint16_t id, std::uint16_t screen);
  ~InputNode() override;
  // The base only updates the frame time.
  virtual void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y,
                            std::int32_t press_x, std::int32_t press_y);
  // The wheel turned by whole notches (positive away from the user) with the pointer at
  // (x, y), in design units. Only the grid takes it.
  virtual void WheelEvent(std::int32_t /*notches*/, std::int32_t /*x*/, std::int32_t /*y*/) {}

  void StartRepeat(std::int16_t interval);
  void StartDelay(std::int16_t delay);
  // True exactly once, the first time the delay has run out.
  bool DelayElapsed();
  // True each time the repeat interval has run out; every third repeat the interval
  // shrinks to 8/10, so a held button repeats faster and faster.
  bool RepeatDue();

  std::uint16_t frame_time() const { return frame_time_; }
  std::int16_t repeat_interval() const { return repeat_interval_; }

 protected:
  // Logs once that a required object is missing; the node then ignores events.
  void Unusable(const char* what);
  // Delay-and-repeat of a held button: with both set, a held press (state 1) reads as
  // a click (3) once the delay has run out and then at every repeat.
  std::uint8_t HeldAsClicks(std::uint8_t state, std::uint16_t delay, std::uint16_t interval);
  bool usable_ = true;

 private:
  std::uint16_t frame_time_ = 0;
  std::uint32_t last_clock_ = 0;
  std::uint16_t repeat_count_ = 0;
  std::int16_t repeat_countdown_ = 0;
  std::int16_t repeat_interval_ = 0;
  std::int16_t delay_countdown_ = 0;
  bool delay_done_ = false;
  bool repeating_ = false;
};

// Record 25: sends each enabled code (button × 8 + state; 2 hovering, 0 outside) once per
// change, per its mask.
class ButtonNode : public InputNode {
 public:
  ButtonNode(std::uint16_t id, std::uint16_t screen, std::uint16_t mask, std::uint16_t element, std::uint16_t delay,
             std::uint16_t interval);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;
  void Message(std::uint32_t m) override;

 private:
  ScreenElement* element_ = nullptr;
  std::uint16_t last_bit_ = 999;
  std::uint32_t last_code_ = 999;
  std::uint16_t mask_;
  std::uint16_t delay_, interval_;
};

// Record 26: the cell under the pointer of a rows × columns grid over an element. The
// wheel turned over the element sends a PREV for each notch away from the user and a
// NEXT for each notch toward (at most kMaxWheelSteps a turn), so a list under a grid
// scrolls as Up and Down scroll it.
class GridNode : public InputNode {
 public:
  static constexpr std::int32_t kMaxWheelSteps = 40;
  GridNode(std::uint16_t id, std::uint16_t screen, std::uint16_t element, std::uint32_t rows, std::uint32_t columns);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;
  void WheelEvent(std::int32_t notches, std::int32_t x, std::int32_t y) override;
  void Message(std::uint32_t m) override;

 private:
  ScreenElement* element_ = nullptr;
  std::uint32_t rows_, columns_;
  std::uint32_t last_cell_ = kMsgNotOver;
  std::uint8_t last_state_ = 0;
  // A pointer resting where it was when the screen came claims no cell: the keyboard's
  // choice stands until the pointer moves or a button is used.
  bool seen_ = false, claimed_ = false;
  std::int32_t seen_x_ = 0, seen_y_ = 0;
};

// Record 29: the index of the first listed element under the pointer.
class ItemHitNode : public InputNode {
 public:
  ItemHitNode(std::uint16_t id, std::uint16_t screen, std::vector<std::uint16_t> items);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;
  void Message(std::uint32_t m) override;

 private:
  std::vector<std::uint16_t> items_;
  std::uint16_t last_item_;
  std::uint8_t last_state_ = 0;
};

// Record 27: drags an element inside a bounds element, confining the cursor meanwhile.
class DragNode : public InputNode {
 public:
  DragNode(std::uint16_t id, std::uint16_t screen, std::uint16_t bounds, std::uint16_t dragged);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;

 private:
  ScreenElement* bounds_ = nullptr;
  ScreenElement* dragged_ = nullptr;
  std::uint8_t last_state_ = 0;
  bool start_pending_ = true;
  std::int32_t grip_x_ = 0, grip_y_ = 0;
};

// Record 123: shows a tip element at the pointer after it rests 750 ms over a hot
// element, for 6 s.
class TooltipNode : public InputNode {
 public:
  TooltipNode(std::uint16_t id, std::uint16_t screen, std::uint16_t hot, std::uint16_t tip);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;
  void Message(std::uint32_t m) override;

 private:
  void Show(std::int32_t x, std::int32_t y);
  void Hide();
  ScreenElement* hot_ = nullptr;
  ScreenElement* tip_ = nullptr;
  std::int32_t delay_ = 750;
  std::int32_t show_ = 6000;
  std::int32_t last_x_ = 0, last_y_ = 0;
};

// Record 127: a picture that follows the pointer while the node is active.
class CursorNode : public InputNode {
 public:
  CursorNode(std::uint16_t id, std::uint16_t screen, std::uint16_t picture);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;
  void Message(std::uint32_t m) override;

 private:
  ScreenElement* picture_ = nullptr;
};

// Record 131: a scroll bar (arrows, a thumb on a track) over a list or a count.
class ScrollBarNode : public InputNode {
 public:
  struct Layout {
    std::uint16_t forward, back, thumb, track, list, count_node, count, page;
    std::uint8_t vertical, live;
    std::uint16_t delay, interval;
  };
  ScrollBarNode(std::uint16_t id, std::uint16_t screen, const Layout& layout);
  void PointerEvent(std::uint8_t button, std::uint8_t state, std::int32_t x, std::int32_t y, std::int32_t press_x,
                    std::int32_t press_y) override;
  void Message(std::uint32_t m) override;

  bool SyncFromList();
  bool SetValue(std::int32_t v);
  void Publish();
  void PlaceThumb();
  std::int32_t ValueAt(std::int32_t position) const;

  std::int32_t value() const { return value_; }
  std::int32_t top() const { return top_; }
  std::int32_t count() const { return count_; }
  std::int32_t page_size() const { return page_; }

 private:
  void SelectValue(std::uint32_t v);
  void Arrow(ScreenElement* arrow, std::uint8_t& arrow_state, bool pressed);
  // The thumb's leading edge: its left (horizontal) or top (vertical).
  std::int32_t ThumbEdge() const;

  ScreenElement* forward_ = nullptr;
  ScreenElement* back_ = nullptr;
  ScreenElement* thumb_ = nullptr;
  ScreenElement* track_ = nullptr;
  ScreenListView* list_ = nullptr;
  ScreenNode* count_node_ = nullptr;
  std::int32_t value_ = 0, page_, count_, top_ = 0;
  std::int32_t count_node_value_ = 0;
  bool vertical_;
  std::uint8_t forward_state_ = 0, back_state_ = 0;
  bool dragging_ = false;
  bool drag_start_pending_ = true;
  std::int32_t grip_x_ = 0, grip_y_ = 0;
  bool live_;
  std::uint16_t delay_, interval_;
};

// Moves an element so that its position (property 13) is (x, y) in design units,
// written relative to its frame.
void PlaceElement(ScreenElement* element, std::int32_t x, std::int32_t y);
// Shows or hides an element (property 12).
void ShowElement(ScreenElement* element, bool shown);

// Registers the constructors of records 25 to 27, 29, 123, 127 and 131.
void RegisterPointerRecords(ScreenEngineContext& context);

}  // namespace gui
