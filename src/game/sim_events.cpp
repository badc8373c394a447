#include "game/sim_events.h"

namespace game {

namespace {
GameEventPoster g_Poster = nullptr;
}

GameEventPoster SetGameEventPoster(GameEventPoster poster) {
  GameEventPoster previous = g_Poster;
  g_Poster = poster;
  return previous;
}

GameEvent* PostGameEvent(std::int32_t type, std::uint16_t team, const Actor* source, std::uint16_t value) {
  return g_Poster != nullptr ? g_Poster(type, team, source, value) : nullptr;
}

void SetEventControllers(GameEvent*, const Actor*, const Actor*) {}

}  // namespace game
