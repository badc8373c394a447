/*
 * Shows broadcast captions from a fixed set of request slots and counts them down against the
 * match clock. A slot sits on either the free list or the active list, and both chain through the
 * slot's own next link, so it has to leave one list before it joins the other. Request records the
 * page and appends the slot to the active list, Run ages, ends and draws the listed requests, and
 * Remove and ClearAll hand slots back to the free list.
 */
#include "present/overlay_manager.h"

#include "game/game_clock.h"
#include "game/game_controller.h"
#include "present/overlay_layout.h"
#include "render/canvas2d.h"
#include "render/draw_list.h"

namespace present {

OverlayManager* g_OverlayManager = nullptr;
render::Canvas2D* (*OverlayManager::task_canvas)() = nullptr;

namespace {

std::int32_t MatchClockValue() { return game::g_MatchClock ? game::g_MatchClock->GetValue() : 0; }

std::unique_ptr<render::DrawListNode> MakePage(int page, const OverlayData& data) {
  return CreateOverlayPage(page, data);
}

}  // namespace

// The generation stays as it is: Request raises it on the slot's next use, so a handle from before
// the release no longer matches.
void OverlayRequest::Release() {
  if (page) render::DeleteOverlayPage(page.release());
  next = nullptr;
  display_time = 0.0f;
  start_delay = 0.0f;
  active = false;
}

OverlayManager::OverlayManager(ClockReader clock, PageMaker maker)
    : clock_(clock ? clock : &MatchClockValue), maker_(maker ? maker : &MakePage) {
  active_.SetCapacity(kSlotCount);
  ClearAll(false);
}

// slots_ is declared after active_ and so is destroyed before it; the listed requests are released
// here while both still exist.
OverlayManager::~OverlayManager() { active_.ReleaseAll(); }

OverlayHandle OverlayManager::Request(std::uint16_t page, float display_time, const OverlayData& data,
                                      float start_delay) {
  OverlayRequest* slot = free_;
  if (slot == nullptr) return {};
  free_ = static_cast<OverlayRequest*>(slot->next);
  slot->next = nullptr;
  slot->page = maker_(page, data);
  slot->page_number = page;
  slot->display_time = display_time;
  slot->start_delay = start_delay;
  slot->active = true;
  ++slot->generation;
  active_.PushBack(slot);
  if (observer_) observer_(observer_context_, *slot, data);
  return {static_cast<std::int8_t>(slot - slots_), slot->generation};
}

OverlayRequest* OverlayManager::Find(OverlayHandle handle) const {
  if (handle.slot < 0 || handle.slot >= kSlotCount) return nullptr;
  OverlayRequest* slot = const_cast<OverlayRequest*>(&slots_[handle.slot]);
  return slot->active && slot->generation == handle.generation ? slot : nullptr;
}

OverlayHandle OverlayManager::Remove(OverlayHandle handle) {
  OverlayRequest* slot = Find(handle);
  // The list's Remove comes first because the free list reuses the same next link; linking the
  // slot earlier would break the active chain.
  if (slot == nullptr || active_.Remove(slot) == nullptr) return {};
  slot->next = free_;
  free_ = slot;
  return handle;
}

void OverlayManager::ClearAll(bool keep_saved_box) {
  if (!keep_saved_box) ClearSaved();
  active_.ReleaseAll();
  for (int i = 0; i < kSlotCount; ++i) {
    slots_[i].Release();
    slots_[i].next = i + 1 < kSlotCount ? &slots_[i + 1] : nullptr;
  }
  free_ = &slots_[0];
}

bool OverlayManager::IsShowing(OverlayHandle handle) const {
  const OverlayRequest* slot = Find(handle);
  return slot != nullptr && slot->start_delay <= 0.0f &&
         (slot->display_time == kUntilRemoved || slot->display_time > 0.0f);
}

void OverlayManager::Run(render::Canvas2D* canvas) {
  if (reset_queue_) reset_queue_(queue_context_);
  const std::int32_t now = clock_();
  // The running clock counts down, so the time passed is the reference less now.
  const float elapsed = first_run_ ? 0.0f : static_cast<float>(reference_ - now);
  first_run_ = false;
  // The requests as they stand: ending one changes the list under the walk.
  OverlayRequest* requests[kSlotCount];
  int count = 0;
  for (core::BoundedItem* item = active_.head(); item && count < kSlotCount; item = item->next)
    requests[count++] = static_cast<OverlayRequest*>(item);
  for (int i = 0; i < count; ++i) {
    OverlayRequest* r = requests[i];
    if (!r->active) continue;  // cleared by a listener during this walk
    if (r->display_time == 0.0f) {
      const std::uint16_t page = r->page_number;
      if (end_listener_) end_listener_(end_context_, page);
      // A listener may have cleared or removed it already.
      if (r->active && active_.Remove(r) != nullptr) {
        r->next = free_;
        free_ = r;
      }
      ClearSaved();
      continue;
    }
    // With the clock falling from 100.0 to 99.5 seconds, elapsed is 32768 and a 3-second caption
    // goes from 196608 to 163840. The clamp matters because a request ends on exactly 0.0; a small
    // negative remainder would match neither test and the caption would stay.
    if (r->display_time > 0.0f && r->start_delay <= 0.0f) {
      r->display_time -= elapsed;
      if (r->display_time < 0.0f) r->display_time = 0.0f;
    } else {
      r->start_delay -= elapsed;
    }
  }
  if (canvas != nullptr) {
    // The canvas keeps what it is given: the pages are drawn afresh every frame under
    // item id 0, so last frame's go first (and an ended page leaves the screen).
    canvas->Remove(0);
    for (core::BoundedItem* item = active_.head(); item; item = item->next) {
      const auto* r = static_cast<const OverlayRequest*>(item);
      // A request whose time reached 0 above is still listed, so it is drawn once more here and
      // ended by the next Run.
      if (r->start_delay <= 0.0f) render::DrawOverlayPage(r->page.get(), *canvas);
    }
  }
  reference_ = now;
}

void OverlayManager::RunTask(void* manager, std::uint32_t /*argument*/, std::uint32_t /*frame*/) {
  static_cast<OverlayManager*>(manager)->Run(task_canvas ? task_canvas() : nullptr);
}

}  // namespace present
