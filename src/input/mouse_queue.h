#pragma once
// Carries mouse messages from the window thread to the game thread. The window thread
// pushes each mouse message; once per frame the game thread drains them into a small
// click-and-drag state and hands every step, with the pointer position, to the pointer
// sink (the screen engine's hit-testing), and the wheel's whole notches to the wheel
// sink.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace input {

// Mouse messages: move, left down/up/double, right and middle down/up/double, and the
// wheel (its turn in the high word of the key flags, 120 a notch, positive away from
// the user).
inline constexpr uint32_t kMouseFirst = 0x200;
inline constexpr uint32_t kMouseMove = 0x200;
inline constexpr uint32_t kLeftButtonDown = 0x201;
inline constexpr uint32_t kLeftButtonUp = 0x202;
inline constexpr uint32_t kLeftButtonDouble = 0x203;
inline constexpr uint32_t kMouseWheel = 0x20A;
inline constexpr uint32_t kMouseLast = 0x20A;
inline constexpr int32_t kWheelNotch = 120;

// The key flags of a wheel message turned by `delta` (120 a notch).
constexpr uint32_t WheelFlags(int32_t delta) { return static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16; }

// Click states.
enum ClickState : uint8_t {
  kClickIdle = 0,
  kClickPressed = 1,
  kClickClicked = 3,
  kClickDouble = 4,
  kClickDragging = 5,
  kClickDragEnded = 6,
};

class MouseQueue {
 public:
  static constexpr uint32_t kCapacity = 1024;

  struct Entry {
    uint32_t message = 0;
    uint32_t key_flags = 0;
    int16_t x = 0, y = 0;
  };

  // (click button, click state, x, y, press x, press y).
  using PointerSink = std::function<void(uint8_t, uint8_t, int16_t, int16_t, int16_t, int16_t)>;
  // (whole notches, positive away from the user; x, y).
  using WheelSink = std::function<void(int32_t, int16_t, int16_t)>;

  MouseQueue() = default;
  MouseQueue(const MouseQueue&) = delete;
  MouseQueue& operator=(const MouseQueue&) = delete;

  // Window thread: appends one message (0x200-0x20A; others are ignored). A full queue
  // drops the message and counts it. Returns false when the message was not queued.
  bool Push(uint32_t message, uint32_t key_flags, int16_t x, int16_t y);
  // Game thread: handles every queued message in order, then makes one closing pointer
  // call in which the one-shot states 3, 4 and 6 read 0.
  void Drain();
  // One step of the click state machine and one pointer call; a wheel message instead
  // adds its turn and hands the whole notches turned so far to the wheel sink (a part of
  // a notch waits for the rest), leaving the clicks alone.
  void HandleMessage(uint32_t message, uint32_t key_flags, int16_t x, int16_t y);
  // The click state for button 0, else 0.
  uint8_t GetClickState(uint8_t button) const;

  // Game thread. With no sink no pointer call is made.
  void SetPointerSink(PointerSink sink) { sink_ = std::move(sink); }
  void SetWheelSink(WheelSink sink) { wheel_sink_ = std::move(sink); }

  // Entries waiting (either thread; a snapshot).
  uint32_t Count() const;
  // Messages dropped because the queue was full, since construction.
  uint64_t Dropped() const { return dropped_total_.load(std::memory_order_relaxed); }

  int16_t pointer_x() const { return pointer_x_; }
  int16_t pointer_y() const { return pointer_y_; }
  int16_t press_x() const { return press_x_; }
  int16_t press_y() const { return press_y_; }

 private:
  void Point(uint8_t state);

  // Single producer, single consumer: the producer writes an entry, then publishes it
  // by advancing head (release); the consumer reads head (acquire), handles the entries
  // and frees them by advancing tail (release). Both indices run freely and wrap.
  std::array<Entry, kCapacity> entries_{};
  // Producer side.
  alignas(64) std::atomic<uint32_t> head_{0};
  uint32_t producer_tail_ = 0;
  std::atomic<uint32_t> dropped_{0};
  std::atomic<uint64_t> dropped_total_{0};
  // Consumer side.
  alignas(64) std::atomic<uint32_t> tail_{0};

  uint8_t click_button_ = 0;
  uint8_t click_state_ = kClickIdle;
  int16_t pointer_x_ = 0, pointer_y_ = 0;
  int16_t press_x_ = 0, press_y_ = 0;
  int32_t wheel_rest_ = 0;  // the turn short of a whole notch
  PointerSink sink_;
  WheelSink wheel_sink_;
};

// The program's queue, created at start-up.
extern MouseQueue* g_MouseQueue;

}  // namespace input
