/*
 * Connects one league listener to the core event bus: Subscribe registers Forward there with the
 * port as its context, and Forward hands each event on to the stored callback as an EventView.
 */
#include "league/evt_man_source.h"

namespace league {

void EvtManEventSource::Subscribe(Callback callback, void* context, std::uint8_t priority, std::uint32_t mask) {
  if (callback_) bus_.Unsubscribe(&Forward);
  callback_ = callback;
  context_ = context;
  bus_.Subscribe(&Forward, this, priority, mask);
}

void EvtManEventSource::Unsubscribe(Callback callback, void* context) {
  // Only the current callback and context pair is removed; a stale or repeated call does nothing.
  if (!callback_ || callback != callback_ || context != context_) return;
  bus_.Unsubscribe(&Forward);
  callback_ = nullptr;
  context_ = nullptr;
}

int EvtManEventSource::Forward(void* self, core::GameEvent* event) {
  auto* port = static_cast<EvtManEventSource*>(self);
  if (!port->callback_ || !event) return 0;
  const EventView view{static_cast<int>(event->type), event->payload,
                       event->payload ? core::EventPayloadSize(event->type) : 0u};
  return port->callback_(port->context_, view);
}

}  // namespace league
