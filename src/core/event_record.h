#pragma once
// A kept copy of a game event: what a listener holds of an event past the frame's flush.
#include <cstdint>

#include "core/evt_man.h"

namespace core {

// A kept copy of an event: its type and fields, without the table word, mask or payload
// (a payload lives only until the frame's flush).
struct GameEventRecord : GameEventFields {
  std::uint32_t type = 0;  // the kept event's type (0: none)

  static GameEventRecord From(const GameEvent& event);
  // Writes the kept fields (not the type) into an event.
  void CopyFieldsTo(GameEvent* event) const;
};

// A new event of the type carrying the record's fields, with the type's own mask and a
// fresh zeroed payload, at the given priority; the caller changes fields, then posts it.
GameEvent* NewEventCopy(EvtMan& bus, const GameEventRecord& record, std::uint32_t type, std::uint8_t priority);

}  // namespace core
