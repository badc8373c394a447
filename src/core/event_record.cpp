/*
 * Copies an event's fields into a record and back into a newly allocated event, leaving mask and
 * payload behind.
 */
#include "core/event_record.h"

namespace core {

GameEventRecord GameEventRecord::From(const GameEvent& event) {
  GameEventRecord r;
  static_cast<GameEventFields&>(r) = event;
  r.type = event.type;
  return r;
}

void GameEventRecord::CopyFieldsTo(GameEvent* event) const { static_cast<GameEventFields&>(*event) = *this; }

GameEvent* NewEventCopy(EvtMan& bus, const GameEventRecord& record, std::uint32_t type, std::uint8_t priority) {
  GameEvent* e = bus.NewEvent(type);
  record.CopyFieldsTo(e);
  bus.SetEventType(e, type);
  // Set last, since SetEventType resets the priority to the type's low byte.
  e->priority = priority;
  return e;
}

}  // namespace core
