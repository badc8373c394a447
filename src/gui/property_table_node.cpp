/*
 * Applies one row of property arguments to a set of elements when a data message arrives, then
 * passes the row number to the node's children. The constructor keeps pointers into the record
 * instead of copying it, so those bytes must outlive the node. Targets are added separately, after
 * construction. Message picks the row and Apply writes it; a result of 0 broadcasts at once, while
 * a pending one starts a timer and OnTimer broadcasts when it ends.
 */
#include "gui/property_table_node.h"

#include <algorithm>

#include "gui/screen_element.h"
#include "gui/screen_engine.h"
#include "platform/log.h"

namespace gui {

PropertyTableNode::PropertyTableNode(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> record)
    : ScreenNode(id, screen) {
  if (record.size() < 14) return;
  std::uint8_t* r = record.data();
  property_ = LoadWord(r + 4);
  mode_ = LoadWord(r + 6);
  row_count_ = LoadWord(r + 8);
  row_size_ = LoadWord(r + 10);
  const std::uint16_t target_count = LoadWord(r + 12);
  // Widened first because two 16-bit values multiply as int, which 65535 × 65535 would overflow.
  // Three rows of 6 bytes end at 14 + 18 = 32.
  const std::uint64_t rows_end = 14 + static_cast<std::uint64_t>(row_count_) * row_size_;
  if (rows_end > record.size()) {
    platform::LogF("Screen engine: property table %u of screen %u: its rows run past the record", id, screen);
    row_count_ = 0;
    return;
  }
  rows_ = r + 14;
  const std::uint64_t targets_end = rows_end + 2ull * target_count;
  // Clamped to the record: with rows ending at 32, three ids and 37 bytes in all, 5 bytes remain,
  // and AddRecordTargets reads two ids from them.
  target_ids_ = record.subspan(
      rows_end, static_cast<std::size_t>(std::min<std::uint64_t>(targets_end, record.size()) - rows_end));
  const PropertyDescriptor d = DescribeProperty(property_);
  if (row_count_ > 0 && row_size_ < 2u * d.arg_count) {
    platform::LogF("Screen engine: property table %u of screen %u: rows of %u bytes are shorter than property %u needs",
                   id, screen, row_size_, property_);
    return;
  }
  usable_ = row_count_ > 0;
}

bool PropertyTableNode::AddTarget(std::uint16_t element_id, std::uint16_t screen) {
  if (!g_ScreenContext) return false;
  auto* element = dynamic_cast<ScreenElement*>(g_ScreenContext->elements.Find(element_id, screen));
  return element && targets_.Append(element);
}

void PropertyTableNode::AddRecordTargets() {
  for (std::size_t i = 0; i + 2 <= target_ids_.size(); i += 2) AddTarget(LoadWord(target_ids_.data() + i), GetScreen());
}

// Words past the eighth are dropped. The last target's result stands for all of them, and it is 0
// when there are no targets.
std::uint16_t PropertyTableNode::Apply(std::uint32_t row) {
  std::uint16_t words[8] = {};
  const std::uint8_t* at = rows_ + static_cast<std::size_t>(row) * row_size_;
  const std::size_t count = std::min<std::size_t>(row_size_ / 2, 8);
  for (std::size_t i = 0; i < count; ++i) words[i] = LoadWord(at + 2 * i);
  std::uint16_t result = 0;
  ScreenPtrList::Cursor cursor;
  for (void* t = targets_.First(cursor); t; t = targets_.Next(cursor))
    result = static_cast<ScreenElement*>(t)->SetProperty(property_, std::span<const std::uint16_t>(words, count),
                                                         mode_ & 15);
  return result;
}

void PropertyTableNode::Message(std::uint32_t m) {
  ScreenNode::Message(m);
  if (!active() || !IsDataMessage(m) || !usable_) return;
  // usable_ guarantees a non-zero row count here. With 3 rows, message 7 picks row 1.
  const std::uint32_t row = m % row_count_;
  std::uint16_t result = Apply(row);
  if (result == ScreenElement::kTransitionRunning) {
    // A target's transition was sent to its end; this node's own wait ends with it, and
    // the row is applied again.
    if (children()) RestartMyTimer(0);
    result = Apply(row);
  }
  if (!children()) return;
  // If the second Apply still reports a running transition, neither branch runs and the children
  // hear nothing.
  if (result == 0)
    Broadcast(row);
  else if (result != ScreenElement::kTransitionRunning)
    StartTimer(result, row);
}

void PropertyTableNode::OnTimer(std::uint32_t now, std::uint32_t, std::uint32_t end, std::uint32_t row,
                                ScreenTimerData*, ScreenTimer* timer) {
  if (now < end) return;
  StopTimer(timer);
  Broadcast(row);
}

}  // namespace gui
