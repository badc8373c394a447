#include "render/pointer_array.h"

#include <algorithm>

#include "render/scene_command.h"

namespace render {

PointerArray::PointerArray(uint32_t capacity)
    : capacity_(capacity < 2 ? 2 : capacity), elements_(new SceneCommand*[capacity_]) {}

PointerArray::~PointerArray() { delete[] elements_; }

uint32_t PointerArray::Append(SceneCommand* element) {
  if (!element) return 0;
  if (count_ >= capacity_ - 1) {
    SceneCommand** grown = new SceneCommand*[capacity_ * 2];
    std::copy(elements_, elements_ + count_, grown);
    delete[] elements_;
    elements_ = grown;
    capacity_ *= 2;
  }
  elements_[count_++] = element;
  return count_;
}

void PointerArray::ExecuteAll() {
  // The bound is read again after every element: a command may append another one.
  for (uint32_t i = 0; i < count_; ++i) elements_[i]->Execute(target_);
  count_ = 0;
}

}  // namespace render
