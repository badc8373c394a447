/*
 * Implements the nodes that carry logic between screen variables and the nodes that show them.
 * Variable nodes bind to a table row, write it and send Activate to their children; the others
 * react to a message by choosing, changing or delaying what their children receive. NodeValue
 * reads a number back from the kinds that hold one. The functions at the end build the nodes from
 * file records and enter them in the context's node list.
 */
#include "gui/logic_nodes.h"

#include <new>

#include "gui/button_nodes.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_format.h"
#include "gui/screen_variables.h"

namespace gui {

// Without a widget id, a context or a variable table the node stays unbound: row_ is null and the
// setters return false.
TextVariableNode::TextVariableNode(std::uint16_t id, std::uint16_t screen, std::uint16_t widget,
                                   std::uint16_t max_length)
    : ScreenBoundNode(id, screen), max_length_(max_length) {
  if (widget == kNoObjectId || !g_ScreenContext || !g_ScreenContext->variables) return;
  table_ = g_ScreenContext->variables;
  row_ = table_->Find(widget);
  // An owned text lives while a screen binds it.
  if (row_ && row_->type == VarOwnedText && !row_->buffer) table_->AllocText(widget, max_length);
}

TextVariableNode::~TextVariableNode() {
  if (row_ && row_->type == VarOwnedText) table_->FreeText(row_);
}

bool TextVariableNode::OfferText(std::uint16_t widget, const char* text, bool written) {
  return SetFromProgram(widget, text, written);
}

void TextVariableNode::Write(const char* text) { table_->SetText(row_, text); }

// False means the widget is not the one bound here. With no_write set, or a null text, the row is
// left alone but the children are still told, so a value already in the table can be announced
// without writing it again.
bool TextVariableNode::SetFromProgram(std::uint16_t widget, const char* text, bool no_write) {
  if (!row_ || row_->id != widget) return false;
  if (text && !no_write) Write(text);
  Broadcast(kMsgActivate);
  return true;
}

bool TextVariableNode::SetFromScreen(const char* text) {
  if (!row_ || !text) return false;
  Write(text);
  Broadcast(kMsgActivate);
  return true;
}

const char* TextVariableNode::GetText() const { return ScreenVariableTable::GetText(row_); }

TriggerNode::TriggerNode(std::uint16_t id, std::uint16_t screen, std::uint16_t widget) : ScreenBoundNode(id, screen) {
  if (widget == kNoObjectId || !g_ScreenContext || !g_ScreenContext->variables) return;
  table_ = g_ScreenContext->variables;
  row_ = table_->Find(widget);
}

bool TriggerNode::OfferTrigger(std::uint16_t widget, std::uint32_t value, bool written) {
  return SetFromProgram(widget, value, written);
}

bool TriggerNode::SetFromProgram(std::uint16_t widget, std::uint32_t value, bool no_write) {
  if (!row_ || row_->id != widget) return false;
  if (!no_write) table_->SetInt(row_, value);
  Broadcast(kMsgActivate);
  return true;
}

std::int32_t TriggerNode::GetValue() const { return ScreenVariableTable::GetInt(row_); }

// With three children, message 1 activates the second and deactivates the other two, in list
// order; message 3 is out of range and changes nothing.
void SelectorNode::Message(std::uint32_t m) {
  const int count = ChildCount();
  if (!(m == kMsgDeactivate || (IsDataMessage(m) && m < static_cast<std::uint32_t>(count)))) return;
  selection_ = static_cast<std::int16_t>(m & 0xFFFF);
  if (!children()) return;
  int position = 0;
  ScreenPtrList::Cursor cursor;
  for (void* child = children()->First(cursor); child; child = children()->Next(cursor), ++position)
    static_cast<ScreenNode*>(child)->Message(position == selection_ ? kMsgActivate : kMsgDeactivate);
}

// Route messages only set the position and are not forwarded; RouteIndexNode makes them by adding
// kMsgSecondChannel to a data message. Data messages then go to the single child at that position:
// with route 2, only the third child gets them. A route past the last child drops them.
void RouterNode::Message(std::uint32_t m) {
  if (m >= kMsgSecondChannel || m == kMsgDeactivate) {
    route_ = static_cast<std::uint16_t>(m & 0xFFFF);
    return;
  }
  if (!IsDataMessage(m) || !children()) return;
  int position = 0;
  ScreenPtrList::Cursor cursor;
  for (void* child = children()->First(cursor); child; child = children()->Next(cursor), ++position) {
    if (position == route_) {
      static_cast<ScreenNode*>(child)->Message(m);
      return;
    }
  }
}

void RouteIndexNode::Message(std::uint32_t m) {
  if (IsDataMessage(m)) Broadcast(kMsgSecondChannel + m);
}

void StepConvertNode::Message(std::uint32_t m) {
  if (IsDataMessage(m) && m != 0) Broadcast(step_);
}

// The first matching pair wins, so the order matters when an input occurs twice. An output of
// kMsgNone, mapped or default, swallows the message.
void MessageMapNode::Message(std::uint32_t m) {
  if (m == kMsgNone) return;
  std::uint32_t out = default_output_;
  for (const Pair& pair : pairs_) {
    if (pair.input == m) {
      out = pair.output;
      break;
    }
  }
  if (out != kMsgNone) Broadcast(out);
}

TimerNode::TimerNode(std::uint16_t id, std::uint16_t screen, std::uint32_t message, std::uint16_t interval,
                     std::uint16_t repeat)
    : ScreenNode(id, screen), message_(message), interval_(interval), repeat_(repeat) {
  // The timer runs from construction, without waiting for an Activate message.
  StartTimer(interval_, 0);
}

void TimerNode::OnTimer(std::uint32_t now, std::uint32_t, std::uint32_t end, std::uint32_t, ScreenTimerData*,
                        ScreenTimer* timer) {
  if (now < end) return;
  // A repeat of 0 runs without end. With 3, the first two firings restart the timer and the third
  // stops it, giving three broadcasts in all.
  if (repeat_ != 0 && ++fired_ >= repeat_) {
    StopTimer(timer);
  } else {
    RestartTimer(interval_, timer);
  }
  // Broadcast comes last, after the timer is stopped or restarted. If a child's reaction sends
  // this node Deactivate, that stops the timer just restarted; restarting afterwards would undo
  // it.
  Broadcast(message_);
}

// Activate stops the running timers before starting one, so repeated activations do not pile up,
// and clears fired_ so the full repeat count runs again.
void TimerNode::Message(std::uint32_t m) {
  if (m == kMsgActivate) {
    StopMyTimers();
    StartTimer(interval_, 0);
    fired_ = 0;
  } else if (m == kMsgDeactivate) {
    StopMyTimers();
  }
}

void ConstantNode::Message(std::uint32_t m) {
  if (m == kMsgRefresh) Broadcast(value_);
}

// A null node and a node of another kind both give 0, so callers cannot tell them from a real
// zero. A constant is reinterpreted as signed: 0xFFFFFFFF reads as -1.
std::int32_t NodeValue(const ScreenNode* node) {
  if (!node) return 0;
  if (const auto* n = dynamic_cast<const IntVariableNode*>(node)) return n->value();
  if (const auto* n = dynamic_cast<const TriggerNode*>(node)) return n->GetValue();
  if (const auto* n = dynamic_cast<const ListSelector*>(node)) return n->GetIndex();
  if (const auto* n = dynamic_cast<const ConstantNode*>(node)) return static_cast<std::int32_t>(n->value());
  return 0;
}

namespace {

ScreenRecordResult Added(const ScreenRecord& record, ScreenNode* node) {
  if (!node) return {};
  g_ScreenContext->nodes.Add(record.id, record.screen, node);
  return {node, true, false};
}

template <typename T>
ScreenRecordResult MakePlainLogic(const ScreenRecord& record) {
  return Added(record, new (std::nothrow) T(record.id, record.screen));
}

ScreenRecordResult MakeTextVariable(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) TextVariableNode(r.id, r.screen, LoadU16(r.bytes, 4), LoadU16(r.bytes, 6)));
}

