/*
 * Gives the program and its screens one shared set of values: rows found by widget id, read and
 * written by type, and a node that ties a screen to one row. The table indexes its rows once, at
 * construction; after that a write stores first and runs the row's callback last. The node writes
 * through the table and reads the row back before it broadcasts, so its children get the number
 * the row really holds. Table and node keep plain pointers, so the row array has to outlive the
 * table.
 */
#include "gui/screen_variables.h"

#include <algorithm>
#include <cstring>

#include "core/block_heap.h"
#include "gui/screen_engine.h"

namespace gui {

namespace {

constexpr std::int32_t kMaxTextCapacity = 32767;

}  // namespace

ScreenVariableTable::ScreenVariableTable(ScreenVariable* row_array, int count)
    : rows_(row_array), count_(static_cast<std::int16_t>(std::clamp(count, 0, 32767))) {
  if (count_ == 0 || !rows_) {
    count_ = 0;
    return;
  }
  std::uint16_t lowest = 0xFFFF, highest = 0;
  for (const ScreenVariable& row : rows()) {
    lowest = std::min(lowest, row.id);
    highest = std::max(highest, row.id);
  }
  lowest_id_ = lowest;
  // One slot per id of the range, gaps included: ids 100, 103 and 101 give four slots, and the one
  // for 102 stays -1. The size follows the spread of the ids, not the number of rows.
  first_row_.assign(static_cast<std::size_t>(highest - lowest) + 1, -1);
  // Walk backwards so the first row of an id is the one left standing.
  for (int i = count_ - 1; i >= 0; --i) first_row_[rows_[i].id - lowest] = static_cast<std::int16_t>(i);
}

ScreenVariableTable::~ScreenVariableTable() {
  for (ScreenVariable& row : rows()) FreeText(&row);
}

int ScreenVariableTable::FindIndex(std::uint16_t id) const {
  if (id < lowest_id_) return -1;
  const std::size_t slot = id - lowest_id_;
  return slot < first_row_.size() ? first_row_[slot] : -1;
}

ScreenVariable* ScreenVariableTable::Find(std::uint16_t id) const {
  const int index = FindIndex(id);
  return index < 0 ? nullptr : &rows_[index];
}

std::int32_t ScreenVariableTable::GetInt(const ScreenVariable* row) {
  if (!row) return 0;
  if (row->type <= VarS8 && !row->address) return 0;
  switch (row->type) {
    case VarU8:
      return *static_cast<const std::uint8_t*>(row->address);
    case VarU16:
      return *static_cast<const std::uint16_t*>(row->address);
    case VarU32:
      return static_cast<std::int32_t>(*static_cast<const std::uint32_t*>(row->address));
    case VarS8:
      return *static_cast<const std::int8_t*>(row->address);
    case VarValue:
      return static_cast<std::int32_t>(row->value);
    default:
      return 0;
  }
}

const char* ScreenVariableTable::GetText(const ScreenVariable* row) {
  if (!row) return "";
  const char* text = nullptr;
  switch (row->type) {
    case VarOwnedText:
      text = row->buffer;
      break;
    case VarTextRef:
    case VarValue:
      text = row->text;
      break;
    default:
      break;
  }
  return text ? text : "";
}

void ScreenVariableTable::SetInt(ScreenVariable* row, std::uint32_t value) {
  if (!row) return;
  // An integer row without an address goes to the default case through 0xFFFF: nothing is stored,
  // yet the callback still runs.
  const bool has_address = row->type > VarS8 || row->address;
  switch (has_address ? row->type : 0xFFFF) {
    case VarU8:
    case VarS8:
      *static_cast<std::uint8_t*>(row->address) = static_cast<std::uint8_t>(value);
      break;
    case VarU16:
      *static_cast<std::uint16_t*>(row->address) = static_cast<std::uint16_t>(value);
      break;
    case VarU32:
      *static_cast<std::uint32_t*>(row->address) = value;
      break;
    case VarValue:
      row->value = value;
      break;
    default:
      break;
  }
  // The callback gets the value as passed, not as stored: 300 written to a VarU8 row leaves 44 in
  // it and hands 300 on.
  if (row->callback) row->callback(this, row, value);
}

void ScreenVariableTable::SetText(ScreenVariable* row, const char* text) {
  if (!row) return;
  switch (row->type) {
    case VarOwnedText:
      if (row->buffer) {
        // The capacity excludes the final zero, so a cut text still fits. The move, unlike a plain
        // copy, allows the text to lie in this same buffer.
        const std::size_t length = text ? std::min<std::size_t>(std::strlen(text), row->capacity) : 0;
        if (length) std::memmove(row->buffer, text, length);
        row->buffer[length] = '\0';
      }
      break;
    case VarTextRef:
    case VarValue:
      // The row keeps the pointer, so the characters must live as long as the row may be read.
      row->text = text;
      break;
    default:
      break;  // integer rows keep their address
  }
  if (row->callback) row->callback(this, row, 0);
}

bool ScreenVariableTable::AllocText(std::uint16_t id, std::int32_t capacity) {
  ScreenVariable* row = Find(id);
  if (!row || row->type != VarOwnedText) return false;
  if (row->buffer) return true;
  if (capacity < 0 || capacity > kMaxTextCapacity || !core::g_CoreHeap) return false;
  auto* buffer = static_cast<char*>(core::g_CoreHeap->Alloc(static_cast<std::size_t>(capacity) + 1));
  if (!buffer) return false;
  buffer[0] = '\0';
  row->buffer = buffer;
  row->capacity = static_cast<std::uint16_t>(capacity);
  return true;
}

void ScreenVariableTable::FreeText(ScreenVariable* row) {
  if (!row || row->type != VarOwnedText || !row->buffer) return;
  if (core::g_CoreHeap) core::g_CoreHeap->Free(row->buffer);
  row->buffer = nullptr;
  row->capacity = 0;
}

IntVariableNode::IntVariableNode(std::uint16_t id, std::uint16_t screen, std::uint16_t widget)
    : ScreenBoundNode(id, screen) {
  if (widget == kNoObjectId || !g_ScreenContext || !g_ScreenContext->variables) return;
  table_ = g_ScreenContext->variables;
  row_ = table_->Find(widget);
  if (row_) value_ = ScreenVariableTable::GetInt(row_);
}

IntVariableNode* IntVariableNode::FromRecord(std::uint16_t id, std::uint16_t screen,
                                             std::span<const std::uint8_t> payload) {
  if (payload.size() < 2) return nullptr;
  const auto widget = static_cast<std::uint16_t>(payload[0] | payload[1] << 8);
  return new (std::nothrow) IntVariableNode(id, screen, widget);
}

// When written is true the row already holds the value, so it is only read back and no callback is
// run from here.
bool IntVariableNode::OfferInt(std::uint16_t widget, std::uint32_t value, bool written) {
  if (!row_ || row_->id != widget) return false;
  if (!written) table_->SetInt(row_, value);
  value_ = ScreenVariableTable::GetInt(row_);
  Broadcast(static_cast<std::uint32_t>(value_));
  return true;
}

// Reads the row first, because the program can change the integer behind it without a message.
void IntVariableNode::Message(std::uint32_t m) {
  // Taken whether or not the node is active.
  if (row_) value_ = ScreenVariableTable::GetInt(row_);
  if (IsDataMessage(m))
    value_ = static_cast<std::int32_t>(m);
  else if (m == kMsgNext)
    value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) + 1);
  else if (m == kMsgPrev)
    value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value_) - 1);
  // Runs for each message, not only for steps, so any message to a bound node also runs the row's
  // callback. A VarU8 row at 255 stepped forward is written 256, stores 0, and 0 is what goes out.
  if (row_) {
    table_->SetInt(row_, static_cast<std::uint32_t>(value_));
    value_ = ScreenVariableTable::GetInt(row_);
  }
  if (IsDataMessage(m) || m == kMsgNext || m == kMsgPrev || m == kMsgActivate || m == kMsgRefresh)
    Broadcast(static_cast<std::uint32_t>(value_));
  else
    Broadcast(m);
}

}  // namespace gui
