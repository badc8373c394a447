#pragma once
// Pad and keyboard buttons drive screens through button events (a source number, a
// press or release, a button number). The context's button map routes them: one
// ButtonGroup per source, holding the bindings of the nodes that listen to a (source,
// button) pair. A repeat binding steps again while its button is held.
//
// The list selector holds an index into a list and steps it; the button nodes are list
// selectors fed by bindings. The virtual button injects events into the map, and the
// scroll window keeps a window of visible rows over a longer list.
#include <cstdint>
#include <vector>

#include "gui/screen_list.h"
#include "gui/screen_node.h"

namespace gui {

class ListSelector;
class IntVariableNode;
struct ScreenEngineContext;

class ButtonBinding;

class ButtonGroup : public ScreenListItem {
 public:
  explicit ButtonGroup(std::uint8_t source) : source_(source) {}
  std::uint8_t source() const { return source_; }
  std::vector<ButtonBinding*>& bindings() { return bindings_; }

 private:
  std::uint8_t source_;
  std::vector<ButtonBinding*> bindings_;  // in order of creation
};

// One (source, button) pair a node listens to. Lives in its source's group (made on
// demand) until deleted; the last binding of a group deletes the group.
class ButtonBinding : public ScreenListItem {
 public:
  ButtonBinding(ListSelector* owner, std::uint8_t source, std::uint8_t button);
  ~ButtonBinding() override;
  // Tells the owner about a press (1) or release (0).
  virtual void Notify(bool pressed);

  ListSelector* owner() const { return owner_; }
  std::uint8_t source() const { return source_; }
  std::uint8_t button() const { return button_; }

 private:
  ListSelector* owner_;
  std::uint8_t source_;
  std::uint8_t button_;
};

// The repeat block a node keeps for its repeat bindings.
struct RepeatSettings {
  std::uint16_t delay = 0;     // ms before the first repeat
  std::uint16_t interval = 0;  // ms between repeats (0: the delay)
  std::uint8_t mode = 0;       // 0 plain; 1 and 2: presses closer than delay + 100 ms are one
  std::uint8_t held = 0;
  // With flag 0x1000 the mode starts at 1 and the delay grows by 100.
  void Init(std::uint16_t flags, std::uint16_t delay, std::uint16_t interval);
};

// Steps the owner (ButtonState (button, 2)) on a press and then on a timer while held.
class RepeatButtonBinding : public ButtonBinding {
 public:
  RepeatButtonBinding(ListSelector* owner, std::uint8_t source, std::uint8_t button, RepeatSettings* settings);
  void Notify(bool pressed) override;

 private:
  // The object the repeat timer aims at (a binding is no screen object itself); it
  // carries the owner's key so the owner's screen unload stops its timer.
  class Clock : public ScreenObject {
   public:
    explicit Clock(RepeatButtonBinding* binding);
    void OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param, ScreenTimerData* data,
                 ScreenTimer* timer) override;

   private:
    RepeatButtonBinding* binding_;
  };
  void TimerDue(std::uint32_t now, std::uint32_t end, ScreenTimer* timer);

  RepeatSettings* settings_;
  Clock clock_;
};

// The list selector: an index below a count, stepped forwards and backwards (wrapping
// with end mode 1), published to its children when it changes. Index and count can be
// held by other nodes (flags 0x100 and 0x200), the source by a third (0x400).
class ListSelector : public ScreenNode {
 public:
  static constexpr std::uint16_t kIndexHeld = 0x100;
  static constexpr std::uint16_t kCountHeld = 0x200;
  static constexpr std::uint16_t kSourceHeld = 0x400;

  ListSelector(std::uint16_t flags, std::uint16_t count, std::uint16_t index, std::uint16_t id, std::uint16_t screen);
  void Message(std::uint32_t m) override;
  virtual void ButtonState(std::uint8_t /*button*/, std::uint8_t /*state*/) {}
  virtual void SetSource(std::uint8_t /*source*/) {}

  std::uint16_t GetIndex() const;
  std::uint16_t GetCount() const;
  void SetIndex(std::uint16_t v);
  void SetCount(std::uint16_t v);
  void Select(std::uint32_t v);
  void Next();
  void Previous();

  std::uint16_t flags() const { return flags_; }
  std::uint16_t published() const { return published_; }
  // False when a node it needs was missing at load: it then ignores every event.
  bool usable() const { return usable_; }

