#pragma once
// Logic nodes: the screen's behaviour wired in the file rather than in code. The text
// variable and trigger nodes bind a screen to the owner's variables; the rest turn
// messages into other messages for their children (select one child, route, convert an
// index into a count or route, map messages, send on a timer, publish a constant).
#include <cstdint>
#include <span>
#include <vector>

#include "gui/screen_node.h"

namespace gui {

class ScreenVariableTable;
struct ScreenVariable;
struct ScreenEngineContext;

// Record 11 (kind 3): a text widget. An owned-text row gets a buffer of max + 1 bytes
// while a screen binds it, freed again with the node.
class TextVariableNode : public ScreenBoundNode {
 public:
  TextVariableNode(std::uint16_t id, std::uint16_t screen, std::uint16_t widget, std::uint16_t max_length);
  ~TextVariableNode() override;
  std::uint16_t Kind() const override { return kKindTextVariable; }
  bool OfferText(std::uint16_t widget, const char* text, bool written) override;

  // The program's write of a widget: true when the node is bound to it.
  bool SetFromProgram(std::uint16_t widget, const char* text, bool no_write);
  // A screen node's write (the text entry): false when unbound or the text is absent.
  bool SetFromScreen(const char* text);
  const char* GetText() const;
  std::uint16_t GetMaxLength() const { return max_length_; }
  bool bound() const { return row_ != nullptr; }

 private:
  void Write(const char* text);
  ScreenVariableTable* table_ = nullptr;
  ScreenVariable* row_ = nullptr;
  std::uint16_t max_length_;
};

// Record 38 (kind 4): a trigger widget, written by ScreenEngine::SetTrigger.
class TriggerNode : public ScreenBoundNode {
 public:
  TriggerNode(std::uint16_t id, std::uint16_t screen, std::uint16_t widget);
  std::uint16_t Kind() const override { return kKindTrigger; }
  bool OfferTrigger(std::uint16_t widget, std::uint32_t value, bool written) override;
  bool SetFromProgram(std::uint16_t widget, std::uint32_t value, bool no_write);
  std::int32_t GetValue() const;

 private:
  ScreenVariableTable* table_ = nullptr;
  ScreenVariable* row_ = nullptr;
};

// Record 12: activates the child at the selected position and deactivates the others.
class SelectorNode : public ScreenNode {
 public:
  using ScreenNode::ScreenNode;
  void Message(std::uint32_t m) override;
  std::int16_t selection() const { return selection_; }

 private:
  std::int16_t selection_ = 0;
};

// Record 13: data goes to the child at the route; 0x81000000 + n chooses route n.
class RouterNode : public ScreenNode {
 public:
  using ScreenNode::ScreenNode;
  void Message(std::uint32_t m) override;

 private:
  std::uint16_t route_ = 0;
};

// Record 14: data m is sent on as 0x81000000 + m (an index becomes a route or a count).
class RouteIndexNode : public ScreenNode {
 public:
  using ScreenNode::ScreenNode;
  void Message(std::uint32_t m) override;
};

// Records 15 and 16: non-zero data becomes next (increment) or previous (decrement).
class StepConvertNode : public ScreenNode {
 public:
  StepConvertNode(std::uint16_t id, std::uint16_t screen, std::uint32_t step) : ScreenNode(id, screen), step_(step) {}
  void Message(std::uint32_t m) override;

 private:
  std::uint32_t step_;
};
class IncrementNode : public StepConvertNode {
 public:
  IncrementNode(std::uint16_t id, std::uint16_t screen) : StepConvertNode(id, screen, kMsgNext) {}
};
class DecrementNode : public StepConvertNode {
 public:
  DecrementNode(std::uint16_t id, std::uint16_t screen) : StepConvertNode(id, screen, kMsgPrev) {}
};

// Record 30: maps a message through its pairs (first match) or to the default;
// 0x80000006 sends nothing.
class MessageMapNode : public ScreenNode {
 public:
  struct Pair {
    std::uint32_t input, output;
  };
  MessageMapNode(std::uint16_t id, std::uint16_t screen, std::vector<Pair> pairs, std::uint32_t default_output)
      : ScreenNode(id, screen), pairs_(std::move(pairs)), default_output_(default_output) {}
  void Message(std::uint32_t m) override;

 private:
  std::vector<Pair> pairs_;
  std::uint32_t default_output_;
};

// Record 31: sends its message every interval of the engine clock, repeat times (0:
// without end). Activate restarts it, deactivate stops it.
class TimerNode : public ScreenNode {
 public:
  TimerNode(std::uint16_t id, std::uint16_t screen, std::uint32_t message, std::uint16_t interval,
            std::uint16_t repeat);
  void OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param, ScreenTimerData* data,
               ScreenTimer* timer) override;
  void Message(std::uint32_t m) override;
  std::uint16_t fired() const { return fired_; }

 private:
  std::uint32_t message_;
  std::uint16_t interval_;  // the record's u16: intervals above 32767 ms stay long
  std::uint16_t fired_ = 0;
  std::uint16_t repeat_;
};

// Record 120 (kind 6): publishes its value on refresh.
class ConstantNode : public ScreenNode {
 public:
  ConstantNode(std::uint16_t id, std::uint16_t screen, std::uint32_t value) : ScreenNode(id, screen), value_(value) {}
  void Message(std::uint32_t m) override;
  std::uint16_t Kind() const override { return kKindConstant; }
  std::uint32_t value() const { return value_; }

 private:
  std::uint32_t value_;
};

// The value a node holds: an int node's value, a trigger's, a selector's index, a
// constant; 0 for a node that holds none (or null).
std::int32_t NodeValue(const ScreenNode* node);

// Finds the node with the id on the screen when it is of type T, else null.
template <typename T>
T* FindNodeOf(std::uint16_t id, std::uint16_t screen);

// Registers the constructors of records 11 to 16, 30, 31, 38 and 120.
void RegisterLogicRecords(ScreenEngineContext& context);

}  // namespace gui

#include "gui/screen_engine.h"

template <typename T>
T* gui::FindNodeOf(std::uint16_t id, std::uint16_t screen) {
  return dynamic_cast<T*>(ScreenEngine::FindObject(id, screen));
}
