#pragma once
// PointerArray: a growable array of command pointers with a target. ExecuteAll hands the
// target to every element in order and empties the array; the elements are not owned.
#include <cstdint>

namespace render {

class HockeyRenderer;
class SceneCommand;

class PointerArray {
 public:
  static constexpr uint32_t kInitialCapacity = 1024;

  explicit PointerArray(uint32_t capacity = kInitialCapacity);
  virtual ~PointerArray();
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  virtual void SetTarget(HockeyRenderer* target) { target_ = target; }
  // Appends a command and returns the new count (0 for a null command). The array always
  // keeps one spare slot: it doubles when the count reaches capacity minus 1.
  virtual uint32_t Append(SceneCommand* element);
  // Executes every element with the target, including elements appended meanwhile,
  // then empties the array.
  virtual void ExecuteAll();
  virtual SceneCommand* GetAt(uint32_t index) const { return index < count_ ? elements_[index] : nullptr; }

  uint32_t capacity() const { return capacity_; }
  uint32_t count() const { return count_; }

 private:
  HockeyRenderer* target_ = nullptr;
  uint32_t capacity_;
  uint32_t count_ = 0;
  SceneCommand** elements_;
};

}  // namespace render
