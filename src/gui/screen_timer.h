#pragma once
// Screen timers: everything time-based in a screen (transitions, table rows, timer
// nodes) is a timer aimed at a ScreenObject, whose OnTimer the list calls on every clock
// advance from the timer's start time on. The target decides when to stop its timer.
// Timers are reference counted: the list holds one reference, and an advance pass one
// more per timer, so a timer stopped by an earlier callback of the pass is seen as no
// longer listed and dies at the end of the pass.
#include <cstdint>
#include <vector>

#include "gui/screen_list.h"

namespace gui {

class ScreenObject;

// Data a timer carries for its target. When the timer owns it, it is deleted with it.
class ScreenTimerData {
 public:
  virtual ~ScreenTimerData() = default;
};

class ScreenTimer : public ScreenListItem {
 public:
  ScreenTimer(std::uint32_t start, std::uint32_t end, ScreenObject* target, std::uint32_t param, ScreenTimerData* data,
              bool owns_data)
      : target(target), data(data), param(param), start(start), end(end), owns_data(owns_data) {}
  ~ScreenTimer() override {
    if (owns_data) delete data;
  }

  ScreenObject* target;
  ScreenTimerData* data;
  std::uint32_t param;
  std::uint32_t start;  // engine clock, milliseconds
  std::uint32_t end;
  bool owns_data;
  std::uint32_t references = 1;
};

class ScreenTimerList {
 public:
  ScreenTimerList() = default;
  ScreenTimerList(const ScreenTimerList&) = delete;
  ScreenTimerList& operator=(const ScreenTimerList&) = delete;
  ~ScreenTimerList() { RemoveAll(); }

  // Creates a timer and appends it; null when it cannot be allocated (an owned data
  // object is then deleted).
  ScreenTimer* Add(std::uint32_t start, std::uint32_t end, ScreenObject* target, std::uint32_t param,
                   ScreenTimerData* data, bool owns_data);
  // Calls the due timers' targets; see the top of this file.
  void Advance(std::uint32_t now);
  // Unlists and releases every timer aimed at an object of the screen; kAllScreens
  // removes every timer.
  static constexpr std::uint32_t kAllScreens = 0xFFFFFFFF;
  void RemoveScreen(std::uint32_t screen);
  void RemoveAll() { RemoveScreen(kAllScreens); }
  // Unlists and releases every timer aimed at the target (an object being deleted).
  void RemoveTarget(const ScreenObject* target);

  bool IsListed(const ScreenTimer* timer) const { return timers_.Contains(timer); }
  // Unlists and releases the timer when it is listed.
  bool Stop(ScreenTimer* timer);
  // Makes every listed timer aimed at the target with this param start now and end
  // after duration.
  void RestartFor(const ScreenObject* target, std::uint32_t param, std::uint32_t duration);
  // The first listed timer aimed at the target, or null.
  ScreenTimer* FirstFor(const ScreenObject* target) const;

  std::uint32_t now() const { return now_; }
  int Count() const;

 private:
  static void Release(ScreenTimer* timer);
  ScreenList timers_;
  std::uint32_t now_ = 0;
  std::vector<ScreenTimer*> pass_;  // the copy an outermost Advance works through
  int pass_depth_ = 0;
};

}  // namespace gui
