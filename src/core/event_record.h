#pragma once
// A kept copy of a game event: what a listener holds of an event past the frame's flush.
#include <cstdint>

#include "core/evt_man.h"

namespace core {

// The fields of an event from its flags byte on, without the table word, type, mask or
// payload: what a listener keeps of an event past the frame's flush (a payload lives only
// until then).
struct GameEventRecord {
  std::uint32_t type = 0;  // the kept event's type (0: none)
  std::uint8_t flags = 0;
  std::uint16_t team = 0;
  std::uint8_t slots[4] = {};
  std::uint32_t param1 = 0;
  std::uint16_t param2 = 0;
  std::uint16_t param3 = 0;
  std::uint16_t param4 = 0;
  std::int32_t game_time = 0;
  std::int32_t position[3] = {};
  std::uint16_t value = 0;
  std::uint32_t param5 = 0;
  std::uint32_t param6 = 0;

  static GameEventRecord From(const GameEvent& event);
  // Writes the kept fields (not the type) into an event.
  void CopyFieldsTo(GameEvent* event) const;
};

// A new event of the type carrying the record's fields, with the type's own mask and a
// fresh zeroed payload, at the given priority; the caller changes fields, then posts it.
GameEvent* NewEventCopy(EvtMan& bus, const GameEventRecord& record, std::uint32_t type, std::uint8_t priority);

}  // namespace core
