#include "core/event_record.h"

#include <cstring>

namespace core {

GameEventRecord GameEventRecord::From(const GameEvent& event) {
  GameEventRecord r;
  r.type = event.type;
  r.flags = event.flags;
  r.team = event.team;
  std::memcpy(r.slots, event.slots, sizeof r.slots);
  r.param1 = event.param1;
  r.param2 = event.param2;
  r.param3 = event.param3;
  r.param4 = event.param4;
  r.game_time = event.game_time;
  std::memcpy(r.position, event.position, sizeof r.position);
  r.value = event.value;
  r.param5 = event.param5;
  r.param6 = event.param6;
  return r;
}

void GameEventRecord::CopyFieldsTo(GameEvent* event) const {
  event->flags = flags;
  event->team = team;
  std::memcpy(event->slots, slots, sizeof slots);
  event->param1 = param1;
  event->param2 = param2;
  event->param3 = param3;
  event->param4 = param4;
  event->game_time = game_time;
  std::memcpy(event->position, position, sizeof position);
  event->value = value;
  event->param5 = param5;
  event->param6 = param6;
}

GameEvent* NewEventCopy(EvtMan& bus, const GameEventRecord& record, std::uint32_t type, std::uint8_t priority) {
  GameEvent* e = bus.NewEvent(type);
  record.CopyFieldsTo(e);
  bus.SetEventType(e, type);
  e->priority = priority;
  return e;
}

}  // namespace core
