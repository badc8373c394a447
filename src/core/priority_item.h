#pragma once
// PriorityItem: the base of the event record and the listener record. Its key
// is one unsigned byte; the comparisons take the other item and fall back on
// IsEqual, which a derived record may refine.
#include <cstdint>

namespace core {

class PriorityItem {
 public:
  PriorityItem() = default;
  explicit PriorityItem(std::uint8_t key) : priority(key) {}
  virtual ~PriorityItem() = default;

  virtual bool IsLessOrEqual(const PriorityItem& other) const {
    return priority < other.priority || IsEqual(other);
  }
  virtual bool IsGreaterOrEqual(const PriorityItem& other) const {
    return priority > other.priority || IsEqual(other);
  }
  virtual bool IsEqual(const PriorityItem& other) const { return priority == other.priority; }

  std::uint8_t priority = 0;
};

}  // namespace core
