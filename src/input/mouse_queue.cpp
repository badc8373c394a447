/*
 * Passes mouse messages between two threads through a ring buffer and turns them into clicks and
 * drags. Push, on the window thread, fills a slot and advances head; Drain, on the game thread,
 * runs the waiting entries through HandleMessage and then advances tail. HandleMessage keeps the
 * click state, the pointer and the press point, and reports to the sinks.
 */
#include "input/mouse_queue.h"

#include <cstdlib>

#include "platform/log.h"

namespace input {

MouseQueue* g_MouseQueue = nullptr;

namespace {

enum class Kind { kPress, kRelease, kDouble, kMove };

Kind Classify(uint32_t message) {
  switch (message) {
    case kLeftButtonDown: return Kind::kPress;
    case kLeftButtonUp: return Kind::kRelease;
    case kLeftButtonDouble: return Kind::kDouble;
    default: return Kind::kMove;  // moves, right and middle buttons
  }
}

// A pointer that left the press point by more than 2 pixels on either axis drags.
bool MovedAway(int16_t x, int16_t y, int16_t press_x, int16_t press_y) {
  // The subtraction is done in int, so far-apart 16-bit coordinates cannot overflow.
  return std::abs(x - press_x) > 2 || std::abs(y - press_y) > 2;
}

}  // namespace

bool MouseQueue::Push(uint32_t message, uint32_t key_flags, int16_t x, int16_t y) {
  if (message < kMouseFirst || message > kMouseLast) return false;
  const uint32_t head = head_.load(std::memory_order_relaxed);
  // The producer keeps its own copy of tail and reads the shared one only when the copy
  // says the queue is full, so the two threads rarely touch the same cache line.
  if (head - producer_tail_ >= kCapacity) {
    // Acquire pairs with the release in Drain: a slot is reused only after the consumer has
    // finished with it.
    producer_tail_ = tail_.load(std::memory_order_acquire);
    if (head - producer_tail_ >= kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      dropped_total_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
  }
  // The capacity divides 2^32, so slots stay in sequence when the index wraps: 4294967295 uses
  // slot 1023 and the next index, 0, uses slot 0.
  Entry& e = entries_[head % kCapacity];
  e.message = message;
  e.key_flags = key_flags;
  e.x = x;
  e.y = y;
  // Release comes last, so a consumer that sees the new head also sees the complete entry.
  head_.store(head + 1, std::memory_order_release);
  return true;
}

uint32_t MouseQueue::Count() const {
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
}

void MouseQueue::Drain() {
  // Read once, so steady pushing cannot keep the loop running. The slots are freed together after
  // it.
  const uint32_t head = head_.load(std::memory_order_acquire);
  uint32_t tail = tail_.load(std::memory_order_relaxed);
  for (; tail != head; ++tail) {
    const Entry e = entries_[tail % kCapacity];
    HandleMessage(e.message, e.key_flags, e.x, e.y);
  }
  // Entries pushed while this drain ran stay queued for the next one.
  if (tail != tail_.load(std::memory_order_relaxed)) tail_.store(tail, std::memory_order_release);

  if (dropped_.load(std::memory_order_relaxed) != 0) {
    const uint32_t dropped = dropped_.exchange(0, std::memory_order_relaxed);
    platform::LogF("MouseQueue: %u mouse messages dropped (queue full)", dropped);
  }
  const bool one_shot = click_state_ == kClickClicked || click_state_ == kClickDouble ||
                        click_state_ == kClickDragEnded;
  // Only the sink is told idle; click_state_ keeps its value, so GetClickState still reports a
  // click until a later message changes it.
  Point(one_shot ? static_cast<uint8_t>(kClickIdle) : click_state_);
}

void MouseQueue::HandleMessage(uint32_t message, uint32_t key_flags, int16_t x, int16_t y) {
  if (message == kMouseWheel) {
    // The cast restores the sign of the turn. Turns of 50 and 80 make 130: one notch goes out and
    // 10 remains; -50 and -80 give -1 and -10.
    wheel_rest_ += static_cast<int16_t>(key_flags >> 16);
    const int32_t notches = wheel_rest_ / kWheelNotch;
    wheel_rest_ -= notches * kWheelNotch;
    if (notches != 0 && wheel_sink_) wheel_sink_(notches, x, y);
    return;
  }
  const Kind kind = Classify(message);
  pointer_x_ = x;
  pointer_y_ = y;
  // Runs before the release is handled, so a press at x 100 released at 103 ends a drag, while one
  // released at 102 is a click.
  if (click_state_ == kClickPressed && MovedAway(x, y, press_x_, press_y_)) click_state_ = kClickDragging;
  const bool holding = click_state_ == kClickPressed || click_state_ == kClickDragging;
  if (!holding && kind == Kind::kMove) {
    click_button_ = 0;
    click_state_ = kClickIdle;
  } else {
    if (!holding) click_state_ = kClickIdle;
    switch (kind) {
      case Kind::kPress:
        if (click_state_ == kClickPressed) {
          if (MovedAway(x, y, press_x_, press_y_)) click_state_ = kClickDragging;
        } else if (click_state_ != kClickDragging) {
          click_state_ = kClickPressed;
          press_x_ = x;
          press_y_ = y;
        }
        break;
      case Kind::kDouble:
        // A double is not a hold, so the release after it falls back to idle: press, release,
        // double, release gives 1, 3, 4, 0.
        click_state_ = kClickDouble;
        break;
      case Kind::kRelease:
        if (click_state_ == kClickPressed) click_state_ = kClickClicked;
        else if (click_state_ == kClickDragging) click_state_ = kClickDragEnded;
        break;
      case Kind::kMove:
        break;
    }
  }
  Point(click_state_);
}

uint8_t MouseQueue::GetClickState(uint8_t button) const {
  return button == click_button_ ? click_state_ : 0;
}

void MouseQueue::Point(uint8_t state) {
  if (sink_) sink_(click_button_, state, pointer_x_, pointer_y_, press_x_, press_y_);
}

}  // namespace input
