// The mouse queue: the click-and-drag state machine, the closing pointer call of each
// drain, the full queue, and the hand-over between two threads.
#include "input/mouse_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/log.h"

namespace input {
namespace {

struct Call {
  uint8_t state;
  int16_t x, y, press_x, press_y;
};

class MouseQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queue_.SetPointerSink([this](uint8_t button, uint8_t state, int16_t x, int16_t y, int16_t px, int16_t py) {
      EXPECT_EQ(button, 0);
      calls_.push_back({state, x, y, px, py});
    });
  }
  std::vector<int> States() const {
    std::vector<int> s;
    for (const Call& c : calls_) s.push_back(c.state);
    return s;
  }
  MouseQueue queue_;
  std::vector<Call> calls_;
};

constexpr uint32_t kDown = kLeftButtonDown, kUp = kLeftButtonUp, kDbl = kLeftButtonDouble, kMove = kMouseMove;
constexpr uint32_t kDrain = 0;  // marks the end of a frame in a script

TEST_F(MouseQueueTest, ClickAndDragCases) {
  struct Step {
    uint32_t message;
    int16_t x = 0, y = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> states;  // every pointer call, the closing ones included
  };
  const std::vector<Case> cases = {
      {"press, move 2 pixels, release: a click",
       {{kDown, 10, 10}, {kMove, 12, 10}, {kUp, 12, 10}, {kDrain}},
       {1, 1, 3, 0}},
      {"press, move 3 pixels, release: a drag",
       {{kDown, 10, 10}, {kMove, 13, 10}, {kUp, 13, 10}, {kDrain}},
       {1, 5, 6, 0}},
      {"a drag on the other axis too",
       {{kDown, 10, 10}, {kMove, 10, 7}, {kUp, 10, 7}, {kDrain}},
       {1, 5, 6, 0}},
      {"press and release in one frame",
       {{kDown, 5, 5}, {kUp, 5, 5}, {kDrain}},
       {1, 3, 0}},
      {"release two frames after the press",
       {{kDown, 5, 5}, {kDrain}, {kDrain}, {kUp, 5, 5}, {kDrain}},
       {1, 1, 1, 3, 0}},
      {"a right-button press is a move",
       {{0x204, 5, 5}, {0x205, 5, 5}, {kDrain}},
       {0, 0, 0}},
      {"double-click: press, release, double, release",
       {{kDown, 5, 5}, {kUp, 5, 5}, {kDbl, 5, 5}, {kUp, 5, 5}, {kDrain}},
       {1, 3, 4, 0, 0}},
      {"the next move returns a one-shot state to idle",
       {{kDown, 5, 5}, {kUp, 5, 5}, {kDrain}, {kMove, 6, 6}, {kDrain}},
       {1, 3, 0, 0, 0}},
      {"an empty drain still calls once", {{kDrain}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    for (const Step& s : c.steps) {
      if (s.message == kDrain) {
        queue_.Drain();
      } else {
        ASSERT_TRUE(queue_.Push(s.message, 0, s.x, s.y));
      }
    }
    EXPECT_EQ(States(), c.states);
    // Reset the state machine for the next case.
    queue_.HandleMessage(kMove, 0, 0, 0);
  }
}

TEST_F(MouseQueueTest, PointerCallsCarryPositionsAndPressPoint) {
  queue_.Push(kDown, 1, 100, 200);
  queue_.Push(kMove, 1, 110, 205);
  queue_.Drain();
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].x, 110);
  EXPECT_EQ(calls_[1].press_x, 100);
  EXPECT_EQ(calls_[1].press_y, 200);
  EXPECT_EQ(calls_[2].state, kClickDragging);
  EXPECT_EQ(queue_.GetClickState(0), kClickDragging);
  EXPECT_EQ(queue_.GetClickState(1), 0);
}

TEST_F(MouseQueueTest, FullQueueDropsAndLogsOncePerDrain) {
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(queue_.Push(kMove, 0, static_cast<int16_t>(i), 0));
  EXPECT_FALSE(queue_.Push(kMove, 0, 9999, 0));  // the 1025th
  EXPECT_FALSE(queue_.Push(kMove, 0, 9999, 0));
  EXPECT_EQ(queue_.Count(), 1024u);
  EXPECT_FALSE(queue_.Push(0x100, 0, 0, 0));  // not a mouse message
  EXPECT_FALSE(queue_.Push(0x20B, 0, 0, 0));
  platform::LogCapture log;
  queue_.Drain();
  EXPECT_EQ(calls_.size(), 1025u);
  EXPECT_EQ(calls_[1023].x, 1023);
  EXPECT_EQ(queue_.Count(), 0u);
  EXPECT_EQ(queue_.Dropped(), 2u);
  EXPECT_EQ(log.CountContaining("2 mouse messages dropped"), 1);
  queue_.Drain();
  EXPECT_EQ(log.CountContaining("dropped"), 1);
}

