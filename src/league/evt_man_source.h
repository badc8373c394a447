#pragma once
// The league's event-bus port over the core's EvtMan: delivered events reach the
// subscriber as their type and payload, with the payload's allocated size.
#include "core/evt_man.h"
#include "league/event_ports.h"

namespace league {

class EvtManEventSource : public EventSource {
 public:
  explicit EvtManEventSource(core::EvtMan& bus) : bus_(bus) {}
  ~EvtManEventSource() override {
    if (callback_) bus_.Unsubscribe(&Forward);
  }
  // One subscriber per port.
  void Subscribe(Callback callback, void* context, std::uint8_t priority, std::uint32_t mask) override;
  void Unsubscribe(Callback callback, void* context) override;

 private:
  static int Forward(void* self, core::GameEvent* event);
  core::EvtMan& bus_;
  Callback callback_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace league
