#pragma once
// The game-event sound bridge: while the arena set is loaded, one listener on
// the event bus maps each delivered game event's type to a sound event through
// a fixed table and hands the event to DispatchSoundEvent.
#include <array>
#include <cstdint>

namespace core {
class GameEvent;
}

namespace sound {

inline constexpr std::uint16_t kNoSoundEvent = 0xFFFF;
using GameEventSoundMap = std::array<std::uint16_t, 221>;

// The table as rows: a sound event, then the game event types that play it (a
// list ended by 0, no row maps type 0), and a range of types when last > 0.
struct SoundMapRow {
  std::uint16_t sound_event;
  std::array<std::uint16_t, 12> types;
  std::uint16_t range_first = 0, range_last = 0;
};

// Fills the map: every entry none, then the rows.
void BuildGameEventSoundMap(GameEventSoundMap& map);
const GameEventSoundMap& SoundMap();
// The listener (priority 100, mask kListenSound): maps the type and dispatches the
// event. A type outside the map plays nothing.
int OnGameEventSound(void* context, core::GameEvent* event);
// The sound event a game event type plays, or -1.
int SoundEventOfType(std::uint32_t type);
// Subscribed by the arena set's load, unsubscribed by UnloadAllSounds.
void SubscribeSoundBridge();
void UnsubscribeSoundBridge();
bool SoundBridgeSubscribed();

}  // namespace sound