 protected:
  // Logs once that a required object is missing and makes the node ignore events.
  void Unusable(const char* what);
  // Looks up the node whose value is the source (flag 0x400), becomes its child and
  // returns its value; the literal source without the flag.
  std::uint8_t SourceFrom(std::uint8_t field);

  std::uint16_t flags_;
  bool usable_ = true;

 private:
  std::uint16_t count_;
  std::uint16_t index_;
  std::uint16_t published_ = 0;
  ScreenNode* index_node_ = nullptr;
  ScreenNode* count_node_ = nullptr;
  ScreenNode* source_node_ = nullptr;
  bool publishing_ = false;
};

// Record 17: a plain list selector.
class ListIndexNode : public ListSelector {
 public:
  using ListSelector::ListSelector;
  std::uint16_t Kind() const override { return kKindListSelector; }
};

// Record 18: publishes its button's state (1 pressed, 0 released).
class ButtonStateNode : public ListSelector {
 public:
  ButtonStateNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source, std::uint8_t button,
                  std::uint16_t flags);
  ~ButtonStateNode() override;
  std::uint16_t Kind() const override { return kKindListSelector; }
  void ButtonState(std::uint8_t button, std::uint8_t state) override;
  void SetSource(std::uint8_t source) override;
  std::uint8_t source() const { return source_; }

 private:
  std::uint8_t source_ = 0;
  std::uint8_t button_;
  ButtonBinding* binding_ = nullptr;
};

// Record 19: steps (forwards, or backwards with flags & 0xF0 == 0x20) on a press and
// while held.
class ButtonStepNode : public ListSelector {
 public:
  ButtonStepNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source, std::uint8_t button, std::uint16_t count,
                 std::uint16_t index, std::uint16_t delay, std::uint16_t interval, std::uint16_t flags);
  ~ButtonStepNode() override;
  std::uint16_t Kind() const override { return kKindListSelector; }
  void ButtonState(std::uint8_t button, std::uint8_t state) override;

 private:
  RepeatSettings repeat_;
  ButtonBinding* binding_ = nullptr;
};

// Record 23: steps forwards on one button and backwards on another, with repeat.
class ButtonPairStepNode : public ListSelector {
 public:
  ButtonPairStepNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source, std::uint8_t forward,
                     std::uint8_t backward, std::uint16_t count, std::uint16_t index, std::uint16_t delay,
                     std::uint16_t interval, std::uint16_t flags);
  ~ButtonPairStepNode() override;
  std::uint16_t Kind() const override { return kKindListSelector; }
  void ButtonState(std::uint8_t button, std::uint8_t state) override;
  void SetSource(std::uint8_t source) override;

 private:
  void Bind(std::uint8_t source);
  RepeatSettings repeat_;
  std::uint8_t forward_button_, backward_button_;
  ButtonBinding* forward_ = nullptr;
  ButtonBinding* backward_ = nullptr;
};

// Record 20: non-zero data presses its (source, button), 0 releases it.
class VirtualButtonNode : public ScreenNode {
 public:
  VirtualButtonNode(std::uint16_t id, std::uint16_t screen, std::uint8_t source, std::uint8_t button)
      : ScreenNode(id, screen), source_(source), button_(button) {}
  void Message(std::uint32_t m) override;
  std::uint16_t Kind() const override { return kKindListSelector; }

 private:
  std::uint8_t source_, button_;
};

// Record 34: a window of `window` rows over `total` entries, kept in a row node and a top
// node (int variable nodes); its children get the row as data and the top as
// 0x81000000 + top.
class ScrollWindowNode : public ScreenNode {
 public:
  ScrollWindowNode(std::uint16_t id, std::uint16_t screen, std::uint8_t mode, std::uint8_t step_kind,
                   std::uint16_t total, std::uint16_t window, std::uint16_t row_id, std::uint16_t top_id);
  void Message(std::uint32_t m) override;

 private:
  void MoveTo(std::int32_t target);
  std::int32_t Bounded(std::int32_t top) const;
  std::int32_t Top() const;
  std::int32_t Row() const;
  void SetTop(std::int32_t v);
  void SetRow(std::int32_t v);

  std::uint8_t mode_, step_kind_;
  std::uint16_t total_, window_;
  IntVariableNode* row_ = nullptr;
  IntVariableNode* top_ = nullptr;
  bool usable_ = true;
};

// Registers the constructors of records 17 to 20, 23 and 34.
void RegisterButtonRecords(ScreenEngineContext& context);

}  // namespace gui