ScreenRecordResult MakeTrigger(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) TriggerNode(r.id, r.screen, LoadU16(r.bytes, 4)));
}

// Each pair takes 8 bytes, input then output, so pair 2 is read at table + 16 and table + 20. The
// default output sits at byte 8 of the record.
ScreenRecordResult MakeMessageMap(const ScreenRecord& r) {
  std::vector<MessageMapNode::Pair> pairs(r.parts.count);
  for (std::uint32_t i = 0; i < r.parts.count; ++i)
    pairs[i] = {LoadU32(r.bytes, r.parts.table + 8 * i), LoadU32(r.bytes, r.parts.table + 8 * i + 4)};
  return Added(r, new (std::nothrow) MessageMapNode(r.id, r.screen, std::move(pairs), LoadU32(r.bytes, 8)));
}

// The record's field order differs from the constructor's: interval at byte 4, message at 8,
// repeat count at 12.
ScreenRecordResult MakeTimer(const ScreenRecord& r) {
  return Added(
      r, new (std::nothrow) TimerNode(r.id, r.screen, LoadU32(r.bytes, 8), LoadU16(r.bytes, 4), LoadU16(r.bytes, 12)));
}

ScreenRecordResult MakeConstant(const ScreenRecord& r) {
  return Added(r, new (std::nothrow) ConstantNode(r.id, r.screen, LoadU32(r.bytes, 4)));
}

}  // namespace

// The array index is the record type number, so each entry decides which node a record of that
// type becomes.
void RegisterLogicRecords(ScreenEngineContext& context) {
  auto& c = context.record_constructors;
  c[kRecTextVariable] = MakeTextVariable;
  c[12] = MakePlainLogic<SelectorNode>;
  c[13] = MakePlainLogic<RouterNode>;
  c[14] = MakePlainLogic<RouteIndexNode>;
  c[15] = MakePlainLogic<IncrementNode>;
  c[16] = MakePlainLogic<DecrementNode>;
  c[30] = MakeMessageMap;
  c[31] = MakeTimer;
  c[kRecTrigger] = MakeTrigger;
  c[kRecConstant] = MakeConstant;
}

}  // namespace gui
