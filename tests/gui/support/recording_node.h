#pragma once
// A node for the screen engine tests: it records every message it receives, can pass
// them on to its children (to build chains and cycles), reports the kind it is given,
// counts its destruction and can run a hook on every message.
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/screen_node.h"

namespace gui_test {

class RecordingNode : public gui::ScreenNode {
 public:
  explicit RecordingNode(std::uint16_t kind = gui::kKindPlain, int* deleted = nullptr)
      : kind_(kind), deleted_(deleted) {}
  ~RecordingNode() override {
    if (deleted_) ++*deleted_;
  }

  void Message(std::uint32_t m) override {
    ScreenNode::Message(m);
    received.push_back(m);  // active or not
    if (on_message) on_message(m);
    if (forward) Broadcast(m);
  }
  std::uint16_t Kind() const override { return kind_; }

  void OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param,
               gui::ScreenTimerData* data, gui::ScreenTimer* timer) override {
    timer_calls.push_back({now, start, end, param});
    if (on_timer) on_timer(timer, data);
  }

  struct TimerCall {
    std::uint32_t now, start, end, param;
    bool operator==(const TimerCall&) const = default;
  };

  std::vector<std::uint32_t> received;
  std::vector<TimerCall> timer_calls;
  std::function<void(std::uint32_t)> on_message;
  std::function<void(gui::ScreenTimer*, gui::ScreenTimerData*)> on_timer;
  bool forward = false;

 private:
  std::uint16_t kind_;
  int* deleted_;
};

// Timer data that counts its destruction.
class CountedData : public gui::ScreenTimerData {
 public:
  explicit CountedData(int* deleted) : deleted_(deleted) {}
  ~CountedData() override { ++*deleted_; }

 private:
  int* deleted_;
};

}  // namespace gui_test
