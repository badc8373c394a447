/*
 * Keeps the running timers and calls their targets as the clock advances. The list holds one
 * reference to a timer and each pass under way holds another, so a callback may stop timers, its
 * own included, while the pass still points at them. The end time is only handed to the target: a
 * timer goes on being called until it is stopped.
 */
#include "gui/screen_timer.h"

#include <new>

#include "gui/screen_node.h"

namespace gui {

ScreenTimer* ScreenTimerList::Add(std::uint32_t start, std::uint32_t end, ScreenObject* target, std::uint32_t param,
                                  ScreenTimerData* data, bool owns_data) {
  auto* timer = new (std::nothrow) ScreenTimer(start, end, target, param, data, owns_data);
  if (!timer) {
    if (owns_data) delete data;
    return nullptr;
  }
  timers_.Append(timer);
  return timer;
}

void ScreenTimerList::Release(ScreenTimer* timer) {
  if (--timer->references == 0) delete timer;
}

void ScreenTimerList::Advance(std::uint32_t now) {
  // Set before the callbacks, so timers they start or restart count from this advance.
  now_ = now;
  // A nested advance (from inside a callback) works through a copy of its own.
  std::vector<ScreenTimer*> nested;
  std::vector<ScreenTimer*>& pass = pass_depth_ == 0 ? pass_ : nested;
  ++pass_depth_;
  pass.clear();
  // Timers added by a callback are not in this snapshot and wait for a later advance.
  for (ScreenListItem* i = timers_.head(); i; i = i->GetNext()) {
    auto* timer = static_cast<ScreenTimer*>(i);
    ++timer->references;
    pass.push_back(timer);
  }
  // A timer with start 100 and end 150 is skipped at 90 and called at 100, 150 and 200. If a
  // callback stops one further on, its count drops from 2 to 1, it is passed over, and the release
  // below deletes it.
  for (ScreenTimer* timer : pass) {
    // A count of 1 is the pass's own reference: the timer was stopped earlier in the pass.
    if (timer->references != 1 && now >= timer->start)
      timer->target->OnTimer(now, timer->start, timer->end, timer->param, timer->data, timer);
  }
  for (ScreenTimer* timer : pass) Release(timer);
  pass.clear();
  --pass_depth_;
}

bool ScreenTimerList::Stop(ScreenTimer* timer) {
  // A second stop finds the timer unlisted and drops nothing, so a running pass keeps its
  // reference.
  if (!timer || !timers_.Remove(timer)) return false;
  Release(timer);
  return true;
}

void ScreenTimerList::RemoveScreen(std::uint32_t screen) {
  ScreenListItem* item = timers_.head();
  while (item) {
    ScreenListItem* next = item->GetNext();
    auto* timer = static_cast<ScreenTimer*>(item);
    if (screen == kAllScreens || timer->target->GetScreen() == screen) {
      timers_.Remove(timer);
      Release(timer);
    }
    item = next;
  }
}

void ScreenTimerList::RemoveTarget(const ScreenObject* target) {
  ScreenListItem* item = timers_.head();
  while (item) {
    // Taken first, since Release may delete the item.
    ScreenListItem* next = item->GetNext();
    auto* timer = static_cast<ScreenTimer*>(item);
    if (timer->target == target) {
      timers_.Remove(timer);
      Release(timer);
    }
    item = next;
  }
}

ScreenTimer* ScreenTimerList::FirstFor(const ScreenObject* target) const {
  for (ScreenListItem* i = timers_.head(); i; i = i->GetNext()) {
    auto* timer = static_cast<ScreenTimer*>(i);
    if (timer->target == target) return timer;
  }
  return nullptr;
}

void ScreenTimerList::RestartFor(const ScreenObject* target, std::uint32_t param, std::uint32_t duration) {
  for (ScreenListItem* i = timers_.head(); i; i = i->GetNext()) {
    auto* timer = static_cast<ScreenTimer*>(i);
    // The param tells apart several timers of one target; all that match are restarted.
    if (timer->target != target || timer->param != param) continue;
    timer->start = now_;
    timer->end = now_ + duration;
  }
}

int ScreenTimerList::Count() const {
  int n = 0;
  for (ScreenListItem* i = timers_.head(); i; i = i->GetNext()) ++n;
  return n;
}

}  // namespace gui
