#pragma once
// How the simulation reports what happens on the ice: game events stamped with the
// game time, the source actor's position and the controllers involved.
#include <cstdint>

namespace core {
class GameEvent;
}

namespace game {

class Actor;
using core::GameEvent;

// Allocates an event of the type, stamps team, game time, the source's position
// (when a source is given) and value, and queues it. Posters fill further fields
// afterwards: delivery happens later in the frame.
GameEvent* PostGameEvent(std::int32_t type, std::uint16_t team, const Actor* source, std::uint16_t value);
// Bytes 66 and 67: the controller bytes of a and b (255 for none or a computer player).
void SetEventControllers(GameEvent* event, const Actor* a, const Actor* b);

// Where posted events go until the event bus is installed.
using GameEventPoster = GameEvent* (*)(std::int32_t type, std::uint16_t team, const Actor* source,
                                       std::uint16_t value);
GameEventPoster SetGameEventPoster(GameEventPoster poster);

}  // namespace game
