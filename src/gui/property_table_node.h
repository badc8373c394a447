#pragma once
// The property table node (record 21): rows of SetProperty arguments for one property,
// applied to its target elements when a data message picks a row (row = m modulo rows),
// animated as the property's signature allows. When the targets' transition ends the
// node passes the row on to its children.
#include <cstdint>
#include <span>

#include "gui/screen_node.h"

namespace gui {

class ScreenElement;

class PropertyTableNode : public ScreenNode {
 public:
  // Record 21 (the whole record, header included): u16 property id at 4, mode at 6, row
  // count R at 8, row size S at 10, target count T at 12, then R rows of S bytes, then T
  // target ids. A record whose rows do not fit has no rows; one whose row size is
  // shorter than the property's arguments ignores data messages (one warning).
  PropertyTableNode(std::uint16_t id, std::uint16_t screen, std::span<std::uint8_t> record);

  void Message(std::uint32_t m) override;
  void OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param, ScreenTimerData* data,
               ScreenTimer* timer) override;

  // Finds the element in the element registry and appends it; false when there is none.
  bool AddTarget(std::uint16_t element_id, std::uint16_t screen);
  // Adds the record's target ids that fit inside it.
  void AddRecordTargets();

  std::uint16_t property() const { return property_; }
  std::uint16_t row_count() const { return usable_ ? row_count_ : 0; }
  std::uint8_t* rows() const { return rows_; }
  std::uint16_t row_size() const { return row_size_; }
  int TargetCount() const { return targets_.Count(); }

 private:
  std::uint16_t Apply(std::uint32_t row);

  std::uint16_t mode_ = 0;
  std::uint16_t property_ = 0;
  std::uint16_t row_count_ = 0;
  std::uint16_t row_size_ = 0;
  std::uint8_t* rows_ = nullptr;
  bool usable_ = false;
  std::span<std::uint8_t> target_ids_;
  ScreenPtrList targets_;
};

}  // namespace gui