// The wheel's turn goes to the wheel sink in whole notches, in order with the other
// messages, where the pointer is; a fine wheel's parts of a notch add up; a press held
// meanwhile stays held and no pointer call is made for the wheel.
TEST_F(MouseQueueTest, WheelNotchesReachTheWheelSink) {
  struct Turn {
    int32_t notches;
    int16_t x, y;
    bool operator==(const Turn&) const = default;
  };
  std::vector<Turn> turns;
  queue_.SetWheelSink([&turns](int32_t notches, int16_t x, int16_t y) { turns.push_back({notches, x, y}); });
  ASSERT_TRUE(queue_.Push(kDown, 1, 40, 50));
  ASSERT_TRUE(queue_.Push(kMouseWheel, WheelFlags(120) | 1, 40, 50));
  ASSERT_TRUE(queue_.Push(kMouseWheel, WheelFlags(-240), 40, 51));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue_.Push(kMouseWheel, WheelFlags(50), 41, 52));  // 150: one and 30
  ASSERT_TRUE(queue_.Push(kMouseWheel, WheelFlags(-20), 41, 52));                             // 10 left
  ASSERT_TRUE(queue_.Push(kMouseWheel, WheelFlags(-130), 41, 52));                            // -120
  queue_.Drain();
  EXPECT_EQ(turns, (std::vector<Turn>{{1, 40, 50}, {-2, 40, 51}, {1, 41, 52}, {-1, 41, 52}}));
  EXPECT_EQ(States(), (std::vector<int>{1, 1}));  // the press and the closing call
  EXPECT_EQ(queue_.GetClickState(0), kClickPressed);
}

TEST_F(MouseQueueTest, NoSinkNoCall) {
  queue_.SetPointerSink(nullptr);
  queue_.Push(kDown, 0, 1, 1);
  queue_.Drain();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(queue_.GetClickState(0), kClickPressed);
}

// The window thread pushes in bursts of at most a queue's worth while the game thread
// drains: every entry arrives once, in order, whole.
TEST(MouseQueueThreads, NothingLostOrTorn) {
  constexpr int kTotal = 200'000;
  MouseQueue queue;
  std::thread producer([&] {
    int sent = 0;
    while (sent < kTotal) {
      // Wait for room for a whole burst, as one frame's messages arrive together.
      const int burst = std::min(1 + sent % 1024, kTotal - sent);
      while (static_cast<int>(queue.Count()) + burst > static_cast<int>(MouseQueue::kCapacity)) {
        std::this_thread::yield();
      }
      for (int i = 0; i < burst; ++i, ++sent) {
        // x carries the index; y = x ^ 0x5555 shows whether the entry arrived whole.
        const auto x = static_cast<int16_t>(sent & 0x7FFF);
        queue.Push(sent & 1 ? kMouseMove : 0x204, 0, x, static_cast<int16_t>(x ^ 0x5555));
      }
    }
  });
  std::vector<std::pair<int16_t, int16_t>> received;
  received.reserve(kTotal + 1);
  queue.SetPointerSink([&](uint8_t, uint8_t, int16_t x, int16_t y, int16_t, int16_t) { received.push_back({x, y}); });
  while (received.size() < static_cast<size_t>(kTotal)) {
    queue.Drain();
    received.pop_back();  // the closing call of the drain
  }
  producer.join();
  EXPECT_EQ(queue.Dropped(), 0u);
  ASSERT_EQ(received.size(), static_cast<size_t>(kTotal));
  for (int i = 0; i < kTotal; ++i) {
    const auto [x, y] = received[i];
    if (x != (i & 0x7FFF) || static_cast<int16_t>(x ^ 0x5555) != y) {
      ADD_FAILURE() << "entry " << i << " lost, out of order or torn";
      break;
    }
  }
}

}  // namespace
}  // namespace input
