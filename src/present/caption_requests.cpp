/*
 * Turns goal and period-end events into timed overlay page requests. OnGameEvent receives the
 * object as its context and passes the event to OnEvent, which copies it into record_ and gives
 * the overlay manager a pointer to that member.
 */
#include "present/caption_requests.h"

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/game_controller.h"
#include "present/overlay_manager.h"

namespace present {

namespace {
constexpr float kSecond = OverlayManager::kOneSecond;
}  // namespace

void CaptionRequests::Subscribe(core::EvtMan& bus) {
  Unsubscribe();
  bus.Subscribe(&CaptionRequests::OnGameEvent, this, 50, core::kListenScoreBox | core::kListenDirector);
  bus_ = &bus;
}

void CaptionRequests::Unsubscribe() {
  // The stored bus is called only while it is still the global one, so a bus already replaced is
  // never touched.
  if (bus_ != nullptr && bus_ == core::g_EvtMan) bus_->Unsubscribe(&CaptionRequests::OnGameEvent);
  bus_ = nullptr;
}

int CaptionRequests::OnGameEvent(void* self, core::GameEvent* event) {
  if (event != nullptr) static_cast<CaptionRequests*>(self)->OnEvent(*event);
  return 0;
}

void CaptionRequests::OnEvent(const core::GameEvent& event) {
  if (event.type == core::kEvtGoal) {
    record_ = core::GameEventRecord::From(event);
    const OverlayData data{&record_, 0};
    manager_.ClearAll(false);
    manager_.Request(57, 5 * kSecond, data);
    // Slots 1 and 2 at 12 and 255 give page 59.
    const std::uint16_t assists = record_.slots[1] == 255 ? 58 : record_.slots[2] == 255 ? 59 : 60;
    manager_.Request(assists, 5 * kSecond, data, 5 * kSecond);
  } else if (event.type == core::kEvtPeriodEnd) {
    record_ = core::GameEventRecord::From(event);
    const int period = game::g_PeriodNumber;
    // Period 2 gives 17; 4 gives 19.
    const std::uint16_t page = period >= 1 && period <= 3 ? static_cast<std::uint16_t>(15 + period) : 19;
    manager_.Request(page, 5 * kSecond, OverlayData{&record_, 0}, 2 * kSecond);
  }
}

}  // namespace present
