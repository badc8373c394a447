#pragma once
// Stands in for the info boxes' caption requests until they exist: a goal shows the goal
// caption (page 57) for 5 s and then the assists (page 58 none, 59 one, 60 two) for 5 s;
// a period's end shows the goals by period (pages 16-19) after 2 s. Each request carries
// a copy of the event.
#include "core/event_record.h"

namespace core {
class EvtMan;
struct GameEvent;
}  // namespace core

namespace present {

class OverlayManager;

class CaptionRequests {
 public:
  explicit CaptionRequests(OverlayManager& manager) : manager_(manager) {}
  ~CaptionRequests() { Unsubscribe(); }
  CaptionRequests(const CaptionRequests&) = delete;
  CaptionRequests& operator=(const CaptionRequests&) = delete;

  void Subscribe(core::EvtMan& bus);
  void Unsubscribe();
  // The requests of one event.
  void OnEvent(const core::GameEvent& event);

 private:
  static int OnGameEvent(void* self, core::GameEvent* event);

  OverlayManager& manager_;
  core::EvtMan* bus_ = nullptr;
  core::GameEventRecord record_;
};

}  // namespace present
